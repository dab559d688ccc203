// The step driver of the program's test build (build/bin/foliary-test): when
// FOLIARY_TEST_SEAM names a step file, the program carries out its steps and answers
// its dialogs, and writes what it showed to the file FOLIARY_TEST_SEAM_LOG names.
//   answer <caption>|escape|<path>|cancel   answers the next modal dialog
//   click <toolbar item name>               clicks that item once it is enabled
//   choose <drop-down entry text>           chooses an entry of a toolbar drop-down
//   menu <menu item name>                   chooses a menu item
//   press <control name>                    presses a push button of a shown window
//   wait <milliseconds>
//   waitfor <path>                          waits until that file exists
//   quit
// The log gets one line per dialog, window shown, step or opener call, its fields
// separated by tabs. Linked into the test build only: it starts itself as the
// application object of Qt is made.
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "platform/framework/Application.h"
#include "platform/framework/Menu.h"
#include "platform/framework/TestSeam.h"
#include "platform/framework/Window.h"

namespace {

std::deque<std::pair<std::string, std::string>> g_steps;  // verb, argument
std::string g_logPath;

std::string Clean(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

void Log(const std::string& line) {
  if (g_logPath.empty()) return;
  std::ofstream out(g_logPath, std::ios::app);
  out << line << '\n';
}

void LogRecord(const DialogRecord& r, const std::string& answer) {
  std::string buttons;
  for (const auto& b : r.buttons) buttons += (buttons.empty() ? "" : "|") + b;
  Log(Clean(r.kind) + '\t' + Clean(r.title) + '\t' + Clean(r.message) + '\t' + Clean(r.explanation) + '\t' +
      Clean(buttons) + '\t' + Clean(r.target.empty() ? r.suggestedFileName : r.target) + '\t' + Clean(answer));
}

// Answers a dialog from the front "answer" step (none: Escape, or a cancelled file
// dialog); the opener is only logged.
DialogAnswer Answer(const DialogRecord& record) {
  DialogAnswer answer;
  if (record.kind == "Launch" || record.kind == "ShowURL") {
    LogRecord(record, "");
    return answer;
  }
  if (!g_steps.empty() && g_steps.front().first == "answer") {
    std::string a = g_steps.front().second;
    g_steps.pop_front();
    if (a == "escape" || a == "cancel") a.clear();
    bool isFileDialog = record.kind == "OpenDialog" || record.kind == "SaveAsDialog";
    (isFileDialog ? answer.path : answer.button) = a;
  }
  LogRecord(record, answer.button + answer.path);
  return answer;
}

// Logs each of the program's windows as it is shown.
class WindowLog : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched->property("foliaryWindow").toBool())
      Log("Window\t" + Clean(static_cast<QWidget*>(watched)->windowTitle().toStdString()));
    return false;
  }
};

// Finds a menu item by name or text below item.
Ref<MenuItem> FindItem(const Ref<MenuItem>& item, const std::string& key, bool byText) {
  if (!item) return nullptr;
  for (int i = 0; i < item->Count(); ++i) {
    auto child = item->Item(i);
    if ((byText ? child->Text() : child->Name()) == key) return child;
    if (auto found = FindItem(child, key, byText)) return found;
  }
  return nullptr;
}

// Runs the front UI step when it can be done now; true when it was done.
bool RunStep(const std::string& verb, const std::string& arg) {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point waitUntil{};
  static bool waiting = false;
  if (verb == "wait") {
    if (!waiting) {
      waiting = true;
      waitUntil = Clock::now() + std::chrono::milliseconds(std::atoi(arg.c_str()));
    }
    if (Clock::now() < waitUntil) return false;
    waiting = false;
    return true;
  }
  if (verb == "waitfor") {
    std::error_code ec;
    return std::filesystem::exists(arg, ec);
  }
  if (verb == "quit") {
    Quit(0);
    return true;
  }
  for (auto& w : Window::OpenWindows()) {
    if (!w->Visible()) continue;
    if (verb == "press") {
      if (auto c = w->FindControl(arg)) {
        if (auto b = std::dynamic_pointer_cast<PushButton>(c.shared()); b && b->Enabled()) {
          b->Push();
          return true;
        }
      }
    } else if (verb == "click") {
      // Toolbar items and other actions are found by their object name.
      for (auto* a : w->Host()->findChildren<QAction*>(QString::fromStdString(arg))) {
        if (a->isEnabled()) {
          // From the event loop, as a click comes: the steps go on while it is handled.
          QTimer::singleShot(0, a, &QAction::trigger);
          return true;
        }
      }
    } else if (verb == "choose" || verb == "menu") {
      bool byText = verb == "choose";
      for (auto* a : w->Host()->findChildren<QAction*>()) {
        if (auto* m = a->menu()) {
          for (auto* entry : m->actions()) {
            QString key = byText ? entry->text() : entry->objectName();
            if (key.toStdString() == arg && entry->isEnabled()) {
              entry->trigger();
              return true;
            }
          }
        }
      }
      // A window without a menu bar of its own reaches the application's.
      auto bar = w->MenuBar();
      if (!bar && Application::Current()) bar = Application::Current()->MenuBar();
      if (auto item = FindItem(bar, arg, byText)) {
        item->Choose();
        return true;
      }
    }
  }
  return false;
}

// A step that cannot be done within this time ends the program (exit code 2), so
// that a test fails instead of waiting for ever.
constexpr auto kStepLimit = std::chrono::seconds(90);

void Pump() {
  static size_t remaining = 0;
  static std::chrono::steady_clock::time_point since;
  if (g_steps.empty()) return;
  if (g_steps.size() != remaining) {
    remaining = g_steps.size();
    since = std::chrono::steady_clock::now();
  } else if (std::chrono::steady_clock::now() - since > kStepLimit) {
    Log("stuck\t" + Clean(g_steps.front().first + " " + g_steps.front().second));
    g_steps.clear();
    Quit(2);
    return;
  }
  auto [verb, arg] = g_steps.front();
  if (verb == "answer") return;  // waits for its dialog
  // Off the queue before it runs: the dialogs it opens take the answers after it.
  g_steps.pop_front();
  if (RunStep(verb, arg)) Log("step\t" + Clean(verb + " " + arg));
  else g_steps.emplace_front(verb, arg);
}

void StartFromEnvironment() {
  const char* path = std::getenv("FOLIARY_TEST_SEAM");
  if (!path || !*path) return;
  const char* log = std::getenv("FOLIARY_TEST_SEAM_LOG");
  g_logPath = log ? log : "";
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto space = line.find(' ');
    g_steps.emplace_back(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
  }
  TestSeam::Install(Answer);
  auto* windows = new WindowLog;
  windows->setParent(qApp);
  qApp->installEventFilter(windows);
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [] { Pump(); });
  timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartFromEnvironment)
