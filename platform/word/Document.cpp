// What a document is asked for once and kept.
#include "platform/word/Document.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

namespace word {

const Reference<css::text::XText>& Body(Document& doc) {
  // The body is asked for once; UNO_QUERY_THROW throws when the model is not a text document.
  if (!doc.body.is()) doc.body = Reference<css::text::XTextDocument>(doc.model, UNO_QUERY_THROW)->getText();
  return doc.body;
}

const Reference<css::text::XTextViewCursor>& ViewCursor(Document& doc) {
  if (!doc.viewCursor.is())
    doc.viewCursor = Reference<css::text::XTextViewCursorSupplier>(doc.controller, UNO_QUERY_THROW)->getViewCursor();
  return doc.viewCursor;
}

const Reference<css::text::XParagraphCursor>& End(Document& doc) {
  if (!doc.end.is()) doc.end.set(Body(doc)->createTextCursor(), UNO_QUERY_THROW);
  // The cursor is made once but moved to the end at every call, since the body may have grown
  // since the last one.
  doc.end->gotoEnd(false);
  return doc.end;
}

const Reference<css::container::XNameContainer>& StyleFamily(Document& doc, const char* name) {
  // operator[] inserts an empty reference on first use; if the lookup throws, the entry stays
  // empty and the next call asks again.
  auto& family = doc.families[name];
  if (!family.is()) {
    Reference<css::style::XStyleFamiliesSupplier> families(doc.model, UNO_QUERY_THROW);
    family.set(families->getStyleFamilies()->getByName(OUString::createFromAscii(name)), UNO_QUERY_THROW);
  }
  return family;
}

void StopRecording(Document& doc) {
  if (doc.recordingStopped) return;
  Reference<css::beans::XPropertySet>(doc.model, UNO_QUERY_THROW)->setPropertyValue("RecordChanges", css::uno::Any(false));
  // The flag is set only after the property was, so a failed attempt is tried again.
  doc.recordingStopped = true;
}

// abc becomes "abc".
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace word
