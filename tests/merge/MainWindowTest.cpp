// The main window: what it shows when it opens, how its controls follow a resize,
// the preferences file with its bounds, and the About command.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <filesystem>
#include <fstream>

#include "shell/App.h"
#include "shell/MenuBar1.h"
#include "shell/winAbout.h"
#include "tests/merge/MainWindowFixture.h"

namespace fs = std::filesystem;
using testing_support::ProcessEventsFor;
using testing_support::ReadFile;

TEST_F(MainWindowTest, OpensHiddenWithHeadingCountStatusAndNoProgressBar) {
  // The window is created hidden, and iOrder at -1 makes the first heading click sort ascending.
  EXPECT_FALSE(win->Visible());
  EXPECT_EQ(win->Title(), "Foliary");
  EXPECT_EQ(win->Width(), 475);
  EXPECT_EQ(win->Height(), 371);
  EXPECT_EQ(win->lst()->Heading(0), "Document List");
  EXPECT_EQ(win->lblDocInfo()->Text(), "0 documents to be merged.");
  EXPECT_EQ(win->lblStatus()->Text(), "Idle.");
  EXPECT_EQ(win->grp()->Caption(), "Status");
  EXPECT_EQ(win->lbl()->Text(),
            "You may drag documents up or down to change the merge order or drag & drop new documents into the "
            "list. Press the <del> key to remove documents.");
  EXPECT_FALSE(win->pBar()->Visible());
  EXPECT_EQ(win->iOrder, -1);
  EXPECT_EQ(win->oldRow, -1);
  EXPECT_FALSE(win->m_bAddPageBreak);
  EXPECT_FALSE(win->m_bLandscapeMode);
  EXPECT_TRUE(App()->AutoQuit());
  // The File menu stays hidden for the rest of the run, on the shared menu bar.
  EXPECT_FALSE(MenuBar1()->Child("FileMenu")->Visible());
  EXPECT_TRUE(win->EditMenu()->Visible());
  EXPECT_TRUE(win->FileQuit());
  EXPECT_TRUE(win->AppleAboutFoliary());
}

TEST_F(MainWindowTest, ControlsFollowTheirLocksAndTheWindowKeepsItsLeastSize) {
  win->Show();
  ProcessEventsFor(50);
  QWidget* content = win->Content();
  // Once shown, the content has the design size.
  ASSERT_EQ(content->size(), QSize(475, 371));

  // The chrome is the host's size minus the content, added so the content itself becomes 575 x
  // 431, that is 100 wider and 60 taller.
  QSize chrome = win->Host()->size() - content->size();
  win->Host()->resize(QSize(575, 431) + chrome);
  ProcessEventsFor(50);
  ASSERT_EQ(content->size(), QSize(575, 431));
  // Each expected rectangle is the design one moved or grown by those 100 and 60; the list keeps
  // 20-pixel margins, as 20 + 535 + 20 = 575.
  EXPECT_EQ(win->lst()->Widget()->geometry(), QRect(20, 78, 535, 211));       // grows both ways
  EXPECT_EQ(win->lbl()->Widget()->geometry(), QRect(20, 9, 535, 57));         // stays on top, widens
  EXPECT_EQ(win->lblDocInfo()->Widget()->geometry(), QRect(20, 301, 535, 20));  // follows the bottom
  EXPECT_EQ(win->pBar()->Widget()->geometry(), QRect(20, 341, 535, 12));
  EXPECT_EQ(win->grp()->Widget()->geometry(), QRect(20, 365, 535, 46));
  EXPECT_EQ(win->lblStatus()->Widget()->geometry(), QRect(30, 384, 516, 20));

  // Shrinking below the least size still leaves the content at least 475 x 371.
  win->Host()->resize(200, 150);
  ProcessEventsFor(50);
  EXPECT_GE(content->width(), 475);
  EXPECT_GE(content->height(), 371);
}

TEST_F(MainWindowTest, ClosingWritesEightBigEndianBytesThatTheNextWindowRestores) {
  App()->AutoQuit(false);
  win->Left(-300);
  win->Top(40);
  win->Width(600);
  win->Height(420);
  win->Close();

  // The preferences file lives in .config below the private home.
  fs::path prefs = home.Path() / ".config" / "Foliary Prefs";
  // Left, top, width and height, each stored as a signed 16-bit big-endian value, so the negative
  // left is kept in two's complement.
  EXPECT_EQ(ReadFile(prefs), std::string("\xFE\xD4\x00\x28\x02\x58\x01\xA4", 8));

  auto next = Window::Create<TestMain>();
  EXPECT_EQ(next->Left(), -300);
  EXPECT_EQ(next->Top(), 40);
  EXPECT_EQ(next->Width(), 600);
  EXPECT_EQ(next->Height(), 420);
  // The controls follow the restored size by their locks.
  next->Show();
  ProcessEventsFor(50);
  // The restored height of 420 is 49 above the least 371, so the list grows from 151 to 200 and
  // the count label moves from 241 to 290; width 600 gives 600 - 40 = 560.
  EXPECT_EQ(next->lst()->Widget()->geometry(), QRect(20, 78, 560, 200));
  EXPECT_EQ(next->lblDocInfo()->Widget()->geometry(), QRect(20, 290, 560, 20));
}

