#pragma once
// What /proc tells about the office's process, and the memory it may have: the
// watchdog's and the clean-up's view of a process, without UNO.
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace word {

// A small file read whole (an empty text when it can't be read).
std::string ReadFile(const std::filesystem::path& p);

// A running process: its state, the CPU time all its threads have used (clock ticks)
// and the most address space it ever had (bytes).
struct ProcessSample {
  bool alive = false;
  char state = '?';
  unsigned long long cpu = 0;
  unsigned long long peak = 0;
};
ProcessSample Sample(pid_t pid);

// Whether no process of that number exists any more.
bool Gone(pid_t pid);

// The address space the office may use: the setting, else 3 GB (half the machine's
// memory where that is less, but never less than a small merge needs); never above
// the limit this program runs under.
rlim_t MemoryLimit(unsigned long long setting);

// The unix sockets (the pipes) a process listens on.
std::vector<std::string> ListeningSockets(pid_t pid);

}  // namespace word
