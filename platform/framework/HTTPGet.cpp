/*
 * Runs one HTTP/1.0 GET on a detached thread while the caller waits on a shared Exchange until the
 * deadline. The thread resolves the host, connects without blocking and sends the request. It then
 * reads until ReadAnswer decides, from all the bytes so far, whether the answer is complete,
 * incomplete or bad. Every wait inside the thread is measured against the same deadline, so its
 * I/O stops soon after the caller gives up; the name lookup is the one step with no limit. Any
 * failure yields a default HTTPGetResult, whose ok is false.
 */
#include "platform/framework/HTTPGet.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/framework/HostPort.h"

namespace {

using Clock = std::chrono::steady_clock;

bool IsDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The path must start with '/' and hold only printable ASCII without spaces, so CR, LF or a space
// cannot split the request line.
bool UsablePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (unsigned char c : path)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

// Lower-cases ASCII letters only, whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

enum class Answer { Incomplete, Complete, Bad };

// Reads raw as an HTTP answer; atEnd says the server has closed the connection.
Answer ReadAnswer(const std::string& raw, bool atEnd, HTTPGetResult& result) {
  // CRLF CRLF is searched for first and a bare LF LF only when it is absent; bodyStart skips the 4
  // or 2 separator bytes.
  size_t headerEnd = raw.find("\r\n\r\n");
  size_t bodyStart = headerEnd == std::string::npos ? std::string::npos : headerEnd + 4;
  if (headerEnd == std::string::npos) {
    headerEnd = raw.find("\n\n");
    bodyStart = headerEnd == std::string::npos ? std::string::npos : headerEnd + 2;
  }
  // Without a header end the answer may still grow, unless the server has already closed.
  if (headerEnd == std::string::npos) return atEnd ? Answer::Bad : Answer::Incomplete;

  std::string head = raw.substr(0, headerEnd);
  size_t lineEnd = head.find('\n');
  std::string status = head.substr(0, lineEnd);
  if (!status.empty() && status.back() == '\r') status.pop_back();
  // "HTTP/1.x NNN reason"
  if (status.size() < 12 || status.compare(0, 7, "HTTP/1.") != 0 || status[8] != ' ' ||
      !IsDigits(status.substr(9, 3)) || (status.size() > 12 && status[12] != ' '))
    return Answer::Bad;
  // The status line passed only if it is "HTTP/1." plus one character, a space, three digits, and
  // then either nothing or a space. "HTTP/1.1 200 OK" gives 200, while "HTTP/1.1 2000" is refused.
  result.status = std::stoi(status.substr(9, 3));

  // -1 means no Content-Length was seen; a later header of that name overrides an earlier one.
  long long contentLength = -1;
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 1;
  while (pos < head.size()) {
    size_t next = head.find('\n', pos);
    std::string line = head.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    pos = next == std::string::npos ? head.size() : next + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Lower(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (name == "content-length") {
      // At most 12 digits keeps stoll from overflowing.
      if (!IsDigits(value) || value.size() > 12) return Answer::Bad;
      contentLength = std::stoll(value);
    } else if (name == "transfer-encoding" && Lower(value) != "identity") {
      // Any transfer coding other than identity, chunked included, is refused, because the body is
      // taken only as raw bytes.
      return Answer::Bad;
    }
  }

  std::string body = raw.substr(bodyStart);
  // With a length, the answer is complete as soon as enough bytes have arrived, and any extra
  // bytes are cut off: Content-Length 5 with 8 body bytes keeps the first 5. Without a length, the
  // body is everything received before the close.
  if (contentLength >= 0) {
    if (static_cast<long long>(body.size()) < contentLength) return atEnd ? Answer::Bad : Answer::Incomplete;
    body.resize(static_cast<size_t>(contentLength));
  } else if (!atEnd) {
    return Answer::Incomplete;
  }
  result.body = std::move(body);
  return Answer::Complete;
}

// What the caller and the exchange share; the exchange may outlive the wait.
struct Exchange {
  std::mutex mutex;
  std::condition_variable finished;
  // The thread sets this under the mutex, and the caller's wait predicate reads it.
  bool done = false;
  HTTPGetResult result;
};

// Owns the connection descriptor, so every return path of Run closes it.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // The time left is recomputed each round, so an interrupted poll never stretches the wait past
    // the deadline; less than 1 ms left counts as expired.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

int Connect(const HostPort& hp, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(hp.name.c_str(), std::to_string(hp.port).c_str(), &hints, &found) != 0) return -1;
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
  // Each resolved address is tried in turn until one connects or the deadline passes; unique_ptr
  // frees the list on every return.
  for (addrinfo* a = found; a && Clock::now() < deadline; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
    int error = 0;
    socklen_t len = sizeof error;
    // A non-blocking connect normally fails with EINPROGRESS. The socket becomes writable when the
    // attempt ends, and SO_ERROR then tells whether it succeeded.
    if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline) &&
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
      return fd;
    close(fd);
  }
  return -1;
}