TEST_F(MainWindowTest, OnlyTheFirstEightBytesAreReadAndTheFileIsRewrittenAtEightBytes) {
  App()->AutoQuit(false);
  win->Close();
  fs::path prefs = home.Path() / ".config" / "Foliary Prefs";
  // Twelve bytes, four more than the eight that are read.
  std::ofstream(prefs, std::ios::binary | std::ios::trunc)
      << std::string("\x00\x0A\x00\x14\x01\xF4\x01\x90\x7F\x7F\x7F\x7F", 12);

  auto next = Window::Create<TestMain>();
  EXPECT_EQ(next->Left(), 10);
  EXPECT_EQ(next->Top(), 20);
  EXPECT_EQ(next->Width(), 500);
  EXPECT_EQ(next->Height(), 400);
  App()->AutoQuit(false);
  next->Close();
  // Closing rewrites the file at exactly eight bytes.
  EXPECT_EQ(ReadFile(prefs), std::string("\x00\x0A\x00\x14\x01\xF4\x01\x90", 8));
}

// Bounds from a screen that is gone, or from a damaged file: the window opens on the
// screen, no larger than it, and the bounds written back are those.
TEST_F(MainWindowTest, StoredBoundsOffTheScreenOrLargerThanItAreBroughtOntoIt) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"far right and below", std::string("\x13\x88\x0F\xA0\x01\xF4\x01\x90", 8)},  // 5000, 4000, 500 x 400
      {"far left and above", std::string("\xEC\x78\xF0\x60\x01\xF4\x01\x90", 8)},   // -5000, -4000
      {"huge", std::string("\x00\x0A\x00\x14\x7F\xFF\x7F\xFF", 8)},                 // 10, 20, 32767 x 32767
  };
  // The primary screen's available area; frameGeometry below includes the window frame, so the
  // whole frame must fit inside it.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  fs::path prefs = home.Path() / ".config" / "Foliary Prefs";
  App()->AutoQuit(false);
  win->Close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the file before a new window reads it.
    std::ofstream(prefs, std::ios::binary | std::ios::trunc) << c.bytes;
    auto next = Window::Create<TestMain>();
    next->Show();
    ProcessEventsFor(50);
    EXPECT_TRUE(screen.contains(next->Host()->frameGeometry())) << "on the screen, frame and all";
    EXPECT_GE(next->Width(), 475);
    EXPECT_GE(next->Height(), 371);
    App()->AutoQuit(false);
    next->Close();
    std::string saved = ReadFile(prefs);
    ASSERT_EQ(saved.size(), 8u);
    // Rebuilds value i from bytes 2i and 2i+1, high byte first; the int16_t cast turns values
    // above 0x7FFF negative, so bytes 0xFF 0x00 give -256.
    auto value = [&](int i) { return static_cast<int16_t>((uint8_t(saved[2 * i]) << 8) | uint8_t(saved[2 * i + 1])); };
    EXPECT_TRUE(screen.contains(QRect(value(0), value(1), value(2), value(3)))) << "written back as shown";
  }
  // Bounds on the screen stay as they were.
  std::ofstream(prefs, std::ios::binary | std::ios::trunc) << std::string("\x00\x28\x00\x32\x01\xF4\x01\x90", 8);
  auto next = Window::Create<TestMain>();
  next->Show();
  ProcessEventsFor(50);
  // Bounds that fit on the screen are restored without change.
  EXPECT_EQ(next->Left(), 40);
  EXPECT_EQ(next->Top(), 50);
  EXPECT_EQ(next->Width(), 500);
  EXPECT_EQ(next->Height(), 400);
}

TEST_F(MainWindowTest, AboutCommandShowsTheAboutWindow) {
  bool found = false;
  // HandleMenu returns true for the About item and sets found.
  EXPECT_TRUE(win->HandleMenu("AppleAboutFoliary", &found));
  EXPECT_TRUE(found);
  EXPECT_TRUE(Window::FindOpen<class winAbout>());
  // Opening the About window makes no report.
  EXPECT_EQ(ReportLog(), "");
}
