// The record of which CPUs the offices of this user's programs share.
#include "platform/word/CpuClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace word {
namespace {

// Slot i is bytes [4i, 4i + 4): the claimed CPU's number, claimed while a lock on
// those bytes is held.
constexpr off_t kSlot = 4;
constexpr int kSlots = 4096;

struct flock SlotLock(int slot, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = slot * kSlot;
  lock.l_len = kSlot;
  return lock;
}

bool Held(int fd, int slot) {
  struct flock lock = SlotLock(slot, F_WRLCK);
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

int OpenRecord() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("foliary-cpus-" + std::to_string(geteuid()))).string();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
    close(fd);
    return -1;  // someone else's: no record, and no harm done
  }
  return fd;
}

}  // namespace

CpuClaim::CpuClaim(const cpu_set_t& allowed) {
  const int here = sched_getcpu();
  record_ = OpenRecord();
  // One claim at a time: the whole-file lock is held for the moment of a choice
  // (it is of another kind than the slots' locks, which it does not touch).
  if (record_ >= 0 && flock(record_, LOCK_EX) == 0) {
    std::vector<int> claims(CPU_SETSIZE, 0);
    int free = -1;
    for (int slot = 0; slot < kSlots; ++slot) {
      int32_t cpu = -1;
      const bool read = pread(record_, &cpu, sizeof cpu, slot * kSlot) == static_cast<ssize_t>(sizeof cpu);
      if (read && Held(record_, slot)) {
        if (cpu >= 0 && cpu < CPU_SETSIZE) ++claims[cpu];
      } else if (free < 0) {
        free = slot;
      }
      if (!read && free >= 0) break;  // past the record's end
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      // Among the least claimed, the one this thread is on: it is warm, and most
      // likely idle.
      if (cpu_ < 0 || claims[cpu] < claims[cpu_] || (claims[cpu] == claims[cpu_] && cpu == here)) cpu_ = cpu;
    }
    const int32_t chosen = cpu_;
    struct flock lock = SlotLock(free, F_WRLCK);
    if (cpu_ < 0 || free < 0 || pwrite(record_, &chosen, sizeof chosen, free * kSlot) != sizeof chosen ||
        fcntl(record_, F_OFD_SETLK, &lock) != 0)
      cpu_ = -1;
    flock(record_, LOCK_UN);
  }
  if (cpu_ < 0 && here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &allowed)) cpu_ = here;
}

CpuClaim::~CpuClaim() {
  if (record_ >= 0) close(record_);  // gives the slot up
}

}  // namespace word