HTTPGetResult Run(const HostPort& hp, const std::string& request, Clock::time_point deadline, size_t maxBytes) {
  HTTPGetResult result;
  Socket s(Connect(hp, deadline));
  if (s.fd() < 0) return result;
  // send may take only part of the request, so the loop waits for writability and resends the rest
  // until all of it is gone.
  for (size_t sent = 0; sent < request.size();) {
    if (!WaitFor(s.fd(), POLLOUT, deadline)) return result;
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE.
    ssize_t n = send(s.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return result;
    if (n > 0) sent += static_cast<size_t>(n);
  }
  std::string raw;
  char buffer[4096];
  for (;;) {
    if (!WaitFor(s.fd(), POLLIN, deadline)) return result;
    ssize_t n = recv(s.fd(), buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return result;
    }
    // n == 0 is the server's close. Nothing is appended, and ReadAnswer is told the answer has
    // ended.
    raw.append(buffer, static_cast<size_t>(n));
    // The limit counts headers and body together.
    if (raw.size() > maxBytes) return result;
    // Each round parses the whole buffer again into a fresh result, so an incomplete parse leaves
    // nothing behind.
    HTTPGetResult read;
    Answer a = ReadAnswer(raw, n == 0, read);
    if (a == Answer::Bad) return result;
    if (a == Answer::Complete) {
      read.ok = true;
      return read;
    }
  }
}

}  // namespace

std::string HTTPGetRequest(const std::string& host, const std::string& path) {
  // ParseHostPort only checks the host; the Host header carries it exactly as given.
  if (!ParseHostPort(host).ok || !UsablePath(path)) return {};
  return "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\nAccept: text/plain\r\nConnection: close\r\n\r\n";
}

HTTPGetResult HTTPGet(const std::string& host, const std::string& path, int timeoutMs, std::size_t maxBytes) {
  std::string request = HTTPGetRequest(host, path);
  // A zero or negative timeout fails without any connection.
  if (request.empty() || timeoutMs <= 0) return {};
  HostPort hp = ParseHostPort(host);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

  // The exchange runs beside the caller because a name lookup cannot be given a
  // time limit; past the deadline the caller goes on and the exchange is left to
  // end on its own.
  auto exchange = std::make_shared<Exchange>();
  // The lambda holds copies of its inputs and a shared_ptr to the Exchange, so the Exchange stays
  // alive after HTTPGet has returned.
  std::thread([exchange, hp, request, deadline, maxBytes] {
    HTTPGetResult r = Run(hp, request, deadline, maxBytes);
    std::lock_guard<std::mutex> lock(exchange->mutex);
    exchange->result = std::move(r);
    exchange->done = true;
    exchange->finished.notify_all();
  }).detach();

  std::unique_lock<std::mutex> lock(exchange->mutex);
  // The predicate also catches a result stored before the wait began. On timeout the caller
  // returns a failed result, and the late result is dropped along with the Exchange.
  if (!exchange->finished.wait_until(lock, deadline, [&] { return exchange->done; })) return {};
  return exchange->result;
}
