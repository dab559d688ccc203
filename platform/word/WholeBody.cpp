// The whole body as one text range. Select All is no use here: it widens from a
// table cell, a section or a frame one step at a time and loses what it cannot reach.
// A text range holds everything from its start to its end, provided that the body
// begins with a paragraph of its own: a text cursor never starts in a table, and a
// range that starts in a section takes its text but not the section (a table of
// contents would become plain text).
#include "platform/word/WholeBody.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "platform/word/Errors.h"

namespace word {

namespace {

// The outermost section around a section, a table of contents being one.
Reference<css::text::XTextContent> Outermost(Document& doc, Reference<css::text::XTextSection> section) {
  while (section.is()) {
    doc.held.push_back(section);
    auto parent = section->getParentSection();
    if (!parent.is()) break;
    section = parent;
  }
  return Reference<css::text::XTextContent>(section, UNO_QUERY);
}

// What begins the body when that is not a paragraph of its own: a table, or the
// outermost section around the first paragraph. First: that table, or the first
// paragraph, which holds the page style the document begins with.
struct Lead {
  Reference<css::text::XTextContent> content;
  Reference<css::beans::XPropertySet> first;
};

Lead Leading(Document& doc) {
  Reference<css::container::XEnumerationAccess> paragraphs(Body(doc), UNO_QUERY_THROW);
  const auto element = paragraphs->createEnumeration()->nextElement();  // a body always holds a paragraph
  Reference<css::beans::XPropertySet> first(element, UNO_QUERY_THROW);
  doc.held.push_back(first);
  Reference<css::text::XTextTable> table(element, UNO_QUERY);
  if (table.is()) return {Reference<css::text::XTextContent>(table.get()), first};
  Reference<css::text::XTextSection> section;
  first->getPropertyValue("TextSection") >>= section;
  return {Outermost(doc, section), first};
}

// The same, once a paragraph was put first. Asked through a text cursor at the
// body's start, not through the body's paragraphs: until the office has let go of
// the paragraph object the insert was made from (on a thread of its own, at a time
// of its own), it hands that object back as the new first paragraph, and it is of
// no use ("disposed or invalid"). The cursor stands in that paragraph, or in what
// still comes before it.
Lead LeadingAfterInsert(Document& doc) {
  Reference<css::beans::XPropertySet> start(Body(doc)->createTextCursor(), UNO_QUERY_THROW);
  doc.held.push_back(start);
  const OUString names[] = {"TextSection", "TextTable"};  // (sorted, as asked)
  const auto values = Reference<css::beans::XMultiPropertySet>(start, UNO_QUERY_THROW)
                          ->getPropertyValues(Sequence<OUString>(names, 2));
  Reference<css::text::XTextSection> section;
  Reference<css::text::XTextContent> table;
  values[0] >>= section;
  values[1] >>= table;
  if (table.is()) return {table, Reference<css::beans::XPropertySet>(table, UNO_QUERY_THROW)};
  return {Outermost(doc, section), start};
}

// Inserting a paragraph before or after a table or section has no other call than
// this deprecated one.
void InsertParagraph(Document& doc, const Reference<css::text::XTextContent>& beside, bool before) {
  Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
  Reference<css::text::XTextContent> paragraph(factory->createInstance("com.sun.star.text.Paragraph"), UNO_QUERY_THROW);
  Reference<css::text::XRelativeTextContentInsert> insert(Body(doc), UNO_QUERY_THROW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (before)
    insert->insertTextContentBefore(paragraph, beside);
  else
    insert->insertTextContentAfter(paragraph, beside);
#pragma GCC diagnostic pop
}

[[noreturn]] void CantSelect(const Document& doc) {
  throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(doc.name) + ".");
}

// A paragraph before what begins the body, until a paragraph does (a table in a
// section takes two). The page style the document begins with moves to it, where
// a document that begins with text has it.
void OpenStart(Document& doc, Lead lead) {
  for (int round = 0; lead.content.is(); ++round) {
    if (round == 2) CantSelect(doc);
    StopRecording(doc);
    InsertParagraph(doc, lead.content, true);
    OUString page;
    lead.first->getPropertyValue("PageDescName") >>= page;
    Lead now = LeadingAfterInsert(doc);
    if (!page.isEmpty()) {
      now.first->setPropertyValue("PageDescName", css::uno::Any(page));
      lead.first->setPropertyValue("PageDescName", css::uno::Any(OUString()));  // (resetting to default keeps it)
    }
    lead = now;
  }
}

// What ends the body, when a paste would lose it: a section (whatever came after
// the document would land in it), a table (a range can't end after it: a copy would
// end in its last cell and repeat that cell's text), or a page break or page style of
// the last paragraph (a paste joins its last paragraph with the one it lands in, which
// keeps its own). End: a cursor at the body's end.
struct Trail {
  Reference<css::text::XTextContent> closed;  // the outermost section or table
  bool breaks = false;
  Reference<css::text::XTextCursor> end;
};

Trail Trailing(Document& doc) {
  Trail trail{{}, false, Body(doc)->createTextCursor()};
  trail.end->gotoEnd(false);
  const OUString names[] = {"BreakType", "PageDescName", "TextSection", "TextTable"};  // (sorted, as asked)
  const auto values = Reference<css::beans::XMultiPropertySet>(trail.end, UNO_QUERY_THROW)
                          ->getPropertyValues(Sequence<OUString>(names, 4));
  auto breakType = css::style::BreakType_NONE;
  OUString page;
  Reference<css::text::XTextSection> section;
  Reference<css::text::XTextContent> table;
  values[0] >>= breakType;
  values[1] >>= page;
  values[2] >>= section;
  values[3] >>= table;
  // A table at the end is one of the body's, or of that section's: a Word table cell
  // always ends in a paragraph, never in a table or a section.
  trail.closed = section.is() ? Outermost(doc, section) : table;
  if (table.is()) doc.held.push_back(table);
  trail.breaks = breakType != css::style::BreakType_NONE || !page.isEmpty();
  return trail;
}

// The body ends in an empty paragraph of its own, after the section or table it ended in.
void OpenEnd(Document& doc, const Trail& trail) {
  if (!trail.closed.is() && !trail.breaks) return;
  StopRecording(doc);
  if (trail.closed.is())
    InsertParagraph(doc, trail.closed, false);
  else
    Body(doc)->insertControlCharacter(Reference<css::text::XTextRange>(trail.end.get()),
                                      css::text::ControlCharacter::PARAGRAPH_BREAK, false);
}

}  // namespace

// (One question after another: asked side by side from several threads, they made
// the office lose a paragraph now and then.)
void OpenBothEnds(Document& doc) {
  OpenStart(doc, Leading(doc));
  OpenEnd(doc, Trailing(doc));
}

bool BeginsClosed(Document& doc) { return Leading(doc).content.is(); }

bool SelectWholeBody(Document& doc) {
  Reference<css::text::XTextCursor> whole = Body(doc)->createTextCursor();  // at the body's start
  whole->gotoEnd(true);
  return Reference<css::view::XSelectionSupplier>(doc.controller, UNO_QUERY_THROW)->select(css::uno::Any(whole));
}

}  // namespace word
