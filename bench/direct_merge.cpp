// word-direct-merge OUTPUT DOC...: the benchmark's yardstick. Merges the documents with
// the fewest UNO calls that do the job (same private office start, no script layer,
// no type detection, no selection check) and prints the seconds it took.
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <chrono>
#include <cstdio>

#include "platform/word/Office.h"

using namespace com::sun::star;
using uno::Any;
using uno::Reference;
using uno::UNO_QUERY_THROW;

// Merges the documents named after OUTPUT into one new Writer document through UNO and prints the
// elapsed seconds. It starts a private office, opens a hidden empty target, then for each source
// opens it hidden and read-only, selects everything, takes the controller's transferable, closes
// the source and pastes the content at the end of the target. The target is saved with the "MS
// Word 97" filter, closed, and the office stopped.
int main(int argc, char** argv) {
  // OUTPUT and at least one document are required; otherwise it exits with status 2.
  if (argc < 3) {
    std::fprintf(stderr, "usage: word-direct-merge OUTPUT DOC...\n");
    return 2;
  }
  // The clock starts before the office starts, so the printed time includes office start and stop.
  auto start = std::chrono::steady_clock::now();
  word::Office office(word::Options{});
  office.Start();
  auto desktop = office.Desktop();
  auto dispatcher = frame::DispatchHelper::create(office.Context());
  auto target = desktop->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                              word::Props({word::Prop("Hidden", Any(true))}));
  Reference<frame::XModel> targetModel(target, UNO_QUERY_THROW);
  auto body = Reference<text::XTextDocument>(target, UNO_QUERY_THROW)->getText();
  // The target's view cursor decides where each paste lands.
  Reference<text::XTextViewCursorSupplier> targetView(targetModel->getCurrentController(), UNO_QUERY_THROW);
  // argv[1] is the output path; every later argument is a source document.
  for (int i = 2; i < argc; ++i) {
    // Sources open read-only, never run macros and do not update links, so loading does no extra
    // work.
    auto doc = desktop->loadComponentFromURL(
        word::ToOUString(word::FileURL(argv[i])), "_blank", 0,
        word::Props({word::Prop("Hidden", Any(true)), word::Prop("ReadOnly", Any(true)),
                     word::Prop("MacroExecutionMode", Any(document::MacroExecMode::NEVER_EXECUTE)),
                     word::Prop("UpdateDocMode", Any(document::UpdateDocMode::NO_UPDATE))}));
    auto controller = Reference<frame::XModel>(doc, UNO_QUERY_THROW)->getCurrentController();
    // The dispatch goes to the source's own frame, so the selection covers that document only.
    dispatcher->executeDispatch(Reference<frame::XDispatchProvider>(controller->getFrame(), UNO_QUERY_THROW),
                                ".uno:SelectAll", "", 0, {});
    // The transferable is taken before the source is closed, and it is what gets pasted below.
    auto copied = Reference<datatransfer::XTransferableSupplier>(controller, UNO_QUERY_THROW)->getTransferable();
    Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    // Each source after the first is preceded by a paragraph break, so document two starts on a
    // new paragraph.
    if (i > 2) body->insertControlCharacter(body->getEnd(), text::ControlCharacter::PARAGRAPH_BREAK, false);
    // The view cursor is moved to the end of the body before pasting, so each document is appended
    // rather than inserted where the cursor last stood.
    targetView->getViewCursor()->gotoRange(body->getEnd(), false);
    Reference<datatransfer::XTransferableSupplier>(targetModel->getCurrentController(), UNO_QUERY_THROW)
        ->insertTransferable(copied);
  }
  Reference<frame::XStorable>(target, UNO_QUERY_THROW)
      ->storeToURL(word::ToOUString(word::FileURL(argv[1])),
                   word::Props({word::Prop("FilterName", word::MakeAny("MS Word 97"))}));
  Reference<util::XCloseable>(target, UNO_QUERY_THROW)->close(true);
  office.Stop();
  // Elapsed seconds with three decimals on stdout; nothing else is printed there.
  std::printf("%.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
