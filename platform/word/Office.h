#pragma once
// A private, headless LibreOffice process and the UNO connection to it.
// Internal to the word processor (and the benchmark's direct path): it includes UNO.
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <sched.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/word/WordProcessor.h"

namespace word {

namespace css = com::sun::star;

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

// A new, empty hidden file in a folder, for a save to write before it is renamed into
// place. Its name is short and owes nothing to the target's, so that it fits beside a
// name of any length; it names this process, so that what a program killed mid-save
// left behind is known as such and removed here. Empty when the folder can't be written.
std::filesystem::path SaveTemporary(const std::filesystem::path& folder);

// The unix sockets (the pipes) a process listens on.
std::vector<std::string> ListeningSockets(pid_t pid);

// Helpers shared with the benchmark's direct path.
std::string FileURL(const std::filesystem::path& path);
css::uno::Any MakeAny(const std::string& utf8);
std::string ToUtf8(const rtl::OUString& s);
rtl::OUString ToOUString(const std::string& utf8);
css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> Props(std::initializer_list<css::beans::PropertyValue> props);

}  // namespace word
