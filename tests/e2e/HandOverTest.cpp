// A later launch of the real program and the program already running: what the
// launch hands over, to whom, and what the running program does with it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "merge/frmMain.h"
#include "platform/framework/Application.h"
#include "platform/framework/SingleInstance.h"
#include "shell/App.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/support/ProgramSupport.h"

namespace fs = std::filesystem;
using testing_support::ProcessEventsFor;
using testing_support::WaitUntil;

extern char** environ;

namespace {

// The real program started with arguments passed byte for byte (a file name need
// not be UTF-8) from the folder cwd; the event loop runs while it does.
struct Launch {
  int exitCode = -1;
  std::string log;  // its seam log: a "Window" line means it started on its own
};

Launch LaunchProgram(const testing_support::TempHome& home, const fs::path& cwd, const std::vector<std::string>& args) {
  static int n = 0;
  fs::path steps = home.Path() / ("launch-steps-" + std::to_string(++n));
  fs::path log = home.Path() / ("launch-log-" + std::to_string(n));
  std::ofstream(steps) << "wait 3000\nquit\n";
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "FOLIARY_TEST_SEAM=" + steps.string(),
                                  "FOLIARY_TEST_SEAM_LOG=" + log.string()};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "FOLIARY_TEST_SEAM", 17) != 0)
      env.emplace_back(*e);
  std::vector<char*> argv{const_cast<char*>(FOLIARY_PROGRAM)}, envp;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  Launch result;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) == 0) execve(FOLIARY_PROGRAM, argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  bool done = false;
  WaitUntil([&] { return done = done || waitpid(pid, &status, WNOHANG) == pid; }, 20000);
  if (!done) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  result.log = testing_support::ReadFile(log);
  return result;
}

// This test process is the running program: agreed, started, its main window shown,
// taking later launches.
class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.Agree();
    testing_support::ResetGlobals();
    StartUp();
    App()->Event_Open();
    ASSERT_TRUE(WaitUntil([] { return Globals::g_winMain->Visible(); }, 20000));
    TakeLaterLaunches();
    ASSERT_TRUE(single_instance::Listening());
  }
  void TearDown() override {
    RefuseLaterLaunches();
    Window::ReleaseAllWindows();
    Application::UnregisterForTesting();
    testing_support::ResetGlobals();
    MenuBar1Release();
  }
  QWidget* MainHost() const { return Globals::g_winMain->Host(); }
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (int i = 1; i <= Globals::aFolderItems.Ubound(); ++i) out.push_back(Globals::aFolderItems(i)->Path().string());
    return out;
  }
  testing_support::TempHome home;
  testing_support::SeamRecorder seam;
};

}  // namespace

TEST_F(HandOverTest, EveryArgumentArrivesWholeAndTheMainWindowComesToTheFront) {
  fs::path cwd = home.Path() / "docs";
  fs::create_directories(cwd);
  QWidget other;  // another program's window, in front
  other.show();
  other.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }));

  const std::string latin1 = "caf\xE9.doc";  // not UTF-8
  Launch l = LaunchProgram(home, cwd,
                           {"-leading.doc", "new\nline.doc", latin1, "sub/../tab\there.docx", "--", "-style", "--"});
  EXPECT_EQ(l.exitCode, 0);
  EXPECT_EQ(l.log.find("Window"), std::string::npos) << "handed over, not started: " << l.log;

  std::string c = cwd.string() + "/";
  std::vector<std::string> expected = {c + "-leading.doc", c + "new\nline.doc", c + latin1, c + "tab\there.docx",
                                       c + "-style", c + "--"};
  EXPECT_TRUE(WaitUntil([&] { return Listed() == expected; }, 20000)) << ::testing::PrintToString(Listed());
  // Listed, and in front.
  EXPECT_TRUE(WaitUntil([] { return Globals::g_winMain->lst()->ListCount() == 6; }, 20000));
  EXPECT_EQ(QApplication::activeWindow(), MainHost());
}

