/*
 * Runs the Qt event loop for the one registered Application and routes launches, documents and
 * failures to it. RunApplication splits the command line at "--", lets Qt take its options, makes
 * the names absolute and returns at once if a running instance takes them; otherwise it calls
 * startup and, on the loop's first turn, starts listening for later launches, sends Event_Open and
 * opens each document. Quit closes the windows, then the application, then ends the loop, and
 * RunGuarded turns an escaped exception into a message and Quit(1). g_app, g_quitting and
 * g_quitCode are the state these functions share.
 */
#include "platform/framework/Application.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/framework/Dialogs.h"
#include "platform/framework/SingleInstance.h"
#include "platform/framework/Window.h"

namespace {

std::shared_ptr<Application> g_app;
bool g_quitting = false;
// -1 until Quit records an exit code, which QuitRequestedCode reports.
int g_quitCode = -1;

void OpenDocuments(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    if (p.empty()) continue;
    auto item = New<FolderItem>(p);
    // Each open runs under RunGuarded, so an exception leads to a message and Quit(1) instead of
    // propagating into Qt's loop.
    RunGuarded([&] {
      if (g_app) g_app->Event_OpenDocument(item);
    });
  }
}

// The names a launch was given, made absolute from its own folder: the running
// program that may receive them works elsewhere. Bytes stay as they are.
std::vector<std::string> AbsoluteNames(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    if (a.empty()) continue;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(a, ec);
    // On error the name is kept as given; either way it is normalized, e.g. "docs/../a.txt" run
    // from /w becomes "/w/a.txt".
    out.push_back((ec ? std::filesystem::path(a) : abs).lexically_normal().string());
  }
  return out;
}

}  // namespace

Application::Application()
    : MajorVersion(FOLIARY_MAJOR_VERSION),
      MinorVersion(FOLIARY_MINOR_VERSION),
      BugVersion(FOLIARY_BUG_VERSION),
      NonReleaseVersion(FOLIARY_NON_RELEASE_VERSION),
      StageCode(FOLIARY_STAGE_CODE) {}

Application::~Application() = default;

Application* Application::Current() { return g_app.get(); }
std::shared_ptr<Application> Application::Shared() { return g_app; }
Ref<Application> Application::Registered() { return Ref<Application>(g_app); }
void Application::Register(const std::shared_ptr<Application>& app) { g_app = app; }
// Resets all shared state, including the quit flag and code, so a test can register a new
// application.
void Application::UnregisterForTesting() {
  g_app.reset();
  g_quitting = false;
  g_quitCode = -1;
}

int QuitRequestedCode() { return g_quitCode; }

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool Application::HandleMenu(const std::string& itemName, bool* found) {
  auto it = menuHandlers_.find(itemName);
  // found tells a missing handler apart from one that returned false.
  if (found) *found = it != menuHandlers_.end();
  if (it == menuHandlers_.end()) return false;
  return it->second();
}

Ref<FolderItem> Application::ExecutableFile() const { return ::ExecutableFile(); }

void RunGuarded(const std::function<void()>& call) {
  try {
    call();
  } catch (...) {
    auto e = CurrentException();
    std::fprintf(stderr, "Unhandled %s: %s\n", e->ClassName(), e->Message.c_str());
    // While quitting only the stderr line is written, so an exception raised as windows close does
    // not start a second shutdown.
    if (g_quitting) return;
    MsgBox(std::string("An exception of class ") + e->ClassName() +
           " was not handled. The application must shut down.");
    Quit(1);
  }
}

void Quit(int exitCode) {
  // Only the first call acts, keeping its exit code; later calls, including RunGuarded's during
  // shutdown, return at once.
  if (g_quitting) return;
  g_quitting = true;
  g_quitCode = exitCode;
  // Windows close first (their Close events save what they keep), then the application.
  for (auto& w : Window::OpenWindows()) w->Close();
  if (g_app) {
    // The copy keeps the application alive through Event_Close; its exceptions are swallowed so
    // the loop still exits.
    auto app = g_app;
    try {
      app->Event_Close();
    } catch (...) {
    }
  }
  QCoreApplication::exit(exitCode);
}

int RunApplication(int argc, char** argv, const std::function<void()>& startup,
                   const std::function<void()>& finish) {
  // What follows "--" is never shown to Qt, which would take "-style" and the like.
  int qtArgc = argc;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    // Only the first "--" splits; every argument after it is a document name even if it looks like
    // an option.
    if (std::strcmp(argv[i], "--") != 0) continue;
    qtArgc = i;
    names.assign(argv + i + 1, argv + argc);
    break;
  }
  QApplication qapp(qtArgc, argv);  // removes the options it took
  QApplication::setApplicationName("Foliary");
  QApplication::setQuitOnLastWindowClosed(false);

  // The names Qt left before "--" go ahead of those after it, keeping command-line order.
  names.insert(names.begin(), argv + 1, argv + qtArgc);
  const std::vector<std::string> documents = AbsoluteNames(names);
  // When a running instance accepts the names, this process exits with 0 without calling startup.
  if (single_instance::HandOver(documents)) return 0;

  g_quitting = false;
  startup();
  // Deferred to the loop's first turn, so Event_Open and the documents arrive after startup with
  // the loop running, and listening starts just before them.
  QTimer::singleShot(0, [documents] {
    TakeLaterLaunches();
    RunGuarded([] {
      if (g_app) g_app->Event_Open();
    });
    OpenDocuments(documents);
  });
  int code = QApplication::exec();
  // Listening stops before finish runs, and g_app is released before the windows.
  RefuseLaterLaunches();
  if (finish) finish();
  g_app.reset();
  Window::ReleaseAllWindows();
  return code;
}

void TakeLaterLaunches() {
  // Later launches are accepted only while not quitting; each brings all windows to the front and
  // opens its names.
  single_instance::Listen([] { return !g_quitting; },
                          [](const std::vector<std::string>& names) {
                            Window::BringAllToFront();
                            OpenDocuments(names);
                          });
}

void RefuseLaterLaunches() { single_instance::Stop(); }
