#pragma once
// Files, commands and processes for tests; nothing of the program or of Qt, so that
// every suite can use them.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& file);

// What a shell command writes on its standard output.
std::string Capture(const std::string& command);
// text as one word of a shell command.
std::string QuoteForShell(const std::string& text);

// soffice.bin processes whose parent is the given process.
std::vector<pid_t> OfficeChildren(pid_t parent);

// A private folder in the temporary folder, removed with the object.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  std::filesystem::path path;
};

}  // namespace testing_support