TEST_F(HandOverTest, ALaunchWithoutDocumentsBringsTheMainWindowBack) {
  QWidget other;
  other.show();
  MainHost()->showMinimized();
  other.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }));

  Launch l = LaunchProgram(home, home.Path(), {});
  EXPECT_EQ(l.exitCode, 0);
  EXPECT_EQ(l.log.find("Window"), std::string::npos) << l.log;
  EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == MainHost(); }, 20000));
  EXPECT_FALSE(MainHost()->isMinimized());
  EXPECT_EQ(Globals::aFolderItems.Ubound(), 0);
}

namespace {

// A connection to the program's socket, not waiting for anything.
int ConnectNow() {
  const std::string path = single_instance::SocketPath();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  close(fd);
  return -1;
}

int OpenSockets() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    n += fs::read_symlink(e.path(), ec).string().rfind("socket:", 0) == 0;
  }
  return n;
}

}  // namespace

// Launches of the same user that never finish their requests hold a few connections
// and a bounded number of bytes in the program, however many they are; the rest wait
// in the socket's queue. Once they are gone, a launch is taken again.
TEST_F(HandOverTest, UnfinishedLaunchesHoldBoundedConnectionsAndBytes) {
  const std::string request = "FOLIARY-HANDOVER 1\n";
  const int before = OpenSockets();
  std::vector<int> waiting;
  for (int i = 0; i < 100; ++i)
    if (int fd = ConnectNow(); fd >= 0) waiting.push_back(fd);
  for (int fd : waiting) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  ProcessEventsFor(500);
  const int held = OpenSockets() - before - static_cast<int>(waiting.size());
  EXPECT_GT(held, 0);
  EXPECT_LE(held, 8) << "connections held, of " << waiting.size();
  for (int fd : waiting) close(fd);

  // Thirty launches each sending 8 MB of names and never an end: what the program
  // holds is what the launches it has not dropped have sent (less what waits in the
  // sockets' buffers).
  struct Client {
    int fd;
    size_t sent = 0;
    bool dropped = false;
  };
  std::vector<Client> clients;
  for (int i = 0; i < 30; ++i)
    if (int fd = ConnectNow(); fd >= 0) clients.push_back({fd});
  const std::string chunk = request + std::string(65536 - request.size(), 'n');
  for (int quiet = 0; quiet < 50;) {
    bool moved = false;
    for (auto& c : clients) {
      while (!c.dropped && c.sent < (8u << 20)) {
        ssize_t n = send(c.fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n > 0) {
          c.sent += static_cast<size_t>(n);
          moved = true;
        } else {
          c.dropped = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
          break;
        }
      }
    }
    ProcessEventsFor(10);
    quiet = moved ? 0 : quiet + 1;
  }
  size_t live = 0;
  for (const auto& c : clients) live += c.dropped ? 0 : c.sent;
  EXPECT_LT(live, 80u << 20) << "bytes held from " << clients.size() << " launches";
  for (const auto& c : clients) close(c.fd);
  ProcessEventsFor(200);

  Launch l = LaunchProgram(home, home.Path(), {"after the flood.doc"});
  EXPECT_EQ(l.log.find("Window"), std::string::npos) << "handed over, not started: " << l.log;
  EXPECT_TRUE(WaitUntil([&] { return Listed() == std::vector<std::string>{home.Path().string() + "/after the flood.doc"}; }, 20000))
      << ::testing::PrintToString(Listed());
}

// ---------------------------------------------------------------------------
namespace {

// Something else holding the program's socket name.
class Impostor {
 public:
  enum Kind { OtherUserAnsweringLikeTheProgram, SameUserAnsweringOtherwise, SameUserSilent };

  explicit Impostor(Kind kind) : kind_(kind) {
    std::string path = single_instance::SocketPath();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (kind == OtherUserAnsweringLikeTheProgram) {
      // A child that gives up root before it listens: its peers see another user.
      int report[2];
      if (pipe(report) != 0) return;
      pid_ = fork();
      if (pid_ == 0) {
        close(report[0]);
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
        listen(fd_, 4);
        ssize_t got = Serve(fd_, 20000);
        if (write(report[1], &got, sizeof got) < 0) _exit(4);
        _exit(0);
      }
      close(report[1]);
      report_ = report[0];
    } else {
      listen(fd_, 4);
      thread_ = std::thread([this] { received_ = Serve(fd_, 20000); });
    }
  }
  ~Impostor() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
    close(fd_);
  }
  bool Ready() const { return bound_; }
  // The bytes the launch sent it (-1: no launch came).
  ssize_t Received() {
    if (pid_ > 0) {
      pollfd p{report_, POLLIN, 0};
      if (poll(&p, 1, 5000) == 1 && read(report_, &received_, sizeof(ssize_t)) != sizeof(ssize_t)) received_ = -1;
    }
    return received_;
  }

