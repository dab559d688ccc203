#pragma once
// When the office lays documents out: never in the background (it holds up the next
// command), only for a save, which needs the pages counted.
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <cppuhelper/implbase1.hxx>

#include "platform/word/Uno.h"

namespace word {

// Every document's controllers are locked as soon as it has a view, before the office
// returns it: otherwise the office lays out the whole document in the background,
// holding up the next command for as long as that takes (most of a second for a
// hundred pages), and lays out the new document again after every paste. Copy and
// paste need no layout; a save makes what it needs.
class ViewLocker : public cppu::WeakImplHelper1<css::document::XDocumentEventListener> {
 public:
  void SAL_CALL documentEventOccured(const css::document::DocumentEvent& event) override;
  void SAL_CALL disposing(const css::lang::EventObject&) override {}
};

// For as long as it lives, a document is as the office would have it after its
// background work on a document whose controllers are not locked: laid out to its
// last page, its statistics (pages, words) counted. Locked again afterwards for
// whatever is pasted next.
class LaidOut {
 public:
  LaidOut(const css::uno::Reference<css::frame::XModel>& model,
          const css::uno::Reference<css::text::XTextViewCursor>& viewCursor);
  ~LaidOut();
  LaidOut(const LaidOut&) = delete;
  LaidOut& operator=(const LaidOut&) = delete;

 private:
  void Relock();

  css::uno::Reference<css::frame::XModel> model_;
  int locks_ = 0;
};

}  // namespace word
