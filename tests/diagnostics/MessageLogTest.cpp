/*
 * Tests the shared message-log window that winDebug() returns. They cover the timestamped form of
 * appended entries, that entries always land at the end whatever the caret does, that the Copy
 * button follows the selection, that closing discards the window, and how an EditCopy menu command
 * is routed. TearDown releases every window, so no log opened by one test is still open, and
 * shared, in the next.
 */
#include <gtest/gtest.h>

#include <regex>

#include "diagnostics/winDebug.h"
#include "platform/framework/Clipboard.h"
#include "platform/framework/Menu.h"
#include "tests/support/TestSupport.h"

namespace {
class MessageLogTest : public ::testing::Test {
 protected:
  void TearDown() override { Window::ReleaseAllWindows(); }
};
}  // namespace

TEST_F(MessageLogTest, EntriesAreStampedAndSeparatedByOneBlankLine) {
  auto log = winDebug();
  EXPECT_EQ(log->Title(), "Foliary Message Log");
  EXPECT_TRUE(log->Visible());
  log->Append("first");
  log->Append("second");
  // Each entry reads "YYYY-MM-DD HH:MM:SS: text". regex_match must match the whole text, so this
  // also demands exactly one blank line between entries and nothing after the last one.
  std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: first\n\n\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: second)");
  EXPECT_TRUE(std::regex_match(log->txtLog()->Text(), form)) << log->txtLog()->Text();
  EXPECT_EQ(winDebug().get(), log.get()) << "one shared window while it is open";
}

TEST_F(MessageLogTest, EntriesGoToTheEndWhateverTheUserDid) {
  auto log = winDebug();
  log->Append("first");
  // The user types at the start and leaves the caret inside that text; Append must still add after
  // the last entry, so the typed text stays first.
  log->txtLog()->SelStart(0);
  log->txtLog()->SelText("typed ");
  log->txtLog()->SelStart(2);
  log->Append("second");
  std::string text = log->txtLog()->Text();
  EXPECT_EQ(text.rfind("typed ", 0), 0u);
  EXPECT_NE(text.find("first\n\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), ": second");

  // With the text emptied, the next entry gets no separator, so the text holds no newline at all.
  log->txtLog()->Text("");  // the user deleted everything
  log->Append("third");
  EXPECT_EQ(log->txtLog()->Text().find('\n'), std::string::npos);
}

TEST_F(MessageLogTest, CopyFollowsTheSelectionAndCopiesOnlyIt) {
  auto log = winDebug();
  EXPECT_FALSE(log->btnCopy()->Enabled());
  log->Append("copy me");
  auto t = log->txtLog();
  std::string text = t->Text();
  // The text ends in "copy me": size minus 7 puts the caret on its "c", and a length of 4 selects
  // "copy".
  t->SelStart(static_cast<int>(text.size()) - 7);
  t->SelLength(4);
  EXPECT_TRUE(log->btnCopy()->Enabled());
  log->btnCopy()->Push();
  EXPECT_EQ(Clipboard().Text(), "copy");
  t->SelLength(0);
  EXPECT_FALSE(log->btnCopy()->Enabled());
}

TEST_F(MessageLogTest, ClosingDiscardsTheLogAndTheNextReportOpensAnEmptyOne) {
  auto log = winDebug();
  log->Append("old");
  log->btnClose()->Push();
  EXPECT_FALSE(log->IsOpen());
  EXPECT_FALSE(Window::FindOpen<class winDebug>());
  auto again = winDebug();
  again->Append("new");
  EXPECT_EQ(again->txtLog()->Text().find("old"), std::string::npos);
  EXPECT_NE(again.get(), log.get());
}

TEST_F(MessageLogTest, EditCopyReachesTheLogWhichLeavesItUnhandled) {
  auto log = winDebug();
  bool found = false;
  // HandleMenu returns false (not handled) and still sets found to true.
  EXPECT_FALSE(log->HandleMenu("EditCopy", &found));
  EXPECT_TRUE(found);
}
