// The menu bar's commands from every window of the program: real key presses and
// mouse clicks on the window in front.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "diagnostics/winDebug.h"
#include "merge/frmMain.h"
#include "platform/framework/Clipboard.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"
#include "shell/winAbout.h"
#include "tests/support/ProgramSupport.h"

using testing_support::AppHome;
using testing_support::HttpReply;
using testing_support::LoopbackServer;
using testing_support::ScopedEnv;
using testing_support::WaitUntil;

namespace {

class MenuReachTest : public ::testing::Test {
 protected:
  // The program as it runs: the start-up routine's application object, with the
  // main window shown.
  void SetUp() override {
    env.home.Agree();
    StartUp();
    App()->Event_Open();
    Globals::g_winMain->Show();
  }
  void TearDown() override {
    Window::ReleaseAllWindows();
    MenuBar1Release();
  }
  // Brings w to the front as a click on it would.
  void InFront(Window& w) {
    w.Host()->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w.Host(); }));
  }
  // A key press goes to the focused control of the window in front.
  void Press(Window& w, int key) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != w.Host()) target = w.Host();
    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::ControlModifier);
  }
  AppHome env;
};

}  // namespace

TEST_F(MenuReachTest, CtrlQWithTheAboutWindowInFrontQuits) {
  auto about = winAbout();
  InFront(*about);
  Press(*about, Qt::Key_Q);
  EXPECT_EQ(QuitRequestedCode(), 0);
}

TEST_F(MenuReachTest, CtrlUWithTheMessageLogInFrontChecksForAnUpdate) {
  LoopbackServer server(HttpReply("name=Foliary\nversion=1.0.0\n"));
  ScopedEnv host("FOLIARY_WEB_HOST", server.HostAndPort());
  App()->MajorVersion = 1;
  App()->MinorVersion = 0;
  App()->BugVersion = 0;
  auto log = winDebug();
  log->Append("a report");
  InFront(*log);
  Press(*log, Qt::Key_U);
  EXPECT_EQ(server.Connections(), 1);
  auto shown = env.seam.OfKind("MsgBox");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, "Your version of Foliary is up to date.\nPlease check again later.");
}

// The log shows the menu bar; its Edit > Copy goes to the log first (which leaves
// it unhandled), then copies the selection.
TEST_F(MenuReachTest, TheMessageLogsEditCopyCopiesItsSelection) {
  auto log = winDebug();
  log->Append("copy me");
  auto text = log->txtLog();
  text->SelStart(static_cast<int>(text->Text().size()) - 7);
  text->SelLength(4);
  InFront(*log);
  text->Widget()->setFocus();
  Clipboard().SetText("before");

  QMenuBar* bar = log->Host()->menuBar();
  ASSERT_TRUE(bar->isVisible());
  QAction* edit = nullptr;
  for (QAction* a : bar->actions())
    if (a->objectName() == "EditMenu") edit = a;
  ASSERT_TRUE(edit && edit->menu());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
  QMenu* menu = edit->menu();
  ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
  QAction* copy = nullptr;
  for (QAction* a : menu->actions())
    if (a->objectName() == "EditCopy") copy = a;
  ASSERT_TRUE(copy);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
  EXPECT_TRUE(WaitUntil([] { return Clipboard().Text() == "copy"; })) << Clipboard().Text();
}
