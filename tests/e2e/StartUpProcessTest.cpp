#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

TEST(StartUpProcess, WithoutWordTheMessageShowsAndTheProgramEndsASecondLater) {
  testing_support::TempHome home(/*withWord=*/false);
  ProgramRun run(home);
  run.Start();
  ASSERT_TRUE(run.Finish(15000)) << run.Output();
  EXPECT_EQ(run.ExitCode(), 0);
  auto msgs = run.LogOf("MsgBox");
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0][2], "I'm sorry, either Word 2008 or Word 2011 must be installed for Foliary to run.");
  EXPECT_GE(run.ElapsedMs(), 1000);
  EXPECT_TRUE(run.LogOf("Window").empty()) << "no main window";
}

TEST(StartUpProcess, ASecondLaunchHandsItsDocumentsToTheRunningOne) {
  testing_support::TempHome home;
  home.Agree();
  ProgramRun first(home);
  first.Steps({first.WaitForGo(), "quit"});
  first.Start();
  ASSERT_TRUE(first.WaitForLog("Window", "Foliary")) << first.Output();

  ProgramRun second(home);
  second.Start({(home.Path() / "a.docx").string()});
  ASSERT_TRUE(second.Finish(60000));
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_TRUE(second.LogOf("Window").empty()) << "handed over, not started";

  first.Go();
  ASSERT_TRUE(first.Finish(60000)) << first.Output();
  EXPECT_EQ(first.ExitCode(), 0);
  EXPECT_FALSE(first.LogOf("Window").empty());
}

// A support folder that cannot be had leaves only the message log: the program ends
// once it is closed, and meanwhile a later launch starts on its own instead of
// handing its documents to a program that could not show them.
TEST(StartUpProcess, AFailedStartEndsWithItsLogAndALaterLaunchStartsItsOwnWindow) {
  testing_support::TempHome home;
  std::ofstream(home.Path() / "Library") << "not a folder";
  ProgramRun failed(home);
  failed.Steps({failed.WaitForGo(), "press btnClose"});
  failed.Start();
  ASSERT_TRUE(failed.WaitForLog("Window", "Foliary Message Log")) << failed.Output();

  fs::remove(home.Path() / "Library");
  home.Agree();
  ProgramRun later(home);
  later.Steps({later.WaitForGo(), "quit"});
  later.Start({(home.Path() / "a.docx").string()});
  EXPECT_TRUE(later.WaitForLog("Window", "Foliary")) << "the later launch shows its own main window";
  later.Go();
  ASSERT_TRUE(later.Finish(15000)) << later.Output();
  EXPECT_EQ(later.ExitCode(), 0);

  EXPECT_TRUE(failed.Running()) << "the log is still open";
  failed.Go();
  ASSERT_TRUE(failed.Finish(15000)) << "nothing left open, so the program ends";
  EXPECT_EQ(failed.ExitCode(), 0);
  for (auto& w : failed.LogOf("Window")) EXPECT_EQ(w.at(1), "Foliary Message Log");
}

// The support folder lies in the home folder, wherever the desktop folder is: home
// itself (the desktop folder switched off) or a folder outside home.
TEST(StartUpProcess, TheSupportFolderIsInHomeWhereverTheDesktopIs) {
  for (std::string desktop : {"$HOME", "OUTSIDE/Desk"}) {
    SCOPED_TRACE(desktop);
    testing_support::TempHome base;
    fs::path home = base.Path() / "user", outside = base.Path() / "elsewhere";
    fs::create_directories(home / ".config");
    fs::create_directories(outside / "Desk");
    if (desktop != "$HOME") desktop = (outside / "Desk").string();
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << desktop << "\"\n";

    ProgramRun run(base);
    run.Env("HOME", home.string());
    run.Steps({"press btnAgree", run.WaitForGo(), "quit"});
    run.Start();
    EXPECT_TRUE(run.WaitForLog("Window", "Foliary")) << run.Output();
    run.Go();
    ASSERT_TRUE(run.Finish(15000)) << run.Output();
    EXPECT_EQ(run.ExitCode(), 0);
    fs::path support = home / "Library" / "Application Support" / "Marrowfell";
    EXPECT_TRUE(fs::exists(support / "QK2xUpdateCheck"));
    EXPECT_TRUE(fs::exists(support / "QK2xAgreed"));
    EXPECT_TRUE(run.LogOf("MsgBox").empty());
    EXPECT_FALSE(fs::exists(base.Path() / "Library")) << "nothing beside home";
    EXPECT_FALSE(fs::exists(outside / "Library"));
  }
}

// A stored preferences file that is no file (a FIFO nobody writes to) must not hold
// start-up up: the main window opens with its laid-out bounds.
TEST(StartUpProcess, APreferencesFifoDoesNotHoldStartUp) {
  testing_support::TempHome home;
  home.Agree();
  fs::create_directories(home.Path() / ".config");
  ASSERT_EQ(mkfifo((home.Path() / ".config" / "Foliary Prefs").c_str(), 0600), 0);
  ProgramRun run(home);
  run.Steps({run.WaitForGo(), "quit"});
  run.Start();
  EXPECT_TRUE(run.WaitForLog("Window", "Foliary")) << run.Output();
  run.Go();
  ASSERT_TRUE(run.Finish(15000)) << run.Output();
  EXPECT_EQ(run.ExitCode(), 0);
}
