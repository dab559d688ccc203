#pragma once
// One seam through which tests answer every modal dialog and see what it showed,
// and through which opening files and web addresses is observed.
// A test installs a handler; without one, dialogs and the opener are the real ones.
#include <functional>
#include <string>
#include <vector>

struct DialogRecord {
  std::string kind;  // MsgBox, MessageDialog, OpenDialog, SaveAsDialog, Launch, ShowURL
  std::string title, message, explanation;
  std::vector<std::string> buttons;  // visible buttons' captions, in order
  std::string defaultButton, cancelButton;
  int icon = -1;
  std::string initialDirectory, suggestedFileName, prompt, filter;
  std::string target;  // Launch and ShowURL: the file or address
};

struct DialogAnswer {
  std::string button;  // the caption pressed; empty: Escape / cancel
  std::string path;    // file dialogs: the chosen file; empty: cancelled
};

namespace TestSeam {
using Handler = std::function<DialogAnswer(const DialogRecord&)>;
void Install(Handler handler);
void Uninstall();
// True while modal dialogs go to the seam instead of the screen.
bool Active();
// Framework side: hands a dialog to the seam.
DialogAnswer Ask(const DialogRecord& record);
// Opens a file in its program (opener::Open) or an address in the browser, unless
// the seam takes it.
void OpenWithDesktop(const std::string& target, bool isURL);
}  // namespace TestSeam
