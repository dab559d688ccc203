// Pending tracked changes across the copy, which would apply them.
#include "platform/word/Revisions.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XRedline.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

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

}  // namespace

// Each pending insertion gets a bookmark around it; each pending deletion leaves a
// one-character marker before it, in a bookmark, and its text is kept here. All are
// read before the first is marked: marking one may change the office's list of them.
void RevisionMarks::Mark(Document& doc) {
  const Reference<css::container::XIndexAccess> redlines = PendingRevisions(doc);
  if (!redlines.is()) return;
  std::vector<std::pair<Revision, Reference<css::text::XTextCursor>>> found;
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
    if ((revision.type != "Insert" && revision.type != "Delete") || inHeaderOrFooter || !start.is() || !end.is()) continue;
    revision.properties = Props({Prop("RedlineAuthor", redline->getPropertyValue("RedlineAuthor")),
                                 Prop("RedlineDateTime", redline->getPropertyValue("RedlineDateTime")),
                                 Prop("RedlineComment", redline->getPropertyValue("RedlineComment"))});
    Reference<css::text::XTextCursor> range = start->getText()->createTextCursorByRange(start);
    range->gotoRange(end, true);
    if (revision.type == "Delete") revision.deleted = range->getString();
    found.emplace_back(std::move(revision), range);
  }
  if (found.empty()) return;
  StopRecording(doc);
  Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
  for (auto& [revision, range] : found) {
    Reference<css::text::XText> text = range->getText();
    if (revision.type == "Delete") {
      range->collapseToStart();
      text->insertString(Reference<css::text::XTextRange>(range.get()), OUString(sal_Unicode(0x200B)), false);
      range->goLeft(1, true);
    }
    revision.bookmark = ToOUString("_FoliaryRevision" + std::to_string(++counter_));
    Reference<css::text::XTextContent> mark(factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
    Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(revision.bookmark);
    text->insertTextContent(Reference<css::text::XTextRange>(range.get()), mark, true);
    doc.revisions.push_back(std::move(revision));
  }
}

// The pasted copy's revisions become tracked changes again, by their own authors.
void RevisionMarks::Restore(Document& doc, const std::vector<Revision>& revisions) {
  if (revisions.empty()) return;
  Reference<css::container::XNameAccess> marks(
      Reference<css::text::XBookmarksSupplier>(doc.model, UNO_QUERY_THROW)->getBookmarks(), UNO_QUERY_THROW);
  for (const auto& revision : revisions) {
    if (!marks->hasByName(revision.bookmark)) continue;
    Reference<css::text::XTextContent> mark(marks->getByName(revision.bookmark), UNO_QUERY_THROW);
    Reference<css::text::XTextRange> anchor = mark->getAnchor();
    Reference<css::text::XText> text = anchor->getText();
    Reference<css::text::XTextCursor> range = text->createTextCursorByRange(anchor);
    text->removeTextContent(mark);
    if (revision.type == "Delete") {
      // The deleted text goes in after the marker, paragraph by paragraph, and the
      // marker goes last: meanwhile it keeps the range's start in place (text put in
      // where a range starts moves that start past it, as the break of a deleted
      // paragraph end, which has no text before it, would).
      Reference<css::text::XTextCursor> end = text->createTextCursorByRange(range->getEnd());
      const Reference<css::text::XTextRange> here(end.get());
      sal_Int32 at = 0;
      for (bool first = true; at >= 0; first = false) {
        OUString part = revision.deleted.getToken(0, '\n', at);
        if (part.endsWith("\r")) part = part.copy(0, part.getLength() - 1);
        if (!first) text->insertControlCharacter(here, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        text->insertString(here, part, false);
      }
      range->collapseToStart();
      range->gotoRange(here, true);
      Reference<css::text::XTextCursor> marker = text->createTextCursorByRange(range->getStart());
      marker->goRight(1, true);
      marker->setString(OUString());
      // No text was deleted (a picture, say, which the copy left out): nothing to mark.
      if (revision.deleted.isEmpty()) continue;
    }
    Reference<css::text::XRedline>(range, UNO_QUERY_THROW)->makeRedline(revision.type, revision.properties);
  }
}

}  // namespace word
