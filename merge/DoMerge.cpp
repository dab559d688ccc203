#include <filesystem>

#include "diagnostics/DebugGlobals.h"
#include "merge/MergeScript.h"
#include "merge/ToolbarExtensions.h"
#include "merge/frmMain.h"
#include "platform/applescript/AppleScriptMBS.h"
#include "platform/framework/Clipboard.h"
#include "platform/framework/Dialogs.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/Pictures.h"

namespace {

// True when file is one of the listed documents (the same file, however named).
bool IsListed(const Ref<FolderItem>& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target = fs::absolute(file->Path(), ec).lexically_normal();
  for (int i = 1; i <= Globals::aFolderItems.Ubound(); ++i) {
    const fs::path listed = fs::absolute(Globals::aFolderItems(i)->Path(), ec).lexically_normal();
    if (listed == target) return true;
    if (fs::exists(listed, ec) && fs::exists(target, ec) && fs::equivalent(listed, target, ec)) return true;
  }
  return false;
}

}  // namespace

void frmMain::DoMerge() {
  CatchAll("frmMain.Methods.DoMerge", [&] {
    std::string savedText;
    {
      Clipboard clip;
      if (clip.TextAvailable()) savedText = clip.Text();
    }
    auto item = [this](const char* name) { return ToolbarExtensions::Item(Toolbar11(), name); };

    if (lst()->ListCount() == 0) {
      Globals::MessageBox("New File Was Not Created", "There were no files to merge.");
    } else {
      for (const char* name : {"tbAdd", "tbMerge", "tbRemove", "tbSort", "tbReverseSort", "tbSettings"})
        item(name)->Enabled(false);

      SaveAsDialog dialog;
      dialog.InitialDirectory = SpecialFolder::Desktop();
      dialog.PromptText = "Enter a filename";
      dialog.SuggestedFileName = "Merged File.doc";
      dialog.Title = "Save Foliaryd File";
      dialog.Filter = FileTypes::WordDocument()->Name;
      Ref<FolderItem> output = dialog.ShowModalWithin(this);

      if (output && IsListed(output)) {
        // Deleting it below would destroy the user's own document.
        Globals::MessageBox("New File Was Not Created",
                            "A document in the list cannot be the merged file. Please choose another name.");
      } else if (output) {
        if (output->Exists()) output->Delete();
        const int n = Globals::aFolderItems.Ubound();
        pBar()->Maximum(n);
        pBar()->Value(0);
        pBar()->Visible(true);
        pBar()->Refresh();
        MouseCursor(::MouseCursor::FingerPointer);
        lblStatus()->Text("Building Workflow...");
        lblStatus()->Refresh();

        AppleScriptMBS script;
        MergeScript lines(output->AbsolutePath());
        for (int i = 1; i <= n; ++i) {
          auto doc = Globals::aFolderItems(i);
          lines.AddDocument(doc->AbsolutePath(), doc->Name(), m_bAddPageBreak && i < n);
          lst()->ScrollPosition(i - 1);
          lst()->RowPicture(i - 1, checked());
          pBar()->Value(i);
          pBar()->Refresh();
        }
        lines.Finish(m_bLandscapeMode);

        lblStatus()->Text("Starting Word. Please wait until Word quits.");
        lblStatus()->Refresh();
        script.UnicodeText = true;
        script.Compile(ConvertToUTF16(lines.Text()));
        script.Execute();
        const int errorCode = script.Lasterror;

        lblStatus()->Text("Done.");
        lblStatus()->Refresh();
        MouseCursor(::MouseCursor::StandardPointer);

        if (output->Exists()) {
          if (Globals::QuestionBox("New File Was Created",
                                   "The documents have been merged.  Would you like to open the new document?") == 0)
            output->Launch(true);
        } else if (errorCode != 0) {
          MsgBox("There was a problem creating the new file." + EndOfLine() + "Error code: " + Str(errorCode));
        } else {
          MsgBox("There was a problem creating the new file.");
        }
        pBar()->Visible(false);
      }

      item("tbAdd")->Enabled(true);
      item("tbMerge")->Enabled(true);
      item("tbRemove")->Enabled(lst()->SelCount() > 0);
      item("tbSort")->Enabled(true);
      item("tbReverseSort")->Enabled(true);
      item("tbSettings")->Enabled(true);
    }

    RefillListbox();
    lblStatus()->Text("Idle.");
    lblStatus()->Refresh();
    Clipboard().SetText(savedText);
  });
}
