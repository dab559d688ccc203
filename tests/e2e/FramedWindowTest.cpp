// The real program on a virtual X display whose window manager frames each window
// (a 24-pixel title bar, a 4-pixel border) and tells it so only once it is shown:
// bounds kept from a larger or another screen bring the whole framed main window
// onto this one.
#include <gtest/gtest.h>

#include <QRect>
#include <filesystem>
#include <fstream>

#include "tests/e2e/ProgramRun.h"
#include "tests/support/FramingWindowManager.h"
#include "tests/support/VirtualDisplay.h"

namespace fs = std::filesystem;
using testing_support::WaitUntil;

TEST(FramedWindowProcess, TheWholeFramedMainWindowComesOntoTheScreen) {
  testing_support::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  testing_support::FramingWindowManager wm(display.Name(), {4, 24, 4, 4});
  ASSERT_TRUE(wm.Running());
  const QRect screen(0, 0, 1024, 768);
  struct Case {
    const char* name;
    std::string bounds;  // the preferences file: left, top, width, height
  } cases[] = {
      {"larger than the screen", std::string("\x00\x0A\x00\x14\x7F\xFF\x7F\xFF", 8)},    // 10, 20, 32767 x 32767
      {"the screen's size", std::string("\x00\x00\x00\x00\x04\x00\x03\x00", 8)},          // 0, 0, 1024 x 768
      {"far right and below", std::string("\x13\x88\x0F\xA0\x01\xF4\x01\x90", 8)},       // 5000, 4000, 500 x 400
      {"at the bottom right corner", std::string("\x02\x0C\x01\x70\x01\xF4\x01\x90", 8)},  // 524, 368, 500 x 400
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempHome home;
    home.Agree();
    fs::create_directories(home.Path() / ".config");
    std::ofstream(home.Path() / ".config" / "Foliary Prefs", std::ios::binary) << c.bounds;
    ProgramRun run(home);
    run.Env("QT_QPA_PLATFORM", "xcb");
    run.Env("DISPLAY", display.Name());
    run.Steps({run.WaitForGo(), "quit"});
    run.Start();
    ASSERT_TRUE(run.WaitForLog("Window", "Foliary")) << run.Output();
    EXPECT_TRUE(WaitUntil([&] { return screen.contains(wm.FrameOf("Foliary")); }))
        << "frame at " << wm.FrameOf("Foliary").x() << ", " << wm.FrameOf("Foliary").y() << ", "
        << wm.FrameOf("Foliary").width() << " x " << wm.FrameOf("Foliary").height();
    testing_support::ProcessEventsFor(300);
    EXPECT_TRUE(screen.contains(wm.FrameOf("Foliary"))) << "and it stays there";
    run.Go();
    ASSERT_TRUE(run.Finish(15000)) << run.Output();
    EXPECT_EQ(run.ExitCode(), 0);
  }
}
