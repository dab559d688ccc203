#include "tests/merge/MainWindowFixture.h"

#include <QAbstractItemModel>
#include <QDropEvent>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "diagnostics/winDebug.h"
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"

Qt::DropAction DropOn(QTreeView* view, QMimeData* mime, QPoint pos) {
  QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(view->viewport(), &enter);
  QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(view->viewport(), &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

std::optional<QPoint> FindPicture(const QImage& img, QRect area, const QImage& pic) {
  for (int y = area.top(); y + pic.height() - 1 <= area.bottom(); ++y) {
    for (int x = area.left(); x + pic.width() - 1 <= area.right(); ++x) {
      bool same = true;
      for (int py = 0; same && py < pic.height(); ++py) {
        for (int px = 0; same && px < pic.width(); ++px) {
          QRgb want = pic.pixel(px, py), got = img.pixel(x + px, y + py);
          if (qAlpha(want) < 255) continue;
          same = std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                     std::abs(qBlue(want) - qBlue(got)) <= 24;
        }
      }
      if (same) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

void ClickHeading(QTreeView* view) {
  QHeaderView* header = view->header();
  QPoint centre(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

void MainWindowTest::SetUp() {
  // Reports go nowhere.
  setenv("FOLIARY_CRASHLOG_URL", "http://127.0.0.1:9/clientcrashlog.php", 1);
  FileTypes::_Initialize();
  Application::Register(std::make_shared<class App>());
  win = Window::Create<TestMain>();
  QObject::connect(View()->model(), &QAbstractItemModel::modelReset, [this] { ++refills_; });
}

void MainWindowTest::TearDown() {
  if (auto* app = Application::Current()) app->AutoQuit(false);
  win = nullptr;
  Window::ReleaseAllWindows();
  Globals::ResetForTesting();
  MenuBar1Release();
  Application::UnregisterForTesting();
  FileTypes::Release();
  FileType::ClearRegistryForTesting();
}

Ref<FolderItem> MainWindowTest::MakeDoc(const std::string& name, const std::string& folder) {
  auto dir = home.Path() / folder;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name) << "x";
  return New<FolderItem>(dir / name);
}

void MainWindowTest::SetDocs(std::initializer_list<std::string> names) {
  for (const auto& n : names) Globals::aFolderItems.Append(MakeDoc(n));
  win->RefillListbox();
}

std::vector<std::string> MainWindowTest::DocNames() const {
  std::vector<std::string> out;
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
  return nullptr;
}

QTreeView* MainWindowTest::View() const { return static_cast<QTreeView*>(win->lst()->Widget()); }

std::string MainWindowTest::ReportLog() const {
  auto log = Window::FindOpen<class winDebug>();
  return log ? log->txtLog()->Text() : std::string();
}
