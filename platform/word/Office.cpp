#include "platform/word/Office.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
  // Macros never run, links never update, whatever a document asks for.
  xcu << "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
         "oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Office.Writer/Content/Update\"><prop oor:name=\"Link\" "
         "oor:op=\"fuse\"><value>2</value></prop></item>\n"
         "</oor:items>\n";
}

// The unix sockets the office listens on (its pipes), found through /proc: the
// office does not remove them when it is killed.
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

// A program that was killed could not delete its office's profile; the next start
// does, for every program that is gone.
void RemoveStaleProfiles() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("foliary-office-", 0) != 0) continue;
    pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + 15));
    if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
  }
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
  static std::atomic<int> counter{0};
  RemoveStaleProfiles();
  std::string stem =
      (std::filesystem::temp_directory_path() / ("foliary-office-" + std::to_string(getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(stem.data())) throw Error(errors::kCantLaunch, "Can't make the office's private folder.");
  profile_ = stem;
  SeedProfile(profile_, options_.program);
  pipeName_ = profile_.filename().string() + "-" + std::to_string(counter++);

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
    deadline_ = std::chrono::steady_clock::now() + options_.startTimeout;
  }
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
  for (;;) {
    pid_t pid = fork();
    if (pid == 0) {
      // Only async-signal-safe calls from here to exec.
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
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
    for (;;) {
      lock.unlock();
      pid_t r = waitpid(pid, &status, WNOHANG);
      lock.lock();
      if (r == pid) break;
      if (!killed && (kill_ || std::chrono::steady_clock::now() >= deadline_)) {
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
  timedOut_ = false;
}

bool Office::Disarm() {
  std::lock_guard lock(mutex_);
  deadline_ = std::chrono::steady_clock::time_point::max();
  return timedOut_;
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
  Cleanup();
}

void Office::Cleanup() {
  std::error_code ec;
  if (!pipeName_.empty()) {
    std::filesystem::remove("/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipeName_, ec);
  }
  for (const auto& s : sockets_) std::filesystem::remove(s, ec);
  sockets_.clear();
  if (!profile_.empty()) std::filesystem::remove_all(profile_, ec);
  profile_.clear();
}

}  // namespace word
