// The real program on a virtual X display (Xvfb, with no window manager to keep
// anything in order): the message log floats above the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/ProgramRun.h"
#include "tests/support/VirtualDisplay.h"

namespace fs = std::filesystem;
using testing_support::VirtualDisplay;
using testing_support::WaitUntil;

// A report raised during start-up opens the log; the main window shown a second
// later must not cover it.
TEST(FloatingLogProcess, TheMessageLogStaysAboveTheMainWindowShownAfterIt) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  testing_support::TempHome home;
  home.Agree();
  // A card with a birthday and no name at all: start-up reports it after the
  // main window exists, before it is shown.
  fs::path card = home.Path() / "me.vcf";
  std::ofstream(card) << "BEGIN:VCARD\r\nVERSION:3.0\r\nBDAY:1980-06-15\r\nEND:VCARD\r\n";

  ProgramRun run(home);
  run.Env("QT_QPA_PLATFORM", "xcb");
  run.Env("DISPLAY", display.Name());
  run.Env("FOLIARY_VCARD", card.string());
  run.Steps({run.WaitForGo(), "quit"});
  run.Start();
  ASSERT_TRUE(run.WaitForLog("Window", "Foliary Message Log")) << run.Output();
  ASSERT_TRUE(run.WaitForLog("Window", "Foliary")) << run.Output();

  const std::vector<std::string> logOnTop = {"Foliary Message Log", "Foliary"};
  EXPECT_TRUE(WaitUntil([&] { return display.StackedTitles() == logOnTop; }, 20000))
      << ::testing::PrintToString(display.StackedTitles());
  testing_support::ProcessEventsFor(500);
  EXPECT_EQ(display.StackedTitles(), logOnTop) << "and it stays there";
  run.Go();
  ASSERT_TRUE(run.Finish(15000)) << run.Output();
  EXPECT_EQ(run.ExitCode(), 0);
}
