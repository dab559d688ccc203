#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "diagnostics/DebugGlobals.h"
#include "merge/MergeScript.h"
#include "merge/ToolbarExtensions.h"
#include "merge/frmMain.h"
#include "platform/applescript/AppleScriptMBS.h"
#include "platform/framework/Application.h"
#include "platform/framework/Background.h"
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

// Which file stands at a path, and since when: a save that replaces it (written
// beside it and renamed into place) gives another file, one in place a new time.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  long long seconds = 0, nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const FolderItem& file) {
  struct stat st {};
  if (stat(file.Path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

}  // namespace

void frmMain::DoMerge() {
  // The window stays while the script runs, also should the program quit meanwhile.
  auto keep = shared_from_this();
  bool toolbarDisabled = false;
  auto item = [this](const char* name) { return ToolbarExtensions::Item(Toolbar11(), name); };
  auto enableToolbar = [&] {
    item("tbAdd")->Enabled(true);
    item("tbMerge")->Enabled(true);
    item("tbRemove")->Enabled(lst()->SelCount() > 0);
    item("tbSort")->Enabled(true);
    item("tbReverseSort")->Enabled(true);
    item("tbSettings")->Enabled(true);
    toolbarDisabled = false;
  };

  CatchAll("frmMain.Methods.DoMerge", [&] {
    std::string savedText;
    {
      Clipboard clip;
      if (clip.TextAvailable()) savedText = clip.Text();
    }

    if (lst()->ListCount() == 0) {
      Globals::MessageBox("New File Was Not Created", "There were no files to merge.");
    } else {
      for (const char* name : {"tbAdd", "tbMerge", "tbRemove", "tbSort", "tbReverseSort", "tbSettings"})
        item(name)->Enabled(false);
      toolbarDisabled = true;
      // The merge works on the documents its rows show; documents handed over from
      // now on wait in the list for its end.
      mergeRunning_ = true;

      SaveAsDialog dialog;
      dialog.InitialDirectory = SpecialFolder::Desktop();
      dialog.PromptText = "Enter a filename";
      dialog.SuggestedFileName = "Merged File.doc";
      dialog.Title = "Save Foliaryd File";  // sic: the dialog's title as it has always read
      dialog.Filter = FileTypes::WordDocument()->Name;
      Ref<FolderItem> output = dialog.ShowModalWithin(this);

      if (output && IsListed(output)) {
        // Replacing it would destroy the user's own document.
        Globals::MessageBox("New File Was Not Created",
                            "A document in the list cannot be the merged file. Please choose another name.");
      } else if (output) {
        // A file already there stays until the new one replaces it: a failed merge keeps it.
        const int n = std::min(lst()->ListCount(), Globals::aFolderItems.Ubound());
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
        const FileStamp before = StampOf(*output);
        script.UnicodeText = true;
        script.Compile(ConvertToUTF16(lines.Text()));
        // Off the event thread: the window goes on painting while the script runs.
        RunInBackground([&] { script.Execute(); });
        const int errorCode = script.Lasterror;

        lblStatus()->Text("Done.");
        lblStatus()->Refresh();
        MouseCursor(::MouseCursor::StandardPointer);

        // Made when the file at the path is a new one, whatever the error code: a
        // command after the save (closing the new document, quitting) may still fail.
        const FileStamp after = StampOf(*output);
        const bool created = after.exists && after != before;
        if (QuitRequestedCode() != -1) {
          // The program is quitting: nothing more to ask.
        } else if (created) {
          // Two blanks after "merged.", as the text has always had them.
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

      enableToolbar();
    }

    mergeRunning_ = false;
    RefillListbox();
    lblStatus()->Text("Idle.");
    lblStatus()->Refresh();
    Clipboard().SetText(savedText);
  });

  // A merge cut short by an exception still gives the window back.
  mergeRunning_ = false;
  if (toolbarDisabled) {
    CatchAll("frmMain.Methods.DoMerge", [&] {
      pBar()->Visible(false);
      MouseCursor(::MouseCursor::StandardPointer);
      enableToolbar();
      RefillListbox();
      lblStatus()->Text("Idle.");
      lblStatus()->Refresh();
    });
  }
}
