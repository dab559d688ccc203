// bench-list: times the document list's work at scale in a private home, offscreen.
//   bench-list [documents]   (default 5000)
// Prints one line per measure: milliseconds and how often the list was rebuilt.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "merge/frmMain.h"
#include "platform/framework/TestSeam.h"
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"

namespace fs = std::filesystem;

namespace {

// Lifts the protected frmMain members DoDelete and SortListbox into public view so the measures
// below can call them directly.
class BenchMain : public frmMain {
 public:
  using frmMain::DoDelete;
  using frmMain::SortListbox;
};

// Counts modelReset signals from the list's model; Measure reports how many arrived during each
// piece of work.
int g_resets = 0;

// Times one piece of work on the steady clock and prints its label, the elapsed milliseconds and
// the resets it caused.
void Measure(const char* what, const std::function<void()>& work) {
  int before = g_resets;
  auto start = std::chrono::steady_clock::now();
  work();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-44s %9.1f ms   refills %d\n", what, ms, g_resets - before);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 5000;
  // Overwrite flag 0 keeps a platform that the caller already chose.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A random suffix keeps runs apart; HOME is pointed at this folder, so the program's settings
  // and documents stay inside it.
  fs::path home = fs::temp_directory_path() / ("foliary-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(home / "docs");
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  setenv("FOLIARY_CRASHLOG_URL", "http://127.0.0.1:9/clientcrashlog.php", 1);

  QApplication app(argc, argv);
  FileTypes::_Initialize();
  Application::Register(std::make_shared<class App>());
  // Every dialog the program raises is answered "Yes", so nothing waits on a user.
  TestSeam::Install([](const DialogRecord&) { return DialogAnswer{"Yes", ""}; });
  int code = 0;
  {
    auto win = Window::Create<BenchMain>();
    win->Show();
    QCoreApplication::processEvents();
    auto* view = static_cast<QTreeView*>(win->lst()->Widget());
    // Connected after the window is shown, so only resets caused by the measures are counted.
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, [] { ++g_resets; });

    // Names in random order, a tenth of them repeated.
    std::mt19937 rng(42);
    std::vector<Ref<FolderItem>> files;
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i) {
      // For every tenth i, n is a random earlier index; i is at least 9 there, so the modulus is
      // never zero.
      int n = (i % 10 == 9) ? static_cast<int>(rng() % static_cast<unsigned>(i)) : i;
      std::string name = "Report " + std::to_string(rng() % 100000) + "-" + std::to_string(n) + ".docx";
      fs::path p = home / "docs" / name;
      // Each document is a real one-byte file, so the list has something on disk to show.
      std::ofstream(p) << "x";
      files.push_back(New<FolderItem>(p));
      urls << QUrl::fromLocalFile(QString::fromStdString(p.string()));
    }

    std::printf("%d documents\n", count);
    Measure("drop (handler, DragItem of files)", [&] {
      win->lst_DropObject(*win->lst(), New<DragItem>(files), 0);
    });
    Measure("sort ascending (random order)", [&] { win->SortListbox(true); });
    // The second ascending sort runs on a list the first one has already ordered.
    Measure("sort ascending (already sorted)", [&] { win->SortListbox(true); });
    Measure("sort descending (reverse order)", [&] { win->SortListbox(false); });
    Measure("refill", [&] { win->RefillListbox(); });
    Measure("paint the visible rows", [&] { view->viewport()->grab(); });
    Measure("scroll to the last row and paint", [&] {
      win->lst()->ScrollPosition(count - 1);
      view->viewport()->grab();
    });
    // Selects rows 0, 2, 4 and so on, which is half the rows rounded up.
    Measure("select every other row, one by one", [&] {
      for (int r = 0; r < win->lst()->ListCount(); r += 2) win->lst()->Selected(r, true);
    });
    Measure("remove the selected rows", [&] { win->DoDelete(); });
    Measure("drop (through the list, from the desktop)", [&] {
      QMimeData mime;
      mime.setUrls(urls);
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view->viewport(), &enter);
      QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view->viewport(), &drop);
    });
    std::printf("listed now: %d\n", win->lst()->ListCount());
    // Expected rows are those left after removing every other one plus the second drop, e.g. 5000
    // gives 2500 + 5000 = 7500; any other count makes the exit code 1.
    if (win->lst()->ListCount() != count / 2 + count) code = 1;
    App()->AutoQuit(false);
  }
  // Runs after the window's scope has closed, then deletes the private home and everything in it.
  Window::ReleaseAllWindows();
  Globals::Release();
  TestSeam::Uninstall();
  fs::remove_all(home);
  return code;
}
