// What /proc tells about a process, and the office's memory limit.
#include "platform/word/Process.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace word {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ProcessSample Sample(pid_t pid) {
  ProcessSample sample;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string stat = ReadFile(proc + "/stat");
  auto close = stat.rfind(')');
  unsigned long long user = 0, system = 0;
  if (close == std::string::npos ||
      std::sscanf(stat.c_str() + close + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &sample.state,
                  &user, &system) != 3)
    return sample;
  sample.alive = true;
  sample.cpu = user + system;
  std::string status = ReadFile(proc + "/status");
  if (auto at = status.find("\nVmPeak:"); at != std::string::npos)
    sample.peak = std::strtoull(status.c_str() + at + 8, nullptr, 10) * 1024;
  return sample;
}

bool Gone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

rlim_t MemoryLimit(unsigned long long setting) {
  // The largest real documents (180 pages and more) take the office to 1.5 GB of
  // address space; a small .docx of tiny paragraphs expands to ten times that. Twice
  // the former stops the latter within a minute. A small machine gives half its memory,
  // but never less than a small merge needs.
  constexpr unsigned long long kDefault = 3ULL << 30, kFloor = 2ULL << 30;
  unsigned long long limit = setting;
  if (limit == 0) {
    const auto pages = static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES));
    limit = std::clamp(pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) / 2, kFloor, kDefault);
  }
  rlimit current{};
  if (getrlimit(RLIMIT_AS, &current) == 0 && current.rlim_max != RLIM_INFINITY)
    limit = std::min<unsigned long long>(limit, current.rlim_max);
  return static_cast<rlim_t>(limit);
}

// Found through /proc: the office does not remove its pipes when it is killed.
std::vector<std::string> ListeningSockets(pid_t pid) {
  std::vector<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  std::vector<std::string> paths;
  std::istringstream table(ReadFile("/proc/net/unix"));
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string f[8];
    for (auto& x : f) fields >> x;
    if (f[7].find("OSL_PIPE_") == std::string::npos) continue;
    for (const auto& inode : inodes) {
      if (inode == f[6]) paths.push_back(f[7]);
    }
  }
  return paths;
}

}  // namespace word
