/*
 * Holds the whole run's shared state and shows the two modal dialogs. Each dialog runs inside the
 * catch-all, so a failure is reported there and never escapes to the caller.
 */
#include "shell/Globals.h"

#include "diagnostics/DebugGlobals.h"
#include "platform/framework/Dialogs.h"

namespace Globals {

// Ubound 0 gives a single unused element, so an empty merge list has Ubound() 0.
Array<Ref<FolderItem>> aFolderItems(0);
bool g_bAutoCheckForUpdates = true;
bool m_bQuitting = false;
Ref<clsQuitter> g_TmrQuit;
Ref<frmMain> g_winMain;

void MessageBox(const std::string& message, const std::string& explanation) {
  CatchAll("Globals.Methods.MessageBox", [&] {
    MessageDialog d;
    d.ActionButton.Default = true;
    d.ActionButton.Visible = true;
    d.ActionButton.Caption = "OK";
    d.AlternateActionButton.Visible = false;
    d.CancelButton.Visible = false;
    d.Icon = 0;
    d.Title = "";
    d.Message = message;
    d.Explanation = explanation;
    d.ShowModal();
  });
}

int QuestionBox(const std::string& message, const std::string& explanation) {
  // A question that failed (reported by the catch-all) counts as "Yes", 0: the
  // callers go on as they always have.
  int result = 0;
  CatchAll("Globals.Methods.QuestionBox", [&] {
    MessageDialog d;
    d.ActionButton.Default = true;
    d.ActionButton.Visible = true;
    d.ActionButton.Caption = "Yes";
    d.AlternateActionButton.Visible = false;
    d.CancelButton.Visible = true;
    d.CancelButton.Cancel = true;
    d.CancelButton.Caption = "No";
    d.Icon = 3;
    d.Title = "";
    d.Message = message;
    d.Explanation = explanation;
    MessageDialogButton* b = d.ShowModal();
    // Any button other than Yes, including "No" picked by Escape, gives 1.
    result = (b == &d.ActionButton) ? 0 : 1;
  });
  return result;
}

void Release() {
  // The list is reset to its single unused element rather than emptied, which keeps the indexing
  // from 1 valid.
  aFolderItems = Array<Ref<FolderItem>>(0);
  g_TmrQuit = nullptr;
  g_winMain = nullptr;
}

}  // namespace Globals
