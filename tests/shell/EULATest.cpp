// The licence-agreement window: its text, its buttons and the marker they leave.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "diagnostics/winDebug.h"
#include "platform/framework/Window.h"
#include "shell/Globals.h"
#include "shell/frmEULA.h"
#include "tests/support/ProgramSupport.h"

namespace fs = std::filesystem;
using testing_support::AppHome;
using testing_support::ReadFile;

namespace {

// Runs action on the agreement window once it is shown; records whether it was.
// A window that the action leaves open is closed after a while, so that a fault
// fails the test instead of hanging it in the modal loop.
class EULADriver {
 public:
  // Every 10 ms the timer looks for a visible agreement window. It stops before running the
  // action, so the action runs once even if it spins the event loop. The three-second watchdog
  // starts only after the action.
  explicit EULADriver(std::function<void(class frmEULA&)> action) : action_(std::move(action)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto w = Window::FindOpen<class frmEULA>();
      if (!w || !w->Visible()) return;
      timer_.stop();
      shown = true;
      action_(*w);
      watchdog_.start();
    });
    timer_.start();
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(3000);
    QObject::connect(&watchdog_, &QTimer::timeout, [] {
      if (auto w = Window::FindOpen<class frmEULA>()) {
        ADD_FAILURE() << "the agreement window stayed open";
        w->Host()->close();
      }
    });
  }
  bool shown = false;

 private:
  std::function<void(class frmEULA&)> action_;
  QTimer timer_, watchdog_;
};

class EULATest : public ::testing::Test {
 protected:
  // The marker is the file QK2xAgreed in the home's support folder.
  fs::path Marker() const { return env.home.Support() / "QK2xAgreed"; }
  AppHome env;
};

}  // namespace

// 2350 bytes but 2317 UTF-16 units leaves 33 extra bytes. Since every character is ASCII or
// U+00A0, which is two bytes in UTF-8, the text holds exactly 33 no-break spaces. It has 34 CRs
// and ends with one.
TEST(EULAText, HasTheFixedForm) {
  std::string text = frmEULA::kAgreementText;
  EXPECT_EQ(text.size(), 2350u);
  std::u16string chars = ConvertToUTF16(text);
  EXPECT_EQ(chars.size(), 2317u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 34);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.back(), '\r');
  for (char16_t c : chars) EXPECT_TRUE(c < 0x80 || c == 0xA0) << "character " << int(c);
  EXPECT_NE(text.find("Marrowfell"), std::string::npos);
}

// Disagree is the default button, so Return declines. The geometry checks after resizing to
// 900×700 show that the controls keep their original places.
TEST_F(EULATest, WindowIsBuiltHiddenWithItsLayout) {
  auto w = frmEULA();
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(w->Title(), "End User License Agreement");
  EXPECT_EQ(w->Width(), 588);
  EXPECT_EQ(w->Height(), 347);
  EXPECT_EQ(frmEULA().get(), w.get()) << "one shared instance";

  EXPECT_TRUE(w->btnDisagree()->Default());
  EXPECT_FALSE(w->btnAgree()->Default());
  EXPECT_EQ(w->btnDisagree()->Caption(), "Disagree");
  EXPECT_EQ(w->btnAgree()->Caption(), "Agree");
  EXPECT_TRUE(w->txtEULA()->ReadOnly());

  // Shown in the platform's line endings, no-break spaces kept.
  EXPECT_EQ(w->txtEULA()->Text(), ReplaceLineEndings(frmEULA::kAgreementText, EndOfLine()));

  // No control follows the window's edges.
  w->Host()->resize(900, 700);
  // Events are processed so that the resize and any layout it triggers take effect before the
  // geometry is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(w->btnAgree()->Widget()->geometry(), QRect(318, 307, 75, 20));
  EXPECT_EQ(w->txtEULA()->Widget()->geometry(), QRect(20, 14, 548, 273));
}

// The inner block destroys the first driver before the second start, so its timers cannot act on
// it.
TEST_F(EULATest, AgreeWritesTheMarkerAndTheNextStartShowsNoWindow) {
  {
    EULADriver driver([](class frmEULA& w) { w.btnAgree()->Push(); });
    env.Start();
    EXPECT_TRUE(driver.shown);
  }
  EXPECT_FALSE(Globals::m_bQuitting);
  EXPECT_TRUE(Globals::g_winMain) << "start-up went on";
  EXPECT_EQ(ReadFile(Marker()), "agreed" + EndOfLine());
  EXPECT_TRUE(env.seam.Records().empty());

  // Windows and globals are reset to look like a new run, so only the marker on disk carries the
  // agreement over.
  Window::ReleaseAllWindows();
  testing_support::ResetGlobals();
  EULADriver second([](class frmEULA& w) { w.Close(); });
  env.Start();
  // The second driver never finds a window, which shows that the marker suppresses it.
  EXPECT_FALSE(second.shown);
  EXPECT_TRUE(Globals::g_winMain);
}

