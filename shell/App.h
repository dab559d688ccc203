#pragma once
// The application object: start-up, documents handed over by the desktop, and the
// two one-shot timers (refresh and quit).
#include "platform/framework/Application.h"
#include "platform/framework/Timer.h"

// The refresh timer: shows the main window and refills its list.
class custTimer : public Timer {
 public:
  custTimer();
  void Event_Action() override;
};

// The quit timer: quits with exit code 0.
class clsQuitter : public Timer {
 public:
  clsQuitter();
  void Event_Action() override;
};

class App : public Application {
 public:
  void Event_Close() override;
  void Event_Open() override;
  void Event_OpenDocument(Ref<FolderItem> item) override;
  bool _HelpCheckforupdate_Action();

  // The refresh timer (tests look at it).
  Ref<custTimer> RefreshTimer() const { return ourTimer; }

 private:
  bool IsWordInstalled();
  // Quits now when no window is shown, else once the last one has closed.
  void EndWithTheLastWindow();

 protected:
  Ref<custTimer> ourTimer;
};

// The running application object.
Ref<class App> App();

// The start-up routine: file types, the application object with its menu bar, and
// the update-check menu handler.
void StartUp();
// Lets go of the module globals once the event loop has ended.
void ShutDown();
