/*
 * Sets up each main-window test with the file types, a registered App and a fresh TestMain, and
 * tears all of it down again so the next test starts from nothing. The helpers write document
 * files below the temporary home, fill the global document list, and read back its names, the
 * list's row texts, toolbar items and the debug log.
 */
#include "tests/merge/MainWindowFixture.h"

#include <QAbstractItemModel>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "diagnostics/winDebug.h"
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"

void MainWindowTest::SetUp() {
  FileTypes::_Initialize();
  Application::Register(std::make_shared<class App>());
  win = Window::Create<TestMain>();
  // Each modelReset of the list's model counts as one refill.
  QObject::connect(View()->model(), &QAbstractItemModel::modelReset, [this] { ++refills_; });
}

void MainWindowTest::TearDown() {
  // AutoQuit is turned off before the windows are released, as the tests do before each Close.
  if (auto* app = Application::Current()) app->AutoQuit(false);
  win = nullptr;
  Window::ReleaseAllWindows();
  testing_support::ResetGlobals();
  MenuBar1Release();
  Application::UnregisterForTesting();
  FileTypes::Release();
  FileType::ClearRegistryForTesting();
}

Ref<FolderItem> MainWindowTest::MakeDoc(const std::string& name, const std::string& folder) {
  auto dir = home.Path() / folder;
  std::filesystem::create_directories(dir);
  // Each file holds one byte; making the same name twice rewrites the same file.
  std::ofstream(dir / name) << "x";
  return New<FolderItem>(dir / name);
}

void MainWindowTest::SetDocs(std::initializer_list<std::string> names) {
  for (const auto& n : names) Globals::aFolderItems.Append(MakeDoc(n));
  win->RefillListbox();
}

std::vector<std::string> MainWindowTest::DocNames() const {
  std::vector<std::string> out;
  // The global list is 1-based, running from 1 to Ubound().
  for (int i = 1; i <= Globals::aFolderItems.Ubound(); ++i) out.push_back(Globals::aFolderItems(i)->Name());
  return out;
}

std::vector<std::string> MainWindowTest::RowTexts() const {
  std::vector<std::string> out;
  for (int r = 0; r < win->lst()->ListCount(); ++r) out.push_back(win->lst()->Cell(r, 0));
  return out;
}

Ref<ToolItem> MainWindowTest::Tool(const std::string& name) const {
  auto bar = win->Toolbar11();
  for (int i = 0; i < bar->Count(); ++i)
    if (bar->Item(i)->Name() == name) return bar->Item(i);
  // Null when no toolbar item has that name.
  return nullptr;
}

QTreeView* MainWindowTest::View() const { return static_cast<QTreeView*>(win->lst()->Widget()); }

std::string MainWindowTest::ReportLog() const {
  auto log = Window::FindOpen<class winDebug>();
  return log ? log->txtLog()->Text() : std::string();
}
