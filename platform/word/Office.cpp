// The office process: start, connection, supervision and watchdog, CPU sharing, stop.
#include "platform/word/Office.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/word/Process.h"
#include "platform/word/Profile.h"

extern char** environ;

namespace word {

namespace {

// The office's local end: one component context for this process, made once.
Reference<css::uno::XComponentContext> LocalContext(const std::filesystem::path& program) {
  static std::mutex mutex;
  static Reference<css::uno::XComponentContext> context;
  std::lock_guard lock(mutex);
  if (!context.is()) {
    // Without it the bootstrap crashes later instead of failing here.
    rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                        ToOUString("vnd.sun.star.pathname:" + (program / "fundamentalrc").string()));
    context = cppu::defaultBootstrap_InitialComponentContext();
  }
  return context;
}

std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Office::Office(Options options) : options_(std::move(options)) {}

Office::~Office() { Stop(); }

void Office::Start() {
  if (Running()) return;
  // The connection writes to the office's pipe from threads of its own; an office that
  // has just been ended must make such a write fail, not kill this process.
  static const bool ignoringBrokenPipes = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)ignoringBrokenPipes;
  static std::atomic<int> counter{0};
  RemoveStaleOffices();
  std::string stem =
      (std::filesystem::temp_directory_path() / (kOfficePrefix + std::to_string(getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(stem.data())) throw Error(errors::kCantLaunch, "Can't make the office's private folder.");
  profile_ = stem;
  SeedProfile(profile_, options_.program);
  pipeName_ = profile_.filename().string() + "-" + std::to_string(counter++);
  memoryLimit_ = MemoryLimit(options_.memoryLimit);

  std::vector<std::string> argv = {
      (options_.program / "soffice.bin").string(),
      "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
      "--accept=pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext",
      "-env:UserInstallation=" + FileURL(profile_)};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    bool replaced = false;
    for (const char* name : {"SAL_USE_VCLPLUGIN=", "TMPDIR=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="})
      replaced = replaced || v.rfind(name, 0) == 0;
    if (!replaced) env.emplace_back(v);
  }
  // Headless drawing; temporary files, settings and caches all in the private folder,
  // so nothing lands in the user's home.
  env.push_back("SAL_USE_VCLPLUGIN=svp");
  env.push_back("TMPDIR=" + (profile_ / "tmp").string());
  env.push_back("XDG_CONFIG_HOME=" + (profile_ / "config").string());
  env.push_back("XDG_CACHE_HOME=" + (profile_ / "cache").string());

  {
    std::lock_guard lock(mutex_);
    pid_ = -1;
    exited_ = stopping_ = kill_ = timedOut_ = false;
    idle_ = std::chrono::milliseconds(0);
    peak_ = 0;
    deadline_ = std::chrono::steady_clock::now() + options_.startTimeout;
  }
  ShareOneCpu();  // before the supervisor (and so the office) and the connection's threads exist
  supervisor_ = std::thread(&Office::Supervise, this, std::move(argv), std::move(env));

  try {
    auto resolver = css::bridge::UnoUrlResolver::create(LocalContext(options_.program));
    OUString url = ToOUString("uno:pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext");
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (exited_ || timedOut_) break;
      }
      try {
        context_.set(resolver->resolve(url), css::uno::UNO_QUERY_THROW);
        break;
      } catch (const css::connection::NoConnectException&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (context_.is()) desktop_ = css::frame::Desktop::create(context_);
  } catch (const css::uno::Exception&) {
    desktop_.clear();
  }
  bool timedOut = Disarm();
  if (!desktop_.is()) {
    Stop();
    throw Error(timedOut ? errors::kTimeout : errors::kCantLaunch, "The word processor did not start.");
  }
  std::lock_guard lock(mutex_);
  sockets_ = ListeningSockets(pid_);
}

void Office::Supervise(std::vector<std::string> argv, std::vector<std::string> env) {
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> envp = CStrings(env);
  const pid_t parent = getpid();
  const rlimit memory{memoryLimit_, memoryLimit_};
  using Clock = std::chrono::steady_clock;
  for (;;) {
    pid_t pid = fork();
    if (pid == 0) {
      // Only async-signal-safe calls from here to exec.
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across exec
      if (getppid() != parent) _exit(1);
      setrlimit(RLIMIT_AS, &memory);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      syscall(SYS_close_range, 3U, ~0U, 0U);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    if (pid > 0) setpgid(pid, pid);
    std::unique_lock lock(mutex_);
    pid_ = pid;
    if (pid < 0) {
      exited_ = true;
      exitStatus_ = -1;
      changed_.notify_all();
      return;
    }
    int status = 0;
    bool killed = false;
    Clock::time_point nextSample = Clock::now();
    for (;;) {
      lock.unlock();
      pid_t r = waitpid(pid, &status, WNOHANG);
      Clock::time_point now = Clock::now();
      ProcessSample sample;
      if (r == 0 && now >= nextSample) {
        sample = Sample(pid);
        nextSample = now + std::chrono::milliseconds(50);
      }
      lock.lock();
      if (r == pid) break;
      if (sample.alive) {
        peak_ = std::max(peak_, sample.peak);
        // Progress is CPU time spent; a stopped office makes none.
        if (sample.state != 'T' && sample.state != 't' && sample.cpu != cpu_) {
          cpu_ = sample.cpu;
          progress_ = now;
        }
      }
      bool stalled = idle_.count() > 0 && now - progress_ >= idle_;
      if (!killed && (kill_ || now >= deadline_ || stalled)) {
        timedOut_ = !kill_;
        killed = true;
        killpg(pid, SIGKILL);
      }
      changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    killpg(pid, SIGKILL);  // anything the office left in its group
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A new profile's first start ends asking to be restarted.
    if (code == 81 && !stopping_ && !killed) continue;
    exited_ = true;
    exitStatus_ = code;
    changed_.notify_all();
    return;
  }
}

void Office::Arm(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  deadline_ = std::chrono::steady_clock::now() + limit;
  idle_ = std::chrono::milliseconds(0);
  timedOut_ = false;
}

void Office::Watch(std::chrono::milliseconds idle, std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  progress_ = std::chrono::steady_clock::now();
  deadline_ = progress_ + limit;
  idle_ = idle;
  timedOut_ = false;
}

bool Office::Disarm() {
  std::lock_guard lock(mutex_);
  deadline_ = std::chrono::steady_clock::time_point::max();
  idle_ = std::chrono::milliseconds(0);
  return timedOut_;
}

bool Office::OutOfMemory() const {
  std::lock_guard lock(mutex_);
  return memoryLimit_ > 0 && peak_ >= memoryLimit_ / 4 * 3;
}

bool Office::Alive() const {
  std::lock_guard lock(mutex_);
  return pid_ > 0 && !exited_ && !kill_ && !timedOut_ && !Gone(pid_);
}

bool Office::TimedOut() const {
  std::lock_guard lock(mutex_);
  return timedOut_;
}

void Office::KillGroup() {
  std::lock_guard lock(mutex_);
  kill_ = true;
  changed_.notify_all();
}

// Every command is a round trip between the thread that sends it and the office's
// threads, and on some machines (virtual ones above all) waking a thread that sleeps
// on another CPU costs ten times the call itself. So the office, this thread and the
// connection's threads, which take turns and seldom run at once, share one CPU for
// the session: of those this thread may use, the one the fewest other offices share.
// Threads inherit the CPUs they may use.
void Office::ShareOneCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  auto claim = std::make_unique<CpuClaim>(allowed);
  if (claim->Cpu() < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(claim->Cpu(), &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) return;
  cpus_ = allowed;
  pinned_ = static_cast<pid_t>(syscall(SYS_gettid));
  claim_ = std::move(claim);
}

void Office::Stop() {
  if (supervisor_.joinable()) {
    bool alive;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      alive = !exited_;
    }
    if (alive && desktop_.is()) {
      Arm(options_.quitTimeout);  // the supervisor kills it at the deadline
      try {
        desktop_->terminate();  // closes whatever is still open
      } catch (const css::uno::Exception&) {
        // A disposed bridge is the normal answer of an office that is going away.
      }
    }
    // What the office does after that (about 0.1 s) only writes its profile, which is
    // deleted below: it is not waited for.
    if (alive) KillGroup();
    desktop_.clear();
    context_.clear();
    {
      std::unique_lock lock(mutex_);
      if (!changed_.wait_for(lock, options_.quitTimeout + std::chrono::seconds(1), [&] { return exited_; })) {
        kill_ = true;
        changed_.notify_all();
      }
    }
    supervisor_.join();
    Disarm();
  }
  if (pinned_ > 0) sched_setaffinity(pinned_, sizeof cpus_, &cpus_);
  pinned_ = -1;
  claim_.reset();
  Cleanup();
}

void Office::Cleanup() {
  std::error_code ec;
  if (!pipeName_.empty()) std::filesystem::remove(PipePath(pipeName_), ec);
  for (const auto& s : sockets_) std::filesystem::remove(s, ec);
  sockets_.clear();
  if (!profile_.empty()) {
    std::filesystem::remove(SingleInstancePipe(profile_), ec);
    std::filesystem::remove_all(profile_, ec);
  }
  profile_.clear();
}

}  // namespace word
