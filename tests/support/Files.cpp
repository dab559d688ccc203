/*
 * Helpers for tests that read files, run shell commands, find child processes through /proc and
 * make temporary folders, using only the standard library and POSIX.
 */
#include "tests/support/Files.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {

// A read that fails (a /proc file of a process that ends meanwhile) gives what was read
// so far: streaming the buffer catches the error, an iterator over it would throw.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  // When the shell cannot be started the result is empty.
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string QuoteForShell(const std::string& text) {
  std::string out = "'";
  // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<pid_t> OfficeChildren(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    // Only entries named with digits alone are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = ReadFile(e.path() / "stat");
    // The command name sits in parentheses and may itself hold spaces or parentheses, so the last
    // ')' ends it; state and parent id follow after ") ", hence close + 2.
    auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = stat.substr(open + 1, close - open - 1);
    int ppid = 0;
    char state;
    std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &ppid);
    // Zombies are left out, as they have ended and only wait to be reaped.
    if (comm == "soffice.bin" && ppid == parent && state != 'Z') found.push_back(std::stoi(name));
  }
  return found;
}

TempFolder::TempFolder() {
  std::string stem = (fs::temp_directory_path() / "foliary-test-XXXXXX").string();
  // mkdtemp fills in the X's in place and creates the folder with owner-only access.
  path = mkdtemp(stem.data());
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error-code form keeps the destructor from throwing when removal fails.
  fs::remove_all(path, ec);
}

}  // namespace testing_support
