#pragma once
// One seam through which tests answer every modal dialog and see what it showed,
// and through which the desktop opener (files and web addresses) is observed.
//
// In-process tests install a handler. A test that starts the program as a process
// sets FOLIARY_TEST_SEAM to a step file and FOLIARY_TEST_SEAM_LOG to a log file:
//   answer <caption>|escape|<path>|cancel   answers the next modal dialog
//   click <toolbar item name>               clicks that item once it is enabled
//   choose <drop-down entry text>           chooses an entry of a toolbar drop-down
//   menu <menu item name>                   chooses a menu item
//   press <control name>                    presses a push button of a shown window
//   wait <milliseconds>
//   waitfor <path>                          waits until that file exists
//   quit
// The log gets one line per dialog, window or opener call, fields separated by tabs.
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
// Opens a file or an address with the desktop's opener, unless the seam takes it.
void OpenWithDesktop(const std::string& target, bool isURL);
// Logs a window that the seam should know about (for process tests).
void NoteWindow(const std::string& kind, const std::string& title);
// Starts the step runner when FOLIARY_TEST_SEAM names a step file.
void StartFromEnvironment();
}  // namespace TestSeam
