// The office's life: bounded commands, and no process left behind when the program dies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/applescript/ScriptText.h"
#include "tests/word/Support.h"

namespace wordtest {
namespace {

// A bundle whose office gets almost no time for a command: the watchdog kills it and
// the script stops with a time-out.
TEST(Office, WatchdogEndsACommandThatRunsOutOfTime) {
  TempFolder temp;
  fs::path app = temp.path / "Microsoft Office 2011" / "Microsoft Word.app";
  fs::create_directories(app / "Contents" / "Resources");
  std::ofstream(app / "Contents" / "Resources" / "office.conf") << "command-timeout=0.001\n";
  setenv("FOLIARY_APPLICATIONS", temp.path.c_str(), 1);
  fs::path out = temp.path / "out.doc";
  fs::path in = CopyCorpus(temp.path / "in", {"doc_pictures.doc"});
  auto before = Fingerprint(in);
  Outcome run = RunScript(MergeScript(out, {in / "doc_pictures.doc"}, false, false));
  unsetenv("FOLIARY_APPLICATIONS");
  EXPECT_EQ(run.error, -1712) << run.message;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Fingerprint(in), before) << "a killed office leaves no lock file beside the document";
  EXPECT_TRUE(OfficeChildren(getpid()).empty());
}

// The office is tied to the runner: killing the runner mid-merge kills the office.
TEST(Office, DiesWithAKilledRunner) {
  TempFolder temp;
  fs::path in = CopyCorpus(temp.path / "in", {"doc_pictures.doc"});
  auto before = Fingerprint(in);
  std::vector<fs::path> docs(40, in / "doc_pictures.doc");
  std::u16string script = MergeScript(temp.path / "out.doc", docs, false, false);
  std::string utf16 = "\xFF\xFE";  // the runner's other input form
  for (char16_t c : script) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  std::ofstream(temp.path / "merge.applescript", std::ios::binary) << utf16;

  pid_t runner = fork();
  if (runner == 0) {
    execl(FOLIARY_BIN_DIR "/applescript-run", "applescript-run", (temp.path / "merge.applescript").c_str(), nullptr);
    _exit(127);
  }
  std::vector<pid_t> office;
  for (int i = 0; i < 500 && office.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    office = OfficeChildren(runner);
  }
  ASSERT_EQ(office.size(), 1u) << "the runner started no office";
  kill(runner, SIGKILL);
  waitpid(runner, nullptr, 0);
  bool gone = false;
  for (int i = 0; i < 250 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gone = kill(office[0], 0) != 0;
  }
  EXPECT_TRUE(gone) << "office " << office[0] << " outlived its runner";
  if (!gone) kill(office[0], SIGKILL);
  EXPECT_FALSE(fs::exists(temp.path / "out.doc"));
  EXPECT_EQ(Fingerprint(in), before);
}

// The runner's own exit code and message.
TEST(Office, RunnerReportsTheErrorNumber) {
  TempFolder temp;
  std::ofstream(temp.path / "bad.applescript") << "tell application \"Microsoft Word\"\nopen \"/nonexistent.doc\"\nend tell\n";
  std::string out = Capture(std::string(FOLIARY_BIN_DIR "/applescript-run ") + (temp.path / "bad.applescript").string() +
                            " 2>&1; echo \"exit $?\"");
  EXPECT_EQ(out.rfind("-43 ", 0), 0u) << out;
  EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
}

}  // namespace
}  // namespace wordtest
