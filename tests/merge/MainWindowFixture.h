#pragma once
// A main window in a private home, with the dialog seam answering for the user.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "merge/frmMain.h"
#include "tests/support/ProgramSupport.h"
#include "tests/support/Widgets.h"

class QTreeView;

using testing_support::ClickHeading;
using testing_support::DropOn;
using testing_support::FindPicture;

// The main window with its protected members in reach.
class TestMain : public frmMain {
 public:
  using frmMain::AddDoc;
  using frmMain::DoDelete;
  using frmMain::DoDeleteAll;
  using frmMain::DoMerge;
  using frmMain::iOrder;
  using frmMain::m_bAddPageBreak;
  using frmMain::m_bLandscapeMode;
  using frmMain::m_DropDownMenu;
  using frmMain::oldRow;
  using frmMain::SortListbox;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes an empty file name in folder (below the home) and returns its reference.
  Ref<FolderItem> MakeDoc(const std::string& name, const std::string& folder = "docs");
  // Lists these documents (made in "docs") and refills the list.
  void SetDocs(std::initializer_list<std::string> names);
  // The file names of the listed documents, and the texts of the list's rows.
  std::vector<std::string> DocNames() const;
  std::vector<std::string> RowTexts() const;
  Ref<ToolItem> Tool(const std::string& name) const;
  QTreeView* View() const;
  // How often the list has been rebuilt since the window opened.
  int Refills() const { return refills_; }
  // The message log's text; empty when no report was made.
  std::string ReportLog() const;

  testing_support::TempHome home;
  testing_support::SeamRecorder seam;
  Ref<TestMain> win;

 private:
  int refills_ = 0;
};
