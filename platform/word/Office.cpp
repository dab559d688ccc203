#include "platform/word/Office.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/digest.h>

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

extern char** environ;

namespace word {

using css::uno::Reference;
using rtl::OUString;

std::string ToUtf8(const OUString& s) {
  rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
  return std::string(o.getStr(), o.getLength());
}

OUString ToOUString(const std::string& utf8) {
  return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

css::uno::Any MakeAny(const std::string& utf8) { return css::uno::Any(ToOUString(utf8)); }

css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value) {
  css::beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

css::uno::Sequence<css::beans::PropertyValue> Props(std::initializer_list<css::beans::PropertyValue> props) {
  return css::uno::Sequence<css::beans::PropertyValue>(props.begin(), static_cast<sal_Int32>(props.size()));
}

std::string FileURL(const std::filesystem::path& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : std::filesystem::absolute(path).lexically_normal().string()) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// "7.4" from the installation's registry: a profile that already names the running
// version skips the graphics self-test that otherwise costs seconds at every start.
std::string InstalledVersion(const std::filesystem::path& program) {
  std::string xcd = ReadFile(program.parent_path() / "share" / "registry" / "main.xcd");
  auto at = xcd.find("\"ooSetupVersion\">");
  if (at == std::string::npos) return {};
  auto begin = xcd.find("<value>", at);
  auto end = xcd.find("</value>", begin);
  if (begin == std::string::npos || end == std::string::npos || end - begin > 32) return {};
  return xcd.substr(begin + 7, end - begin - 7);
}

// The installation's build ("40(Build:2)"), from program/versionrc.
std::string InstalledBuildId(const std::filesystem::path& program) {
  std::istringstream rc(ReadFile(program / "versionrc"));
  std::string line;
  while (std::getline(rc, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("buildid=", 0) == 0) return line.substr(8);
  }
  return {};
}

void SeedProfile(const std::filesystem::path& profile, const std::filesystem::path& program) {
  std::filesystem::create_directories(profile / "user");
  std::filesystem::create_directories(profile / "tmp");
  // A profile whose extension folder names this build is not "cleaned" at the first
  // start, and so needs no restart (exit code 81): that halves the start. Should the
  // office disagree, it still asks for the restart, and gets it.
  if (std::string build = InstalledBuildId(program); !build.empty()) {
    std::filesystem::create_directories(profile / "user" / "extensions");
    std::ofstream(profile / "user" / "extensions" / "buildid") << build;
  }
  std::ofstream xcu(profile / "user" / "registrymodifications.xcu");
  xcu << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  if (std::string version = InstalledVersion(program); !version.empty()) {
    xcu << "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
           "oor:op=\"fuse\"><value>"
        << version << "</value></prop></item>\n";
  }
  // No lock files beside the user's documents: a killed office would leave them behind.
  xcu << "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"UseLocking\" "
         "oor:op=\"fuse\"><value>false</value></prop></item>\n";
  // Macros never run and links never update (0: never), whatever a document asks for;
  // links to pictures and media are not followed from a document.
  xcu << "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
         "oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
         "oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Office.Writer/Content/Update\"><prop oor:name=\"Link\" "
         "oor:op=\"fuse\"><value>0</value></prop></item>\n";
  // No network at all: without its web, FTP and CMIS content providers the office
  // cannot fetch a linked picture, stylesheet, template or object from anywhere.
  for (const char* provider : {"Provider3", "Provider4", "Provider4a", "Provider6", "Provider12", "Provider12a",
                               "Provider12b", "Provider43"}) {
    xcu << "<item oor:path=\"/org.openoffice.ucb.Configuration/ContentProviders/Local/SecondaryKeys/Office/"
           "ProviderData\"><node oor:name=\""
        << provider << "\" oor:op=\"remove\"/></item>\n";
  }
  xcu << "</oor:items>\n";
}

// The office's pipes live in /tmp, whatever TMPDIR says.
std::filesystem::path PipePath(const std::string& name) {
  return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + name;
}

// The office's single-instance pipe for a profile, named as the office names it: the
// MD5 of the profile's URL in UTF-16, each byte in hex without its leading zero.
std::filesystem::path SingleInstancePipe(const std::filesystem::path& profile) {
  std::string utf16;
  for (char c : FileURL(profile)) utf16 += {c, '\0'};  // the URL is ASCII
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5];
  rtl_digest_MD5(utf16.data(), static_cast<sal_uInt32>(utf16.size()), digest, sizeof digest);
  std::string hex;
  char byte[3];
  for (sal_uInt8 b : digest) {
    std::snprintf(byte, sizeof byte, "%x", b);
    hex += byte;
  }
  return PipePath("SingleOfficeIPC_" + hex);
}

bool Gone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// A program that was killed could delete neither its office's profile nor the
// office's pipes; the next start does, for every program that is gone. Both names
// begin with "foliary-office-<pid of the program>-".
void RemoveStaleOffices() {
  const std::string prefix = "foliary-office-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !Gone(static_cast<pid_t>(std::atol(name.c_str() + prefix.size())))) continue;
    std::filesystem::remove(SingleInstancePipe(entry.path()), ec);
    std::filesystem::remove_all(entry.path(), ec);
  }
  const std::string pipes = PipePath(prefix).filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(PipePath(prefix).parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(pipes, 0) == 0 && entry.is_socket(ec) &&
        Gone(static_cast<pid_t>(std::atol(name.c_str() + pipes.size()))))
      std::filesystem::remove(entry.path(), ec);
  }
}

// What /proc tells about a running process: its state, the CPU time all its threads
// have used (clock ticks) and the most address space it ever had (bytes).
struct ProcessSample {
  bool alive = false;
  char state = '?';
  unsigned long long cpu = 0;
  unsigned long long peak = 0;
};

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

// The address space the office may use: the setting, else half the machine's memory
// (but never less than the office needs for a small merge); never above the limit
// this program runs under.
rlim_t MemoryLimit(unsigned long long setting) {
  constexpr unsigned long long floor = 2ULL << 30;
  unsigned long long limit = setting;
  if (limit == 0) {
    const auto pages = static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES));
    limit = std::max(pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) / 2, floor);
  }
  rlimit current{};
  if (getrlimit(RLIMIT_AS, &current) == 0 && current.rlim_max != RLIM_INFINITY)
    limit = std::min<unsigned long long>(limit, current.rlim_max);
  return static_cast<rlim_t>(limit);
}

std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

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

// The process's file creation mask, read without setting it: umask() can only be read
// by changing it for a moment, which would open a file another thread makes meanwhile.
static mode_t FileCreationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;  // the usual one, where the kernel does not tell
}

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
      (std::filesystem::temp_directory_path() / ("foliary-office-" + std::to_string(getpid()) + "-XXXXXX")).string();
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
// connection's threads, which take turns and seldom run at once, share the CPU this
// thread runs on, for the session. Threads inherit the CPUs they may use.
void Office::ShareOneCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  const int cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) return;
  cpus_ = allowed;
  pinned_ = static_cast<pid_t>(syscall(SYS_gettid));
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
