// A copied document's body made independent of the document around it.
#include "platform/word/SelfContained.h"

#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier2.hpp>
#include <com/sun/star/document/XStorageBasedDocument.hpp>
#include <com/sun/star/embed/XEmbedPersist.hpp>
#include <com/sun/star/embed/XStorage.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>

namespace word {

// A copy takes each object from the document's storage, by the object's name there.
// The .docx reader makes a chart's object in memory and stores it elsewhere; only
// what is missing is stored (a .doc's objects are all there).
bool StoreEmbeddedObjects(Document& doc) {
  if (!doc.openXml) return false;
  Reference<css::text::XTextEmbeddedObjectsSupplier> supplier(doc.model, UNO_QUERY);
  const auto objects = supplier.is() ? supplier->getEmbeddedObjects() : nullptr;
  if (!objects.is() || !objects->hasElements()) return false;
  const auto storage = Reference<css::document::XStorageBasedDocument>(doc.model, UNO_QUERY_THROW)->getDocumentStorage();
  const Reference<css::container::XNameAccess> entries(storage, UNO_QUERY_THROW);
  for (const auto& name : objects->getElementNames()) {
    try {
      Reference<css::document::XEmbeddedObjectSupplier2> object(objects->getByName(name), UNO_QUERY);
      Reference<css::embed::XEmbedPersist> persist(
          object.is() ? object->getExtendedControlOverEmbeddedObject() : nullptr, UNO_QUERY);
      if (!persist.is()) continue;
      const OUString entry = persist->getEntryName();
      if (entry.isEmpty() || entries->hasByName(entry)) continue;
      persist->storeToEntry(storage, entry, {}, {});
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const css::uno::Exception&) {
      // That object stays as the office would copy it.
    }
  }
  return true;
}

namespace {

bool ShowsDocumentProperty(const Sequence<OUString>& services) {
  for (const auto& s : services)
    if (s.startsWith("com.sun.star.text.textfield.docinfo.")) return true;
  return false;
}

}  // namespace

// Two round trips a field, asked only of a document that has fields.
bool FixPropertyFields(Document& doc) {
  Reference<css::text::XTextFieldsSupplier> supplier(doc.model, UNO_QUERY);
  const auto fields = supplier.is() ? supplier->getTextFields()->createEnumeration() : nullptr;
  bool any = false;
  while (fields.is() && fields->hasMoreElements()) {
    any = true;
    Reference<css::lang::XServiceInfo> field(fields->nextElement(), UNO_QUERY);
    if (!field.is() || !ShowsDocumentProperty(field->getSupportedServiceNames())) continue;
    doc.held.push_back(field);
    Reference<css::beans::XPropertySet> props(field, UNO_QUERY_THROW);
    bool fixed = true;
    try {
      props->getPropertyValue("IsFixed") >>= fixed;
      if (!fixed) props->setPropertyValue("IsFixed", css::uno::Any(true));
    } catch (const css::beans::UnknownPropertyException&) {
      // One that can't be fixed shows what it would in any case.
    }
  }
  return any;
}

}  // namespace word
