#include "tests/periphery/PeripheryTestSupport.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/framework/Application.h"
#include "platform/framework/Date.h"
#include "platform/framework/Window.h"
#include "shell/Globals.h"

namespace periphery_test {

AppHome::AppHome() {
  // Nothing leaves the machine: port 9 on loopback refuses at once.
  setenv("FOLIARY_WEB_HOST", "127.0.0.1:9", 1);
  setenv("FOLIARY_CRASHLOG_URL", "http://127.0.0.1:9/clientcrashlog.php", 1);
  Globals::ResetForTesting();
  auto a = std::make_shared<class App>();
  // Closing a window in a test must not quit in the middle of the next one.
  a->AutoQuit(false);
  Application::Register(a);
  app = Ref<class App>(a);
}

AppHome::~AppHome() {
  Window::ReleaseAllWindows();
  Globals::ResetForTesting();
  Application::UnregisterForTesting();
  Date::SetNowForTesting(std::nullopt);
  unsetenv("FOLIARY_WEB_HOST");
  unsetenv("FOLIARY_CRASHLOG_URL");
}

void AppHome::Start() { app->Event_Open(); }

// ---------------------------------------------------------------------------
LoopbackServer::LoopbackServer(std::string reply) : reply_(std::move(reply)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

// ---------------------------------------------------------------------------
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (old) old_ = old;
  if (value.empty()) unsetenv(name);
  else setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

}  // namespace periphery_test
