/*
 * Tests of the program's start-up: the start-up routine registers file types, the menu bar and the
 * update handler, and the Open event then checks that the word processor is installed, finds the
 * support folder and builds the main window hidden. Documents handed over before the window
 * appears are appended to a global list, and a refresh timer shows the window about a second after
 * the last one. The fixture resets globals, windows, the registered application and the menu bar
 * around each test, and the loop tests repeat that reset per case because each case runs the whole
 * start-up again.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "diagnostics/winDebug.h"
#include "merge/frmMain.h"
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"
#include "tests/support/ProgramSupport.h"

namespace fs = std::filesystem;
using testing_support::ProcessEventsFor;
using testing_support::WaitUntil;

namespace {

class StartUpTest : public ::testing::Test {
 protected:
  // Globals are reset before as well as after, so state left by another suite cannot reach the
  // first Open.
  void SetUp() override { testing_support::ResetGlobals(); }
  void TearDown() override {
    Window::ReleaseAllWindows();
    // Unregistering the application object lets the next start-up register its own.
    Application::UnregisterForTesting();
    testing_support::ResetGlobals();
    MenuBar1Release();
  }
  // The start-up routine, then the application's Open event.
  Ref<class App> Open() {
    // The same order as the program: the start-up routine first, then the Open event that works on
    // what it set up.
    StartUp();
    App()->Event_Open();
    return App();
  }
  std::filesystem::path Document(const testing_support::TempHome& home, const std::string& name) {
    auto p = home.Path() / name;
    // Any content will do; only an existing file with that name and extension is needed.
    std::ofstream(p) << "x";
    return p;
  }
};

}  // namespace

TEST_F(StartUpTest, StartUpRoutineRegistersTypesMenuBarAndUpdateHandler) {
  // With the registry emptied first, finding both types shows the start-up routine registered them
  // itself.
  FileType::ClearRegistryForTesting();
  StartUp();
  EXPECT_TRUE(FileType::Find("Word Document"));
  EXPECT_TRUE(FileType::Find("Prefs File"));
  EXPECT_EQ(App()->MenuBar().get(), MenuBar1().get());
  bool found = false;
  // found is set when a handler takes the item by its name, so no menu has to be clicked.
  App()->HandleMenu("HelpCheckforupdate", &found);
  EXPECT_TRUE(found);
}

TEST_F(StartUpTest, WordTestLooksAt2008FirstThen2011) {
  struct Case {
    std::vector<std::string> folders;
    bool installed;
  } cases[] = {
      {{"Microsoft Office 2011/Microsoft Word.app"}, true},
      {{"Microsoft Office 2008/Microsoft Word.app"}, true},
      {{"Microsoft Office 2008", "Microsoft Office 2011/Microsoft Word.app"}, false},
      {{"Microsoft Office 2011"}, false},
      {{}, false},
  };
  // The 2008 folder is looked at first and, when it exists, decides alone: an empty 2008 folder
  // fails even with a complete 2011 one beside it, and only a folder holding the application
  // counts.
  for (const auto& c : cases) {
    // A home without the application, so each case lays out only its own folders.
    testing_support::TempHome home(/*withWord=*/false);
    home.Agree();
    for (const auto& f : c.folders) fs::create_directories(home.Applications() / f);
    testing_support::SeamRecorder seam;
    // Reset inside the loop because every case starts the program afresh.
    testing_support::ResetGlobals();
    auto app = Open();
    auto msgs = seam.OfKind("MsgBox");
    if (c.installed) {
      EXPECT_TRUE(msgs.empty());
      EXPECT_TRUE(Globals::g_winMain);
      EXPECT_FALSE(Globals::m_bQuitting);
    } else {
      ASSERT_EQ(msgs.size(), 1u);
      EXPECT_EQ(msgs[0].message, "I'm sorry, either Word 2008 or Word 2011 must be installed for Foliary to run.");
      // Without the application the program sets the quitting flag and a quit timer instead of
      // building the main window or the refresh timer.
      EXPECT_TRUE(Globals::m_bQuitting);
      EXPECT_TRUE(Globals::g_TmrQuit);
      EXPECT_FALSE(Globals::g_winMain);
      EXPECT_FALSE(app->RefreshTimer());
    }
    Window::ReleaseAllWindows();
    Application::UnregisterForTesting();
  }
}

TEST_F(StartUpTest, WithoutWordTheQuitTimerEndsTheProgramAboutASecondLater) {
  testing_support::TempHome home(/*withWord=*/false);
  testing_support::SeamRecorder seam;
  Open();
  // After 700 ms the timer has not fired yet, so the code still reads -1; it reads 0 once the
  // timer has asked to quit.
  ProcessEventsFor(700);
  EXPECT_EQ(QuitRequestedCode(), -1);
  // The 20 s limit leaves room for a slow machine; the test passes as soon as the request appears.
  EXPECT_TRUE(WaitUntil([] { return QuitRequestedCode() == 0; }, 20000));
}

TEST_F(StartUpTest, MainWindowAppearsOneSecondAfterStart) {
  testing_support::TempHome home;
  home.Agree();
  testing_support::SeamRecorder seam;
  auto app = Open();
  ASSERT_TRUE(Globals::g_winMain);
  EXPECT_FALSE(Globals::g_winMain->Visible()) << "built hidden";
  ProcessEventsFor(700);
  // Still hidden after 700 ms; the window waits for the refresh timer.
  EXPECT_FALSE(Globals::g_winMain->Visible());
  EXPECT_TRUE(WaitUntil([] { return Globals::g_winMain->Visible(); }, 20000));
  // A normal start records no message box or any other call.
  EXPECT_TRUE(seam.Records().empty());
}

