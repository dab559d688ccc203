#pragma once
// The office process: a private, headless LibreOffice started, connected to, watched
// and always ended. Internal to the word processor (and the benchmark's direct
// path): it includes UNO.
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <sched.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/word/CpuClaim.h"
#include "platform/word/Errors.h"
#include "platform/word/Uno.h"

namespace word {

// Start-up and shutdown. The office is forked from a thread that lives exactly as long
// as the office, so that PR_SET_PDEATHSIG kills it with this program; it runs in its
// own process group with a profile of its own in a temporary folder, and never
// touches the user's profile.
class Office {
 public:
  explicit Office(Options options);
  ~Office();  // Stop()
  Office(const Office&) = delete;
  Office& operator=(const Office&) = delete;

  // Starts the office and connects to it; throws Error (-10810) when it cannot.
  void Start();
  // Ends the office (politely, then by force), deletes its profile and pipes.
  void Stop();
  bool Running() const { return desktop_.is(); }
  // Whether the office's process is still there (a call that failed on a live office
  // was refused, not lost).
  bool Alive() const;

  const css::uno::Reference<css::uno::XComponentContext>& Context() const { return context_; }
  const css::uno::Reference<css::frame::XDesktop2>& Desktop() const { return desktop_; }

  // The watchdog: an office it finds wanting is killed, which makes a blocked UNO call
  // throw. Arm: at a fixed deadline (start-up, shutdown). Watch: once the office has
  // made no progress (spent no CPU time, or is stopped) for `idle`, and in any case
  // after `limit`. Disarm() ends either and tells whether it fired.
  void Arm(std::chrono::milliseconds limit);
  void Watch(std::chrono::milliseconds idle, std::chrono::milliseconds limit);
  bool Disarm();
  bool TimedOut() const;
  // Whether the office came close to its memory limit: a failure or an end then is
  // that limit's doing.
  bool OutOfMemory() const;

  const Options& Settings() const { return options_; }

 private:
  void ShareOneCpu();
  void Supervise(std::vector<std::string> argv, std::vector<std::string> env);
  void KillGroup();
  void Cleanup();

  Options options_;
  std::filesystem::path profile_;
  std::string pipeName_;
  std::vector<std::string> sockets_;
  pid_t pinned_ = -1;  // the thread that started the office, while it shares one CPU with it
  cpu_set_t cpus_{};   // and the CPUs it may use otherwise
  std::unique_ptr<CpuClaim> claim_;
  css::uno::Reference<css::uno::XComponentContext> context_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;

  // Shared with the supervising thread.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::thread supervisor_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitStatus_ = 0;
  bool stopping_ = false;
  bool kill_ = false;
  bool timedOut_ = false;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  std::chrono::milliseconds idle_{0};  // 0: progress is not watched
  std::chrono::steady_clock::time_point progress_;
  unsigned long long cpu_ = 0;
  unsigned long long peak_ = 0;  // bytes of address space, at most
  unsigned long long memoryLimit_ = 0;
};

}  // namespace word
