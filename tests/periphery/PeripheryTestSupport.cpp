#include "tests/periphery/PeripheryTestSupport.h"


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