TEST_F(EULATest, AgreeReplacesAMarkerThatIsThere) {
  fs::create_directories(env.home.Support());
  std::ofstream(Marker()) << "something else";
  auto w = frmEULA();
  w->btnAgree()->Push();
  EXPECT_EQ(ReadFile(Marker()), "agreed" + EndOfLine());
}

// Disagree closes the window and leaves no main window and no marker. It creates the quit timer
// instead of quitting at once.
TEST_F(EULATest, DisagreeSetsTheQuittingFlagAndTheProgramQuitsASecondLater) {
  EULADriver driver([](class frmEULA& w) { w.btnDisagree()->Push(); });
  env.Start();
  ASSERT_TRUE(driver.shown);
  EXPECT_TRUE(Globals::m_bQuitting);
  EXPECT_FALSE(Window::FindOpen<class frmEULA>());
  EXPECT_FALSE(Globals::g_winMain);
  EXPECT_FALSE(fs::exists(Marker()));
  ASSERT_TRUE(Globals::g_TmrQuit);

  testing_support::ProcessEventsFor(500);
  // After 500 ms the application is still running; up to 20 seconds are then allowed for it to
  // quit.
  EXPECT_TRUE(env.app->RefreshTimer()) << "not quit yet";
  EXPECT_TRUE(testing_support::WaitUntil([&] { return !env.app->RefreshTimer(); }, 20000)) << "quit";
}

// The key reaches the text field only once the window is active. Return then presses the default
// button, Disagree.
TEST_F(EULATest, ReturnPressesDisagree) {
  EULADriver driver([](class frmEULA& w) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.Host()));
    QTest::keyClick(w.txtEULA()->Widget(), Qt::Key_Return);
  });
  env.Start();
  ASSERT_TRUE(driver.shown);
  EXPECT_TRUE(Globals::m_bQuitting);
  EXPECT_FALSE(Window::FindOpen<class frmEULA>());
}

// Closing by the close box is neither an agreement nor a refusal, so start-up goes on and the
// window will return next time.
TEST_F(EULATest, TheCloseBoxLetsStartUpGoOnWithoutAMarker) {
  EULADriver driver([](class frmEULA& w) { w.Host()->close(); });
  env.Start();
  ASSERT_TRUE(driver.shown);
  EXPECT_FALSE(Globals::m_bQuitting);
  EXPECT_FALSE(Globals::g_TmrQuit);
  EXPECT_TRUE(Globals::g_winMain);
  EXPECT_FALSE(fs::exists(Marker()));
}

// Agree when the marker cannot be written: the window closes, the message says
// why it will come back, and nothing is reported.
TEST_F(EULATest, AMarkerThatCannotBeWrittenGivesTheAgreementMessage) {
  // The first case is skipped when running as root, since root can write to a read-only folder.
  // Each case expects exactly one message dialog, a closed window and no report.
  struct Case {
    const char* name;
    std::function<bool(const fs::path& support)> block;  // false: the case cannot run here
  };
  const Case cases[] = {
      {"read-only support folder",
       [](const fs::path& support) {
         if (geteuid() == 0) return false;  // root writes anyway
         fs::permissions(support, fs::perms::owner_read | fs::perms::owner_exec);
         return true;
       }},
      {"a folder in the marker's place",
       [](const fs::path& support) {
         fs::create_directories(support / "QK2xAgreed" / "keep");
         return true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(env.home.Support());
    if (!c.block(env.home.Support())) continue;
    env.seam.Clear();

    auto w = frmEULA();
    w->Show();
    w->btnAgree()->Push();
    auto messages = env.seam.OfKind("MessageDialog");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Agreement");
    EXPECT_EQ(messages[0].explanation,
              "You will need to move the program to a writable drive before this window will stop appearing.");
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(Window::FindOpen<class winDebug>()) << "not reported";
    EXPECT_FALSE(Globals::m_bQuitting);
    EXPECT_FALSE(fs::is_regular_file(env.home.Support() / "QK2xAgreed"));

    // Write permission is restored before the folder is removed, so the next case starts from a
    // fresh, writable support folder.
    fs::permissions(env.home.Support(), fs::perms::owner_all);
    fs::remove_all(env.home.Support());
  }
}
