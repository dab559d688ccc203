#pragma once
// The application object, the event loop and quitting.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/framework/Core.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/Menu.h"

class Application {
 public:
  Application();
  virtual ~Application();

  // The registered application object, or nullptr.
  static Application* Current();
  static std::shared_ptr<Application> Shared();
  // The same as a reference: using it when there is none raises NilObjectException.
  static Ref<Application> Registered();
  // Makes app the application object; its events are raised from then on.
  static void Register(const std::shared_ptr<Application>& app);
  static void UnregisterForTesting();

  virtual void Event_Open() {}
  virtual void Event_Close() {}
  virtual void Event_OpenDocument(Ref<FolderItem>) {}

  // Quit when the last window has closed.
  void AutoQuit(bool value) { autoQuit_ = value; }
  bool AutoQuit() const { return autoQuit_; }
  void MenuBar(const Ref<::MenuBar>& bar) { menuBar_ = bar; }
  Ref<::MenuBar> MenuBar() const { return menuBar_; }

  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  bool HandleMenu(const std::string& itemName, bool* found);

  Ref<FolderItem> ExecutableFile() const;

  // Taken from the build; tests may change them.
  int MajorVersion, MinorVersion, BugVersion, NonReleaseVersion, StageCode;

 private:
  bool autoQuit_ = true;
  Ref<::MenuBar> menuBar_;
  std::map<std::string, std::function<bool()>> menuHandlers_;
};

// Runs the program: makes the framework, hands documents to an instance that is
// already running (and returns), runs startup (which defines the file types and
// registers the application object), raises Open and OpenDocument, and runs the
// event loop until Quit. Returns the exit code.
// Every argument names a document, whatever its first character, except the
// options Qt takes for itself before a "--"; every argument after "--" is a document.
// finish runs after the event loop, while the framework still exists: the place
// to release windows and other module globals.
int RunApplication(int argc, char** argv, const std::function<void()>& startup,
                   const std::function<void()>& finish = {});

// Lets later launches of the same user hand their documents to this program
// (RunApplication does it as the event loop starts): each hand-over brings the
// program's windows to the front, then raises OpenDocument for each name.
void TakeLaterLaunches();
// From now on later launches start programs of their own: for a program that
// cannot show what they would hand over.
void RefuseLaterLaunches();

// Ends the event loop with the exit code: windows close, then the application's
// Close event is raised.
void Quit(int exitCode = 0);
// The exit code of the last Quit, or -1 when none was asked for (tests).
int QuitRequestedCode();

// Runs a call into the program's code from the event loop. An exception that
// escapes it gets the framework's default handling: a message, then the program ends.
void RunGuarded(const std::function<void()>& call);
