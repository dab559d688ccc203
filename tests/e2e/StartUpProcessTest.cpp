#include <gtest/gtest.h>

#include "tests/e2e/ProgramRun.h"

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
  EXPECT_LT(run.ElapsedMs(), 6000);
  EXPECT_TRUE(run.LogOf("Window").empty()) << "no main window";
}

TEST(StartUpProcess, ASecondLaunchHandsItsDocumentsToTheRunningOne) {
  testing_support::TempHome home;
  home.Agree();
  ProgramRun first(home);
  first.Steps({"wait 4000", "quit"});
  first.Start();
  testing_support::ProcessEventsFor(1500);

  ProgramRun second(home);
  second.Start({(home.Path() / "a.docx").string()});
  ASSERT_TRUE(second.Finish(5000));
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_LT(second.ElapsedMs(), 3000) << "handed over, not started";
  EXPECT_TRUE(second.LogOf("Window").empty());

  ASSERT_TRUE(first.Finish(15000)) << first.Output();
  EXPECT_EQ(first.ExitCode(), 0);
  EXPECT_FALSE(first.LogOf("Window").empty());
}
