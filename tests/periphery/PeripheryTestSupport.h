#pragma once
// Helpers for the periphery suites: a registered application object in a private
// home, and a loopback web server.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/App.h"
#include "tests/support/TestSupport.h"

namespace periphery_test {

// A private home, the dialog seam, every network setting on loopback, and an App
// registered as the application object; all undone afterwards.
class AppHome {
 public:
  AppHome();
  ~AppHome();
  testing_support::TempHome home;
  testing_support::SeamRecorder seam;
  Ref<class App> app;
  // Runs the application's Open event as a start would.
  void Start();
};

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

// Sets (or, with an empty value, clears) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();

 private:
  std::string name_;
  bool had_;
  std::string old_;
};

}  // namespace periphery_test