 private:
  // Takes one connection, reads what comes, then answers as its kind does.
  ssize_t Serve(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) != 1) return -1;
    int c = accept(fd, nullptr, nullptr);
    ssize_t total = 0;
    char buf[4096];
    for (;;) {
      pollfd q{c, POLLIN, 0};
      if (poll(&q, 1, 3000) != 1) break;
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      total += n;
    }
    if (kind_ == SameUserSilent) {
      while (!stop_) usleep(10000);
    } else {
      const char* answer = kind_ == OtherUserAnsweringLikeTheProgram ? "TAKEN\n" : "BUSY\n";
      send(c, answer, std::strlen(answer), MSG_NOSIGNAL);
    }
    close(c);
    return total;
  }

  Kind kind_;
  int fd_ = -1, report_ = -1;
  bool bound_ = false;
  pid_t pid_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  ssize_t received_ = -1;
};

}  // namespace

// Only a program of the same user that answers as the program does gets a launch's
// documents; otherwise the launch starts its own main window.
TEST(HandOverProcess, ALaunchStartsItsOwnWindowUnlessItsOwnProgramTakesTheDocuments) {
  struct Case {
    const char* name;
    Impostor::Kind kind;
  } cases[] = {
      {"another user's listener", Impostor::OtherUserAnsweringLikeTheProgram},
      {"a listener answering otherwise", Impostor::SameUserAnsweringOtherwise},
      {"a listener that never answers", Impostor::SameUserSilent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind == Impostor::OtherUserAnsweringLikeTheProgram && geteuid() != 0) {
      std::cout << "skipped: " << c.name << " needs root to play another user\n";
      continue;
    }
    testing_support::TempHome home;
    home.Agree();
    Impostor impostor(c.kind);
    ASSERT_TRUE(impostor.Ready());
    ProgramRun run(home);
    run.Steps({run.WaitForGo(), "quit"});
    run.Start({(home.Path() / "secret plans.docx").string()});
    EXPECT_TRUE(run.WaitForLog("Window", "Foliary")) << run.Output();
    run.Go();
    ASSERT_TRUE(run.Finish(15000)) << run.Output();
    EXPECT_EQ(run.ExitCode(), 0);
    if (c.kind == Impostor::OtherUserAnsweringLikeTheProgram) {
      EXPECT_EQ(impostor.Received(), 0) << "another user learns no file name";
    }
  }
}

// Without a runtime folder the program makes a private folder of its own in the
// temporary folder; one that anybody may write into is not used at all.
TEST(HandOverProcess, WithoutARuntimeFolderOnlyAPrivateFolderIsUsed) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "a folder open to all" : "no folder yet");
    testing_support::TempHome home;
    home.Agree();
    fs::path tmp = home.Path() / "tmp", own = tmp / ("foliary-" + std::to_string(geteuid()));
    fs::create_directories(tmp);
    if (open) {
      fs::create_directories(own);
      fs::permissions(own, fs::perms::all, fs::perm_options::replace);
    }
    ProgramRun run(home);
    run.Env("XDG_RUNTIME_DIR", "");
    run.Env("TMPDIR", tmp.string());
    run.Steps({run.WaitForGo(), "quit"});
    run.Start();
    ASSERT_TRUE(run.WaitForLog("Window", "Foliary")) << run.Output();
    int sockets = 0;
    for (const auto& e : fs::directory_iterator(own)) sockets += fs::is_socket(e.status());
    if (open) {
      EXPECT_EQ(sockets, 0);
    } else {
      EXPECT_EQ(sockets, 1);
      EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    run.Go();
    ASSERT_TRUE(run.Finish(15000)) << run.Output();
    EXPECT_EQ(run.ExitCode(), 0);
  }
}
