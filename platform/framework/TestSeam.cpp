/*
 * Keeps the one test handler that modal dialogs and the opener consult; with one installed,
 * dialogs get its answer, and files or addresses are handed to it instead of opened.
 */
#include "platform/framework/TestSeam.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/framework/Opener.h"

namespace {
TestSeam::Handler g_handler;
}  // namespace

namespace TestSeam {

void Install(Handler handler) { g_handler = std::move(handler); }
void Uninstall() { g_handler = nullptr; }
bool Active() { return static_cast<bool>(g_handler); }

DialogAnswer Ask(const DialogRecord& record) { return g_handler ? g_handler(record) : DialogAnswer{}; }

void OpenWithDesktop(const std::string& target, bool isURL) {
  if (Active()) {
    DialogRecord r;
    r.kind = isURL ? "ShowURL" : "Launch";
    r.target = target;
    // The answer is ignored: the handler only sees what would have opened.
    Ask(r);
    return;
  }
  if (isURL) QDesktopServices::openUrl(QUrl(QString::fromStdString(target)));
  else opener::Open(target);
}

}  // namespace TestSeam
