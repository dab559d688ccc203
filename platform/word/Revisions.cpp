// Pending tracked changes across the copy, which would apply them.
#include "platform/word/Revisions.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XRedline.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

namespace word {

namespace {

// The document's tracked changes, if it has any.
Reference<css::container::XIndexAccess> PendingRevisions(Document& doc) {
  Reference<css::document::XRedlinesSupplier> supplier(doc.model, UNO_QUERY);
  Reference<css::container::XEnumerationAccess> all(supplier.is() ? supplier->getRedlines() : nullptr);
  if (!all.is() || !all->hasElements()) return {};
  return Reference<css::container::XIndexAccess>(all, UNO_QUERY_THROW);
}

Reference<css::container::XNameAccess> Bookmarks(Document& doc) {
  return Reference<css::container::XNameAccess>(
      Reference<css::text::XBookmarksSupplier>(doc.model, UNO_QUERY_THROW)->getBookmarks(), UNO_QUERY_THROW);
}

// The kinds a paste can make again: the copy keeps format changes' new formatting,
// but not the change.
bool Carried(const OUString& type) {
  return type == "Insert" || type == "Delete" || type == "Format" || type == "ParagraphFormat";
}

// Whether a range begins where another ends, in the same text.
bool Follows(const Reference<css::text::XText>& text, const Reference<css::text::XTextRange>& before,
             const Reference<css::text::XTextRange>& range) {
  try {
    return Reference<css::text::XTextRangeCompare>(text, UNO_QUERY_THROW)->compareRegionStarts(before, range) == 0;
  } catch (const css::lang::IllegalArgumentException&) {
    return false;  // in another text
  }
}

}  // namespace

RevisionMarks::RevisionMarks() {
  std::random_device random;
  char stem[40];
  std::snprintf(stem, sizeof stem, "_Rev%08x%08x_", random(), random());
  stem_ = OUString::createFromAscii(stem);
}

OUString RevisionMarks::NextName(const Sequence<OUString>& taken) {
  for (;;) {
    OUString name = stem_ + OUString::number(++counter_);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

// Each pending insertion and format change gets a bookmark around it; each pending
// deletion a bookmark where it ends, which is where its text was once the copy has
// dropped it (one where it starts goes with that text). A deletion that ends where the
// next begins shares that one's bookmark. All are read before the first is marked:
// marking one may change the office's list of them.
void RevisionMarks::Mark(Document& doc) {
  const Reference<css::container::XIndexAccess> redlines = PendingRevisions(doc);
  if (!redlines.is()) return;
  struct Found {
    Revision revision;
    Reference<css::text::XTextCursor> range;  // where the bookmark goes
    bool sharesNext = false;                  // a deletion the next one follows on
  };
  std::vector<Found> found;
  Reference<css::text::XTextRange> lastDeletionEnd;
  const sal_Int32 count = redlines->getCount();
  for (sal_Int32 i = 0; i < count; ++i) {
    Reference<css::beans::XPropertySet> redline(redlines->getByIndex(i), UNO_QUERY);
    if (!redline.is()) continue;
    doc.held.push_back(redline);
    Revision revision;
    bool inHeaderOrFooter = false;
    Reference<css::text::XTextRange> start, end;
    redline->getPropertyValue("RedlineType") >>= revision.type;
    redline->getPropertyValue("IsInHeaderFooter") >>= inHeaderOrFooter;
    redline->getPropertyValue("RedlineStart") >>= start;
    redline->getPropertyValue("RedlineEnd") >>= end;
    if (!Carried(revision.type) || inHeaderOrFooter || !start.is() || !end.is()) continue;
    revision.properties = Props({Prop("RedlineAuthor", redline->getPropertyValue("RedlineAuthor")),
                                 Prop("RedlineDateTime", redline->getPropertyValue("RedlineDateTime")),
                                 Prop("RedlineComment", redline->getPropertyValue("RedlineComment"))});
    const Reference<css::text::XText> text = start->getText();
    Reference<css::text::XTextCursor> range = text->createTextCursorByRange(start);
    range->gotoRange(end, true);
    if (revision.type == "Delete") {
      revision.deleted = range->getString();
      // No text was deleted (a picture, say, which the copy leaves out): nothing to mark.
      if (revision.deleted.isEmpty()) continue;
      range->collapseToEnd();
      if (!found.empty() && found.back().revision.type == "Delete" && Follows(text, lastDeletionEnd, start))
        found.back().sharesNext = true;
      lastDeletionEnd = end;
    }
    found.push_back({std::move(revision), range, false});
  }
  if (found.empty()) return;
  StopRecording(doc);
  const Sequence<OUString> taken = Bookmarks(doc)->getElementNames();
  Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    if (it->sharesNext) {
      it->revision.bookmark = (it - 1)->revision.bookmark;  // (the next one, named already)
      continue;
    }
    it->revision.bookmark = NextName(taken);
    Reference<css::text::XTextContent> mark(factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
    Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(it->revision.bookmark);
    it->range->getText()->insertTextContent(Reference<css::text::XTextRange>(it->range.get()), mark, true);
  }
  for (auto& f : found) doc.revisions.push_back(std::move(f.revision));
}

// The pasted copy's revisions become tracked changes again, by their own authors:
// first those around text, then the deleted text goes back in. Text put in where a
// bookmark or tracked change begins or ends leaves each as it was: a bookmark or
// change that ends there does not grow, one that begins there moves past it, and a
// bookmark that is a point stays before it.
void RevisionMarks::Restore(Document& doc, const std::vector<Revision>& revisions) {
  if (revisions.empty()) return;
  const auto marks = Bookmarks(doc);
  for (const auto& revision : revisions) {
    if (revision.type == "Delete" || !marks->hasByName(revision.bookmark)) continue;
    Reference<css::text::XTextContent> mark(marks->getByName(revision.bookmark), UNO_QUERY_THROW);
    Reference<css::text::XTextRange> anchor = mark->getAnchor();
    Reference<css::text::XTextCursor> range = anchor->getText()->createTextCursorByRange(anchor);
    anchor->getText()->removeTextContent(mark);
    Reference<css::text::XRedline>(range, UNO_QUERY_THROW)->makeRedline(revision.type, revision.properties);
  }
  // A run of deletions shares a bookmark: each one's text goes in after the one before,
  // where a point bookmark of its own keeps its start.
  Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
  Reference<css::text::XText> text;
  Reference<css::text::XTextCursor> here;
  for (size_t i = 0; i < revisions.size(); ++i) {
    const Revision& revision = revisions[i];
    if (revision.type != "Delete") continue;
    Reference<css::text::XTextContent> mark;
    if (here.is() && revisions[i - 1].bookmark == revision.bookmark) {
      mark.set(factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
      text->insertTextContent(Reference<css::text::XTextRange>(here.get()), mark, false);
    } else if (marks->hasByName(revision.bookmark)) {
      mark.set(marks->getByName(revision.bookmark), UNO_QUERY_THROW);
      text = mark->getAnchor()->getText();
      here = text->createTextCursorByRange(mark->getAnchor());
    } else {
      here.clear();
      continue;
    }
    // Paragraph by paragraph. A break put in where a point bookmark is moves the
    // bookmark past it, so a text that begins with one begins a step before.
    const Reference<css::text::XTextRange> at(here.get());
    sal_Int32 next = 0;
    bool breakFirst = false;
    for (bool first = true; next >= 0; first = false) {
      OUString part = revision.deleted.getToken(0, '\n', next);
      if (part.endsWith("\r")) part = part.copy(0, part.getLength() - 1);
      if (!first) text->insertControlCharacter(at, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
      if (first) breakFirst = part.isEmpty() && next >= 0;
      if (!part.isEmpty()) text->insertString(at, part, false);
    }
    Reference<css::text::XTextCursor> range = text->createTextCursorByRange(mark->getAnchor());
    if (breakFirst) range->goLeft(1, false);
    range->gotoRange(at, true);
    text->removeTextContent(mark);
    Reference<css::text::XRedline>(range, UNO_QUERY_THROW)->makeRedline(revision.type, revision.properties);
  }
}

}  // namespace word
