// The real program on a virtual X display (Xvfb, with no window manager to keep
// anything in order): the message log floats above the main window.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;
using testing_support::WaitUntil;

namespace {

// An X server of its own, on the first free display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Name() const { return name_; }

  // The titles of the program's top-level windows, top of the stack first.
  std::vector<std::string> StackedTitles() const {
    QProcess x;
    x.start("xwininfo", {"-root", "-children", "-display", QString::fromStdString(name_)});
    x.waitForFinished(5000);
    std::vector<std::string> titles;
    std::istringstream lines(x.readAllStandardOutput().toStdString());
    std::regex window(R"re(^\s*0x[0-9a-f]+ "(.*)": \("foliary(-test)?")re");
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
      if (std::regex_search(line, m, window)) titles.push_back(m[1]);
    return titles;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace

// A report raised during start-up opens the log; the main window shown a second
// later must not cover it.
TEST(FloatingLogProcess, TheMessageLogStaysAboveTheMainWindowShownAfterIt) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  testing_support::TempHome home;
  home.Agree();
  // A card with a birthday and no name at all: start-up reports it after the
  // main window exists, before it is shown.
  fs::path card = home.Path() / "me.vcf";
  std::ofstream(card) << "BEGIN:VCARD\r\nVERSION:3.0\r\nBDAY:1980-06-15\r\nEND:VCARD\r\n";

  ProgramRun run(home);
  run.Env("QT_QPA_PLATFORM", "xcb");
  run.Env("DISPLAY", display.Name());
  run.Env("FOLIARY_VCARD", card.string());
  run.Steps({run.WaitForGo(), "quit"});
  run.Start();
  ASSERT_TRUE(run.WaitForLog("Window", "Foliary Message Log")) << run.Output();
  ASSERT_TRUE(run.WaitForLog("Window", "Foliary")) << run.Output();

  const std::vector<std::string> logOnTop = {"Foliary Message Log", "Foliary"};
  EXPECT_TRUE(WaitUntil([&] { return display.StackedTitles() == logOnTop; }, 5000))
      << ::testing::PrintToString(display.StackedTitles());
  testing_support::ProcessEventsFor(500);
  EXPECT_EQ(display.StackedTitles(), logOnTop) << "and it stays there";
  run.Go();
  ASSERT_TRUE(run.Finish(15000)) << run.Output();
  EXPECT_EQ(run.ExitCode(), 0);
}
