#include "tests/support/ProgramSupport.h"

#include "platform/framework/Application.h"
#include "platform/framework/Date.h"
#include "platform/framework/Window.h"
#include "shell/Globals.h"

namespace testing_support {

void ResetGlobals() {
  Globals::Release();
  Globals::g_bAutoCheckForUpdates = true;
  Globals::m_bQuitting = false;
}

AppHome::AppHome() {
  ResetGlobals();
  auto a = std::make_shared<class App>();
  // Closing a window in a test must not quit in the middle of the next one.
  a->AutoQuit(false);
  Application::Register(a);
  app = Ref<class App>(a);
}

AppHome::~AppHome() {
  Window::ReleaseAllWindows();
  ResetGlobals();
  Application::UnregisterForTesting();
  Date::SetNowForTesting(std::nullopt);
}

void AppHome::Start() { app->Event_Open(); }

}  // namespace testing_support
