// Layout only where a save needs it.
#include "platform/word/Layout.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/DocumentEvent.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/text/XPageCursor.hpp>

namespace word {

void SAL_CALL ViewLocker::documentEventOccured(const css::document::DocumentEvent& event) {
  if (event.EventName != "OnViewCreated") return;
  Reference<css::frame::XModel> model(event.Source, UNO_QUERY);
  if (model.is()) model->lockControllers();
}

LaidOut::LaidOut(const Reference<css::frame::XModel>& model, const Reference<css::text::XTextViewCursor>& viewCursor)
    : model_(model) {
  for (; model_->hasControllersLocked(); ++locks_) model_->unlockControllers();
  try {
    try {
      Reference<css::text::XPageCursor>(viewCursor, UNO_QUERY_THROW)->jumpToLastPage();
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const css::uno::RuntimeException&) {
      // No text selection to move (a picture is selected): the save lays out what it needs.
    }
    Reference<css::beans::XPropertySet>(model_, UNO_QUERY_THROW)->getPropertyValue("WordCount");
  } catch (...) {
    Relock();
    throw;
  }
}

LaidOut::~LaidOut() { Relock(); }

void LaidOut::Relock() {
  try {
    for (; locks_ > 0; --locks_) model_->lockControllers();
  } catch (const css::uno::Exception&) {
    // An office gone meanwhile has nothing left to lock.
  }
}

}  // namespace word
