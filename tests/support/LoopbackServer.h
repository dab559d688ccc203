#pragma once
// A web server on loopback for tests, with no other dependency, so that every suite
// can count what reaches it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Listens on 127.0.0.1. Each connection's request is read and recorded, then
// answered with Reply, or, when Reply is empty, held open and never answered.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string reply);
  ~LoopbackServer();
  std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
  int Connections() const { return connections_; }
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
  std::thread thread_;
};

// An HTTP answer with the given status line and body.
std::string HttpReply(const std::string& body, const std::string& status = "HTTP/1.0 200 OK");

}  // namespace testing_support
