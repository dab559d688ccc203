// The script runner as a program of its own (build/bin/applescript-run): what it
// prints and its exit code for a script file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Files.h"

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

// The runner's output (both streams), then "exit N" (128 and the signal's number
// when a signal ended it).
std::string RunRunner(const fs::path& scriptFile) {
  return testing_support::Capture(std::string(FOLIARY_BIN_DIR "/applescript-run ") +
                                  testing_support::QuoteForShell(scriptFile.string()) + " 2>&1; echo \"exit $?\"");
}

}  // namespace

// The runner's own exit code and message.
TEST(Runner, ReportsTheErrorNumber) {
  TempFolder temp;
  std::ofstream(temp.path / "bad.applescript") << "tell application \"Microsoft Word\"\nopen \"/nonexistent.doc\"\nend tell\n";
  std::string out = RunRunner(temp.path / "bad.applescript");
  EXPECT_EQ(out.rfind("-43 ", 0), 0u) << out;
  EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
}

// Overlong forms of '"' (C0 A2) and '/' (C0 AF) in a file name, which a script's
// writer has no reason to escape, stay part of the string: no command is injected.
TEST(Runner, OverlongUtf8CannotInjectACommand) {
  TempFolder temp;
  const std::string quote = "\xC0\xA2", slash = "\xC0\xAF", dir = temp.path.string();
  std::ofstream(temp.path / "merge.applescript", std::ios::binary)
      << "tell application \"Microsoft Word\"\rset newDoc to create new document\rset myPath to \"" << dir << "/a"
      << quote << "\rsave as newDoc file name " << quote << dir << slash << "injected.doc" << quote << "\rset x to "
      << quote << ".doc\"\ropen myPath\rquit saving no\rend tell";
  std::string out = RunRunner(temp.path / "merge.applescript");
  EXPECT_FALSE(fs::exists(temp.path / "injected.doc")) << out;
  EXPECT_EQ(out.rfind("-43 ", 0), 0u) << out;
  EXPECT_NE(out.find("a\xEF\xBF\xBD\xEF\xBF\xBD\rsave"), std::string::npos) << "the name, as decoded: " << out;
}

TEST(Runner, DeepNestingIsACompileError) {
  TempFolder temp;
  std::ofstream script(temp.path / "deep.applescript");
  script << "tell application \"Microsoft Word\"\rset d to create new document\r";
  for (int i = 0; i < 20000; ++i) script << "tell d\r";
  for (int i = 0; i < 20000; ++i) script << "end tell\r";
  script << "end tell\r";
  script.close();
  std::string out = RunRunner(temp.path / "deep.applescript");
  EXPECT_EQ(out.rfind("-2760 ", 0), 0u) << out.substr(0, 200);
  EXPECT_NE(out.find("exit 1"), std::string::npos) << out.substr(0, 200);
}

