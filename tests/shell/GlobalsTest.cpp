/*
 * Checks the shared state in Globals and its two dialog helpers. A death test re-runs the program
 * in a child process to see the globals exactly as module initialisation leaves them. The other
 * tests register a new App, drive MessageBox and QuestionBox through a recording dialog seam, and
 * read back the buttons, defaults and icon each requested. TearDown releases windows, unregisters
 * the application and resets the globals so that no state reaches the next test.
 */
#include <gtest/gtest.h>

#include "diagnostics/winDebug.h"
#include "shell/App.h"
#include "shell/Globals.h"
#include "tests/support/ProgramSupport.h"

namespace {
class GlobalsTest : public ::testing::Test {
 protected:
  // Each test gets its own registered App, so the helpers have an application object to work with.
  void SetUp() override { Application::Register(std::make_shared<class App>()); }
  void TearDown() override {
    Window::ReleaseAllWindows();
    Application::UnregisterForTesting();
    testing_support::ResetGlobals();
  }
  testing_support::TempHome home_;
};
}  // namespace

// Looked at in a new process (the test program started again), before anything
// but module initialisation has touched the globals.
TEST(GlobalsAtStart, ANewRunStartsWithAnEmptyListAndTheDefaults) {
  // The threadsafe style re-executes the test binary for the child, so no state set up by earlier
  // tests carries over. The child exits with 0 only if every value is at its start state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool fresh = Globals::aFolderItems.Ubound() == 0 && Globals::aFolderItems(0).IsNil() &&
                     Globals::g_bAutoCheckForUpdates && !Globals::m_bQuitting && !Globals::g_TmrQuit &&
                     !Globals::g_winMain;
        std::exit(fresh ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GlobalsTest, MessageBoxShowsOneOkButtonWithNoTitle) {
  testing_support::SeamRecorder seam;
  Globals::MessageBox("Agreement", "You will need to move the program.");
  ASSERT_EQ(seam.Records().size(), 1u);
  const auto& r = seam.Records()[0];
  EXPECT_EQ(r.kind, "MessageDialog");
  EXPECT_EQ(r.title, "");
  EXPECT_EQ(r.message, "Agreement");
  EXPECT_EQ(r.explanation, "You will need to move the program.");
  EXPECT_EQ(r.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(r.defaultButton, "OK");
  EXPECT_EQ(r.icon, 0);
}

// Escape answers with the cancel button, No, so it returns 1 just like pressing No.
TEST_F(GlobalsTest, QuestionBoxAnswers) {
  struct Case {
    std::string press;
    int result;
  } cases[] = {{"Yes", 0}, {"No", 1}, {"", 1}};  // "" is Escape
  for (const auto& c : cases) {
    testing_support::SeamRecorder seam;
    seam.Answer(c.press);
    EXPECT_EQ(Globals::QuestionBox("Remove selected items", "Are you sure?"), c.result) << c.press;
    const auto& r = seam.Records().at(0);
    EXPECT_EQ(r.buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(r.defaultButton, "Yes");
    EXPECT_EQ(r.cancelButton, "No");
    EXPECT_EQ(r.icon, 3);
  }
}

// When the dialog itself throws, QuestionBox catches the exception, reports it in the debug
// window, and answers 0, the value that Yes returns.
TEST_F(GlobalsTest, AQuestionThatFailsCountsAsYesAndIsReported) {
  testing_support::SeamRecorder seam;
  seam.onDialog = [](const DialogRecord&) { throw NilObjectException(); };
  EXPECT_EQ(Globals::QuestionBox("Remove all items", "Are you sure?"), 0);
  auto log = Window::FindOpen<class winDebug>();
  ASSERT_TRUE(log);
  EXPECT_NE(log->txtLog()->Text().find("A NilObjectException was raised in Globals.Methods.QuestionBox"),
            std::string::npos);
}
