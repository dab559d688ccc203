// One program per user: the socket that takes a later launch's names, within bounds.
#include "platform/framework/SingleInstance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/settings/Settings.h"

namespace single_instance {
namespace {

// What a launch sends first, and what the program answers once it took the names.
const std::string kRequest = "FOLIARY-HANDOVER 1\n";
const std::string kTaken = "TAKEN\n";
// Far beyond any launch's list of names (20,000 long paths take 5 MB). The bytes of
// all requests being read are bounded as one request's are, and so are the requests
// read at once: a launch takes milliseconds, so a few at once are plenty; the rest
// wait in the socket's queue (and give up after kAnswerSeconds) instead of holding
// descriptors and memory here.
constexpr size_t kMaxRequestBytes = 64u << 20;
constexpr size_t kMaxConnections = 8;
// How long a launch waits to be let in and answered; a connection that never
// finishes its request is dropped after kServeMs.
constexpr int kAnswerSeconds = 5;
constexpr int kServeMs = 10000;
// Out of descriptors, accepting waits this long before it tries again, rather than
// spinning on a queue it can't take from.
constexpr int kAcceptRetryMs = 200;

bool OwnPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string PrivateFolder() {
  struct stat st {};
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && OwnPrivateFolder(st)) return runtime;
  // No runtime folder: one of our own in the temporary folder, made private. A name
  // that another user took first (or a link) is not used.
  const char* tmp = std::getenv("TMPDIR");
  std::string own = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/foliary-" + std::to_string(geteuid());
  mkdir(own.c_str(), 0700);
  if (lstat(own.c_str(), &st) == 0 && OwnPrivateFolder(st)) return own;
  return {};
}

bool Address(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The names of a request, or false when it is not one.
bool ParseRequest(const std::string& request, std::vector<std::string>& names) {
  if (request.compare(0, kRequest.size(), kRequest) != 0) return false;
  size_t pos = kRequest.size();
  for (size_t end; (end = request.find('\0', pos)) != std::string::npos; pos = end + 1)
    if (end > pos) names.push_back(request.substr(pos, end - pos));
  return pos == request.size();
}

std::function<bool()> g_accepting;
std::function<void(const std::vector<std::string>&)> g_take;

class Server;

// One launch's connection: read to its end, then answer and take the names, or
// close without a word.
class Connection : public QObject {
 public:
  Connection(int fd, Server* server);
  ~Connection() override;

 private:
  void Read();
  void Finish(bool complete);
  void Drop();

  int fd_;
  Server* server_;
  QSocketNotifier notifier_;
  std::string request_;
};

class Server : public QObject {
 public:
  Server(int fd, std::string path, const struct stat& st)
      : QObject(qApp), fd_(fd), path_(std::move(path)), dev_(st.st_dev), ino_(st.st_ino),
        notifier_(fd, QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
  }
  ~Server() override {
    notifier_.setEnabled(false);
    close(fd_);
    // Another program may have taken the name meanwhile: its socket stays.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) unlink(path_.c_str());
  }

  // A connection's request grows by n bytes: false when all requests together would
  // pass the bound.
  bool Take(size_t n) {
    if (bytes_ + n > kMaxRequestBytes) return false;
    bytes_ += n;
    return true;
  }
  void Ended(size_t bytes) {
    bytes_ -= bytes;
    --connections_;
    Accept();
  }

 private:
  void Accept() {
    notifier_.setEnabled(false);
    while (connections_ < kMaxConnections) {
      int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        QTimer::singleShot(kAcceptRetryMs, this, [this] { Accept(); });  // out of descriptors or memory
        return;
      }
      if (!PeerIsThisUser(c)) {
        close(c);
        continue;
      }
      ++connections_;
      new Connection(c, this);
    }
    // At the bound the queue waits until a connection ends.
    notifier_.setEnabled(connections_ < kMaxConnections);
  }

  int fd_;
  std::string path_;
  dev_t dev_;
  ino_t ino_;
  QSocketNotifier notifier_;
  size_t connections_ = 0;
  size_t bytes_ = 0;
};

Connection::Connection(int fd, Server* server)
    : QObject(server), fd_(fd), server_(server), notifier_(fd, QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
  QTimer::singleShot(kServeMs, this, [this] { Drop(); });
}

Connection::~Connection() {
  if (fd_ >= 0) close(fd_);
}

void Connection::Read() {
  char buf[65536];
  for (;;) {
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      if (!server_->Take(static_cast<size_t>(n))) return Drop();
      request_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    return Finish(n == 0);
  }
}

void Connection::Finish(bool complete) {
  std::vector<std::string> names;
  bool valid = complete && ParseRequest(request_, names);
  bool taken = valid && g_accepting && g_accepting() && SendAll(fd_, kTaken);
  Drop();
  // The launch may be waiting for nothing more: hand the names on last.
  if (taken && g_take) g_take(names);
}

void Connection::Drop() {
  if (fd_ < 0) return;
  notifier_.setEnabled(false);
  close(fd_);
  fd_ = -1;
  const size_t bytes = request_.size();
  request_ = std::string();
  deleteLater();
  server_->Ended(bytes);
}

QPointer<Server> g_server;

}  // namespace

std::string SocketPath() {
  std::string folder = PrivateFolder();
  if (folder.empty()) return {};
  QByteArray key = QByteArray::number(static_cast<qulonglong>(geteuid())) + ':' +
                   QByteArray::fromStdString(settings::HomeFolder().string());
  std::string name = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16).toStdString();
  sockaddr_un addr;
  std::string path = folder + "/foliary-" + name;
  return Address(path, addr) ? path : std::string();
}

bool HandOver(const std::vector<std::string>& names) {
  sockaddr_un addr;
  if (!Address(SocketPath(), addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The limits also bound connect() when the program's queue is full.
  timeval limit{kAnswerSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  bool taken = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && PeerIsThisUser(fd)) {
    std::string request = kRequest;
    for (const auto& n : names) request.append(n).push_back('\0');
    if (SendAll(fd, request) && shutdown(fd, SHUT_WR) == 0) {
      std::string answer;
      char buf[16];
      ssize_t n;
      while (answer.size() < kTaken.size() && (n = recv(fd, buf, sizeof buf, 0)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        answer.append(buf, static_cast<size_t>(n));
      }
      taken = answer == kTaken;
    }
  }
  close(fd);
  return taken;
}

void Listen(std::function<bool()> accepting, std::function<void(const std::vector<std::string>&)> take) {
  Stop();
  g_accepting = std::move(accepting);
  g_take = std::move(take);
  std::string path = SocketPath();
  sockaddr_un addr;
  if (!Address(path, addr)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  auto bindIt = [&] { return bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0; };
  bool bound = bindIt();
  struct stat st {};
  if (!bound && errno == EADDRINUSE && lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
    // Left by a program that ended, or held by one that would not take our names.
    unlink(path.c_str());
    bound = bindIt();
  }
  if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0 || lstat(path.c_str(), &st) != 0) {
    if (bound) unlink(path.c_str());
    close(fd);
    return;
  }
  g_server = new Server(fd, path, st);
}

void Stop() { delete g_server.data(); }

bool Listening() { return !g_server.isNull(); }

}  // namespace single_instance
