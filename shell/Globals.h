#pragma once
// State shared for the whole run, and the two modal dialog functions.
#include <string>

#include "platform/framework/Core.h"
#include "platform/framework/FolderItem.h"

class clsQuitter;
class frmMain;

namespace Globals {

// The documents to merge: elements 1 to Ubound(), in merge order; element 0 is
// never used. The same file may stand more than once.
extern Array<Ref<FolderItem>> aFolderItems;
extern bool g_bAutoCheckForUpdates;
extern bool m_bQuitting;
extern Ref<clsQuitter> g_TmrQuit;
extern Ref<frmMain> g_winMain;

// A modal alert: the message as headline, the explanation below, one "OK" button.
void MessageBox(const std::string& message, const std::string& explanation);
// A modal question: 0 for "Yes", 1 for "No" or Escape; 0 also when the dialog fails.
int QuestionBox(const std::string& message, const std::string& explanation);

// Lets go of the list, the quit timer and the main window: the program calls it as
// it ends, while the framework still exists.
void Release();

}  // namespace Globals
