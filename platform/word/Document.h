#pragma once
// One open document of a session, as the commands see it: what the office was asked
// for once and is kept, and what was found in it before it was copied.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <map>
#include <string>
#include <vector>

#include "platform/word/Uno.h"

namespace word {

// A pending tracked change of a copied document. The copy applies every change
// (the office drops deleted text from what it copies), so each one travels as a
// bookmark and is made a tracked change again where it is pasted.
struct Revision {
  rtl::OUString bookmark;  // around inserted or reformatted text, or where deleted text was
  rtl::OUString type;      // "Insert", "Delete", "Format" or "ParagraphFormat"
  css::uno::Sequence<css::beans::PropertyValue> properties;  // author, date, comment
  rtl::OUString deleted;   // the deleted text, paragraphs separated by LF
};

// Every question to the office is a round trip of a few tenths of a millisecond, so
// what a document is asked for more than once is kept: a hidden document keeps its
// one view, its body and its view cursor until it closes.
struct Document {
  css::uno::Reference<css::frame::XModel> model;
  std::string name;
  std::string content;  // a digest of the file it was opened from
  css::uno::Reference<css::frame::XController> controller;
  css::uno::Reference<css::text::XText> body;                 // at first use
  css::uno::Reference<css::text::XTextViewCursor> viewCursor;  // at first use
  css::uno::Reference<css::text::XParagraphCursor> end;        // at first use; moved to the end before each use
  bool opened = false;    // opened from a file, so its copy in memory is ours to shape
  bool openXml = false;   // opened from Word 2007 and later's format
  bool prepared = false;  // shaped for copying whole (once)
  bool fresh = false;     // a new document nothing was done to yet
  bool wholeSelected = false;  // the whole body is the selection
  bool pageStarts = false;     // what is pasted next begins a new page
  bool recordingStopped = false;
  css::uno::Reference<css::container::XNameContainer> lists;  // its list styles, at first use
  std::map<std::string, css::uno::Reference<css::container::XNameContainer>> families;  // style families, at first use
  std::vector<Revision> revisions;
  // What the .docx writer needs of a copied Word document beyond its body (its theme,
  // its table styles), read before the copy; a result notes that it took the Word
  // documents' layout settings.
  css::uno::Sequence<css::beans::PropertyValue> wordParts;
  bool wordLayout = false;
  // The office's objects for its paragraphs, tables, sections and tracked changes
  // that were asked for, kept until the document closes: the office lets go of one
  // on a thread of its own, without locking, while the next call may be reading the
  // same paragraph or list, which then fails ("disposed or invalid").
  std::vector<css::uno::Reference<css::uno::XInterface>> held;
};

const css::uno::Reference<css::text::XText>& Body(Document& doc);
const css::uno::Reference<css::text::XTextViewCursor>& ViewCursor(Document& doc);
// A text cursor at the end of the body (as body->getEnd() would make a new one).
const css::uno::Reference<css::text::XParagraphCursor>& End(Document& doc);
// A family of its styles ("ParagraphStyles", "CharacterStyles", "PageStyles").
const css::uno::Reference<css::container::XNameContainer>& StyleFamily(Document& doc, const char* name);
// Edits of our own in a document that records changes would become changes.
void StopRecording(Document& doc);

std::string Quoted(const std::string& s);

}  // namespace word
