#pragma once
// Helpers for suites that run the program's own code: a registered application
// object in a private home, with the dialog seam answering for the user.
#include "shell/App.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

namespace testing_support {

// The module globals as a new run has them: no documents, no timer, no main window,
// update checks on, not quitting.
void ResetGlobals();

// A private home (every network setting on loopback), the dialog seam, and an App
// registered as the application object; all undone afterwards.
class AppHome {
 public:
  AppHome();
  ~AppHome();
  TempHome home;
  SeamRecorder seam;
  Ref<class App> app;
  // Runs the application's Open event as a start would.
  void Start();
};

}  // namespace testing_support
