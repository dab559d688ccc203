/*
 * Starts the program, opens its main window and takes in documents from the desktop. StartUp
 * registers the file types and the application object; Event_Open then checks that the word
 * processor's bundle is in the Applications folder. If it is missing, or m_bQuitting is set during
 * start-up, the program leaves through the quit timer and no main window is made. Otherwise the
 * main window is created and the refresh timer is turned on. Each document handed over is appended
 * to Globals::aFolderItems and resets the refresh timer, which then shows the window and refills
 * its list.
 */
#include "shell/App.h"

#include "diagnostics/DebugGlobals.h"
#include "diagnostics/UpdateCheck.h"
#include "merge/frmMain.h"
#include "platform/framework/Dialogs.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"
#include "shell/UserModule.h"
#include "shell/frmEULA.h"
#include "shell/modApplicationSupport.h"

// Throws when the shared application object is missing or is not an App.
Ref<class App> App() {
  auto app = std::dynamic_pointer_cast<class App>(Application::Shared());
  if (!app) throw NilObjectException("No application object");
  return Ref<class App>(app);
}

void StartUp() {
  FileTypes::_Initialize();
  auto app = std::make_shared<class App>();
  app->MenuBar(MenuBar1());
  Application::Register(app);
  // The handler captures a raw pointer, so it holds no reference that keeps the application object
  // alive.
  class App* raw = app.get();
  app->AddMenuHandler("HelpCheckforupdate", [raw] { return raw->_HelpCheckforupdate_Action(); });
}

// Globals go first, so the main window and quit timer are released before the file types and the
// menu bar.
void ShutDown() {
  Globals::Release();
  FileTypes::Release();
  MenuBar1Release();
}

// ---------------------------------------------------------------------------
custTimer::custTimer() {
  // Period 1000 with mode 1; Event_Open switches the mode off until the main window exists.
  CatchAll("custTimer.Methods.Constructor", [&] {
    Period(1000);
    Mode(1);
  });
}

void custTimer::Event_Action() {
  CatchAll("custTimer.Events.Action", [&] {
    Globals::g_winMain->Show();
    Globals::g_winMain->RefillListbox();
  });
}

clsQuitter::clsQuitter() {
  Period(1000);
  Mode(1);
}

void clsQuitter::Event_Action() { Quit(0); }

// ---------------------------------------------------------------------------
void App::Event_Close() { ourTimer = nullptr; }

void App::Event_Open() {
  CatchAll("App.Events.Open", [&] {
    if (IsWordInstalled()) {
      AutoQuit(false);
      if (Globals::g_bAutoCheckForUpdates) UpdateCheck(true);
      ourTimer = New<custTimer>();
      ourTimer->Mode(0);  // nothing to refresh before the main window exists
      // The licence dialog appears modally only while the agreed marker file is absent from the
      // user's application-support folder.
      auto marker = modApplicationSupport::UserApplicationSupport()->Child(frmEULA::kAgreedMarker);
      if (!marker->Exists()) frmEULA()->ShowModal();
    } else {
      Globals::m_bQuitting = true;
      MsgBox("I'm sorry, either Word 2008 or Word 2011 must be installed for Foliary to run.");
    }

    // Quitting is left to the quit timer, so it happens after the Open event has returned.
    if (Globals::m_bQuitting) {
      Globals::g_TmrQuit = New<clsQuitter>();
      return;
    }

    Globals::g_winMain = Window::Create<frmMain>();
    // Documents that arrived before this point are still only in the list; turning the timer on
    // lets it show them.
    ourTimer->Mode(1);
    UserModule::BirthdayCheck();
  });

  // Without a main window nothing could take a later launch's documents: such a
  // launch starts on its own. A start-up that failed ends with its last window.
  if (!Globals::g_winMain) {
    RefuseLaterLaunches();
    if (!Globals::m_bQuitting) EndWithTheLastWindow();
  }
}

// With auto-quit on, closing the last visible window quits; if none is visible, the program quits
// at once.
void App::EndWithTheLastWindow() {
  AutoQuit(true);
  for (auto& w : Window::OpenWindows())
    if (w->Visible()) return;
  Quit(0);
}

void App::Event_OpenDocument(Ref<FolderItem> item) {
  CatchAll("App.Events.OpenDocument", [&] {
    // Folders are ignored; only files join the merge list.
    if (item->Directory()) return;
    Globals::aFolderItems.Append(item);
    ourTimer->Reset();
  });
}

bool App::_HelpCheckforupdate_Action() {
  bool handled = false;
  CatchAll("App.MenuHandlers.HelpCheckforupdate", [&] {
    UpdateCheck(false);
    handled = true;
  });
  // False when the catch-all reported an exception from the update check.
  return handled;
}

bool App::IsWordInstalled() {
  auto apps = SpecialFolder::Applications();
  if (!apps || !apps->Exists()) return false;
  auto office = apps->Child("Microsoft Office 2008");
  // An existing 2008 folder is the only one checked, even if its application is missing.
  if (!office || !office->Exists()) {
    office = apps->Child("Microsoft Office 2011");
    if (!office || !office->Exists()) return false;
  }
  auto word = office->Child("Microsoft Word.app");
  return word && word->Exists();
}
