/*
 * Tests menu dispatch with a fresh Application registered for each test. The handlers for an
 * item's name are tried in the front window, then in the application. A handler returning false
 * passes the item on, and one returning true stops it. A Quit item that no handler takes is still
 * handled, with a quit code of 0. Choosing a submenu entry hands that entry to its parent's
 * SubmenuAction.
 */
#include <gtest/gtest.h>

#include "platform/framework/Application.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Window.h"
#include "tests/support/TestSupport.h"

namespace {

struct Bare : Window {
  void Layout() override {
    Title("bare");
    Width(200);
    Height(100);
  }
};

class MenuDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Register(app_); }
  void TearDown() override {
    Window::ReleaseAllWindows();
    Application::UnregisterForTesting();
  }
  std::shared_ptr<Application> app_ = std::make_shared<Application>();
};

}  // namespace

TEST_F(MenuDispatchTest, FrontWindowFirstThenTheApplicationThenTheDefault) {
  auto back = Window::Create<Bare>();
  auto front = Window::Create<Bare>();
  // The window created last is in front.
  EXPECT_EQ(Window::FrontWindow().get(), front.get()) << "the window raised last";

  std::vector<std::string> calls;
  front->AddMenuHandler("HelpCheckforupdate", [&] { calls.push_back("front"); return false; });
  back->AddMenuHandler("HelpCheckforupdate", [&] { calls.push_back("back"); return true; });
  app_->AddMenuHandler("HelpCheckforupdate", [&] { calls.push_back("app"); return true; });
  MenuItem item("Check for &update...");
  item.Name("HelpCheckforupdate");
  EXPECT_TRUE(DispatchMenuItem(item));
  // The back window's handler never runs: once the front window declines, dispatch goes to the
  // application, not to other windows.
  EXPECT_EQ(calls, (std::vector<std::string>{"front", "app"}));

  QuitMenuItem quit("Quit");
  quit.Name("FileQuit");
  EXPECT_TRUE(DispatchMenuItem(quit));
  EXPECT_EQ(QuitRequestedCode(), 0);
}

TEST_F(MenuDispatchTest, SubmenuActionTakesTheChosenEntry) {
  auto root = New<MenuItem>();
  auto entry = New<MenuItem>("Landscape Mode");
  root->Append(entry);
  Ref<MenuItem> chosen;
  // The handler receives the chosen entry itself, compared below by pointer.
  root->SubmenuAction = [&](const Ref<MenuItem>& e) { chosen = e; };
  entry->Choose();
  EXPECT_EQ(chosen.get(), entry.get());
}
