// The save's temporary file beside the target.
#include "platform/word/SaveFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/word/Process.h"

namespace word {
namespace {

// The process's file creation mask, read without setting it: umask() can only be read
// by changing it for a moment, which would open a file another thread makes meanwhile.
mode_t FileCreationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;  // the usual one, where the kernel does not tell
}

}  // namespace

std::filesystem::path SaveTemporary(const std::filesystem::path& folder) {
  const std::string prefix = ".foliary-save-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && entry.is_regular_file(ec) && !entry.is_symlink(ec) &&
        Gone(static_cast<pid_t>(std::atol(name.c_str() + prefix.size()))))
      std::filesystem::remove(entry.path(), ec);
  }
  std::string temp = (folder / (prefix + std::to_string(getpid()) + "-XXXXXX")).string();
  int fd = mkstemp(temp.data());
  if (fd < 0) return {};
  fchmod(fd, 0666 & ~FileCreationMask());
  close(fd);
  return temp;
}

}  // namespace word
