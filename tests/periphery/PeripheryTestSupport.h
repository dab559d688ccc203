#pragma once
// Helpers for the periphery suites: a registered application object in a private
// home, and every network setting on loopback.
#include <memory>
#include <string>

#include "shell/App.h"
#include "tests/support/LoopbackServer.h"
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

using testing_support::HttpReply;
using testing_support::LoopbackServer;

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
