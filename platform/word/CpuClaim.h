#pragma once
// Which CPU an office shares with the thread that drives it: of the CPUs allowed, the
// one the fewest offices of this user's programs share already, so that merges run
// at once spread over the machine instead of piling onto one CPU.
#include <sched.h>

namespace word {

// A claim on one CPU, held for a session. The claims are slots of a small record in
// the temporary folder, each held by a lock on its bytes (locks, unlike process
// numbers, mean the same in every PID namespace and go with the process that held
// them, however it ends).
class CpuClaim {
 public:
  // Claims the least-claimed CPU of `allowed`; where the record can't be had, the
  // CPU this thread runs on. -1 when neither is one of `allowed`.
  explicit CpuClaim(const cpu_set_t& allowed);
  ~CpuClaim();
  CpuClaim(const CpuClaim&) = delete;
  CpuClaim& operator=(const CpuClaim&) = delete;

  int Cpu() const { return cpu_; }

 private:
  int record_ = -1;
  int cpu_ = -1;
};

}  // namespace word