TEST_F(StartUpTest, DocumentsAreAppendedAndOneRefreshFollowsTheLast) {
  testing_support::TempHome home;
  home.Agree();
  testing_support::SeamRecorder seam;
  auto app = Open();
  auto a = Document(home, "a.docx"), b = Document(home, "b.doc");
  app->Event_OpenDocument(New<FolderItem>(a));
  // Each document restarts the countdown: with gaps of 400 ms and 400 ms and a last wait of 700
  // ms, 1.5 s have passed since the first and the window is still hidden.
  ProcessEventsFor(400);
  app->Event_OpenDocument(New<FolderItem>(b));
  app->Event_OpenDocument(New<FolderItem>(home.Path()));  // a folder changes nothing
  ProcessEventsFor(400);
  app->Event_OpenDocument(New<FolderItem>(a));  // the same file twice is listed twice
  ProcessEventsFor(700);
  EXPECT_FALSE(Globals::g_winMain->Visible()) << "the countdown restarts with each document";
  EXPECT_TRUE(WaitUntil([] { return Globals::g_winMain->Visible(); }, 20000));
  // Ubound 3 with slot 0 nil: entries start at index 1, one per file in arrival order, duplicates
  // kept and the folder left out.
  ASSERT_EQ(Globals::aFolderItems.Ubound(), 3);
  EXPECT_EQ(Globals::aFolderItems(1)->Name(), "a.docx");
  EXPECT_EQ(Globals::aFolderItems(2)->Name(), "b.doc");
  EXPECT_EQ(Globals::aFolderItems(3)->Name(), "a.docx");
  EXPECT_TRUE(Globals::aFolderItems(0).IsNil());
}

TEST_F(StartUpTest, ADocumentWithoutARefreshTimerIsKeptAndTheFailureReported) {
  testing_support::TempHome home(/*withWord=*/false);
  testing_support::SeamRecorder seam;
  auto app = Open();
  // Without the application no refresh timer exists, so the document is still appended but the
  // failure goes to the message log.
  app->Event_OpenDocument(New<FolderItem>(Document(home, "late.doc")));
  EXPECT_EQ(Globals::aFolderItems.Ubound(), 1);
  auto log = Window::FindOpen<class winDebug>();
  ASSERT_TRUE(log);
  EXPECT_NE(log->txtLog()->Text().find("A NilObjectException was raised in App.Events.OpenDocument"),
            std::string::npos);
}

// A home where no support folder can be had: the failure is reported under the
// Open event, nothing is written outside home, and the program ends (exit code 0)
// once the message log, its one window, is closed.
TEST_F(StartUpTest, AFailedStartIsReportedAndEndsWithItsLog) {
  struct Case {
    const char* name;
    // Each case spoils the home in its own way before the start-up runs.
    std::function<void(const fs::path& home)> spoil;
  } cases[] = {
      {"Library is a file", [](const fs::path& h) { std::ofstream(h / "Library") << "not a folder"; }},
      {"home is missing", [](const fs::path& h) { setenv("HOME", (h / "gone").c_str(), 1); }},
      {"home is read-only",
       [](const fs::path& h) {
         // Owner read and execute only: the folder can be listed but nothing can be created in it.
         fs::permissions(h, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
       }},
      {"Marrowfell is a file",
       [](const fs::path& h) {
         fs::create_directories(h / "Library" / "Application Support");
         std::ofstream(h / "Library" / "Application Support" / "Marrowfell") << "x";
       }},
      {"Marrowfell is a dangling link",
       [](const fs::path& h) {
         fs::create_directories(h / "Library" / "Application Support");
         // A link to a path that does not exist.
         fs::create_directory_symlink(h / "nowhere", h / "Library" / "Application Support" / "Marrowfell");
       }},
      {"Application Support leads outside home",
       [](const fs::path& h) {
         fs::create_directories(h / "Library");
         // A link from inside home to a sibling folder outside it; afterwards the test checks that
         // nothing was made there.
         fs::create_directory_symlink(h.parent_path() / (h.filename().string() + "-outside"),
                                      h / "Library" / "Application Support");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "home is read-only" && geteuid() == 0) continue;  // root writes anyway
    testing_support::TempHome home;
    c.spoil(home.Path());
    testing_support::SeamRecorder seam;
    Open();
    // A failed Open builds neither the main window nor the quit timer; the log window alone keeps
    // the program running.
    EXPECT_FALSE(Globals::g_winMain);
    EXPECT_FALSE(Globals::g_TmrQuit);
    auto log = Window::FindOpen<class winDebug>();
    ASSERT_TRUE(log);
    EXPECT_NE(log->txtLog()->Text().find("A NilObjectException was raised in App.Events.Open\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(home.Path().parent_path() / (home.Path().filename().string() + "-outside")));

    // Events run briefly to show the program does not quit on its own while the log stays open.
    ProcessEventsFor(50);
    EXPECT_EQ(QuitRequestedCode(), -1) << "the log is still open";
    QTest::mouseClick(log->btnClose()->Widget(), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([] { return QuitRequestedCode() == 0; }, 20000));
    // Per-case cleanup matching TearDown, so the next case starts from nothing.
    Window::ReleaseAllWindows();
    Application::UnregisterForTesting();
    testing_support::ResetGlobals();
  }
}

TEST_F(StartUpTest, CloseReleasesTheRefreshTimer) {
  testing_support::TempHome home;
  home.Agree();
  testing_support::SeamRecorder seam;
  auto app = Open();
  EXPECT_TRUE(app->RefreshTimer());
  // Closing the application drops the refresh timer a normal Open made.
  app->Event_Close();
  EXPECT_FALSE(app->RefreshTimer());
}
