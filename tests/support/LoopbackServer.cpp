/*
 * Serves TCP on a loopback port the kernel picks, on one thread: Serve accepts one connection at a
 * time, reads up to the blank line that ends the headers, and records that text under mutex_. It
 * then sends reply_ and closes the socket, or keeps the socket in held_ when reply_ is empty. The
 * destructor sets stop_, joins the thread, and only then closes what Serve kept.
 */
#include "tests/support/LoopbackServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

LoopbackServer::LoopbackServer(std::string reply) : reply_(std::move(reply)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 from the value-initialised addr, so bind takes any free port; getsockname
  // below reads the chosen one back.
  bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(listener_, 8);
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  stop_ = true;
  thread_.join();
  for (int fd : held_) close(fd);
  close(listener_);
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackServer::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms timeout bounds how long a set stop_ goes unseen, and so how long the destructor's
    // join waits.
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    std::string request;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd q{fd, POLLIN, 0};
      if (poll(&q, 1, 20) <= 0) continue;
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    if (reply_.empty()) {
      held_.push_back(fd);  // silent: the connection stays open until the server ends
      continue;
    }
    send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    close(fd);
  }
}

std::string HttpReply(const std::string& body, const std::string& status) {
  return status + "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

}  // namespace testing_support
