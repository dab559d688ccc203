/*
 * Unit tests of the shell's shared services: the registered file types and their lookup by display
 * name, the per-user support folder under the home's Library, pictures read from the bundle's
 * Resources folder and kept once loaded, and the one shared menu bar built from a fixed table of
 * items. Each picture test points the executable into a temporary bundle and clears the picture
 * caches before and after, so no cached picture passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <map>

#include "platform/framework/Window.h"
#include "shell/FileTypes.h"
#include "shell/MenuBar1.h"
#include "shell/Pictures.h"
#include "shell/modApplicationSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(FileTypes, TwoTypesWithTheirFourValues) {
  // Registration comes before any lookup; the accessor is then expected to hand back one shared
  // object on every call, which is why pointers are compared.
  FileTypes::_Initialize();
  auto w = FileTypes::WordDocument();
  EXPECT_EQ(w.get(), FileTypes::WordDocument().get());
  EXPECT_EQ(w->Name, "Word Document");
  EXPECT_EQ(w->Extensions, ".doc;.docx;.dot;.dotx");
  EXPECT_EQ(w->MacType, "W8BN");
  EXPECT_EQ(w->MacCreator, "MSWD");
  // Lookup goes by display name; this type lists no extensions at all, so the empty string is what
  // is expected.
  auto p = FileType::Find("Prefs File");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Extensions, "");
  EXPECT_EQ(p->MacType, "pref");
  EXPECT_EQ(p->MacCreator, "FLRY");
  EXPECT_EQ(FileType::Find("Word Document").get(), w.get());
}

TEST(SupportFolder, CreatedOnceUnderLibraryAndFoundAgain) {
  testing_support::TempHome home;
  // The fresh home has no Library yet, so the first call must create the whole path down to the
  // support folder.
  ASSERT_FALSE(fs::exists(home.Path() / "Library"));
  auto first = modApplicationSupport::UserApplicationSupport();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->AbsolutePath(), home.Support().string());
  EXPECT_TRUE(first->Directory());
  // A file left inside survives the second call, which shows the folder is found again rather than
  // recreated.
  std::ofstream(home.Support() / "keep") << "x";
  auto second = modApplicationSupport::UserApplicationSupport();
  EXPECT_EQ(second->AbsolutePath(), first->AbsolutePath());
  EXPECT_TRUE(fs::exists(home.Support() / "keep")) << "nothing is made again";
}

TEST(SupportFolder, NilWhenApplicationSupportCannotBeAFolder) {
  testing_support::TempHome home;
  fs::create_directories(home.Path() / "Library");
  // A plain file standing where the folder belongs makes creation impossible, and the call answers
  // with a nil reference.
  std::ofstream(home.Path() / "Library" / "Application Support") << "a file";
  EXPECT_TRUE(modApplicationSupport::UserApplicationSupport().IsNil());
}

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Caches are cleared before the executable is redirected, so no picture from an earlier bundle
    // can be served.
    ResetPictureCachesForTesting();
    bundle_ = home_.Path() / "Bundle";
    fs::create_directories(bundle_ / "bin");
    fs::create_directories(bundle_ / "Resources");
    // The test lays out Resources beside bin, where the lookup from the executable's location is
    // expected to find it.
    SetExecutableFileForTesting(bundle_ / "bin" / "foliary");
  }
  void TearDown() override {
    // An empty path undoes the redirection before the caches are cleared again.
    SetExecutableFileForTesting({});
    ResetPictureCachesForTesting();
  }
  void Put(const std::string& name, QColor color) {
    // A 4 by 4 image of one colour is enough, since the checks only read pixel (0, 0).
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(QString::fromStdString((bundle_ / "Resources" / name).string())));
  }
  testing_support::TempHome home_;
  fs::path bundle_;
};

TEST_F(PicturesTest, LoadedOnceAndKept) {
  Put("Open.png", Qt::red);
  auto first = Open();
  ASSERT_TRUE(first);
  // With the file gone, a matching pointer on the second call shows it came from the cache.
  fs::remove(bundle_ / "Resources" / "Open.png");
  EXPECT_EQ(Open().get(), first.get()) << "the file is not read again";
}

TEST_F(PicturesTest, MissingPictureIsNilAndTriedAgain) {
  // A miss is not cached: two misses in a row, then the file appears and the third call finds it.
  EXPECT_TRUE(checked().IsNil());
  EXPECT_TRUE(checked().IsNil());
  Put("checked.png", Qt::white);
  auto c = checked();
  ASSERT_TRUE(c);
  // This accessor flags its picture transparent, so white pixels come out with alpha 0 in the
  // composed image.
  EXPECT_EQ(c->Transparent(), 1);
  EXPECT_EQ(qAlpha(c->Composed().pixel(0, 0)), 0) << "white is drawn transparent";
  Put("Down.png", Qt::white);
  ASSERT_TRUE(Down());
  // The same white image under another accessor is not flagged, so transparency belongs to the
  // accessor, not to the colour.
  EXPECT_EQ(Down()->Transparent(), 0);
  EXPECT_TRUE(Up().IsNil()) << "each accessor has its own file";
}

TEST(MenuBar1, OneSharedBarWithTheTableOfItems) {
  // Releasing first makes sure the bar is built by this test and not left over from another.
  MenuBar1Release();
  auto bar = MenuBar1();
  EXPECT_EQ(MenuBar1().get(), bar.get());
  struct Row {
    const char *menu, *name, *text, *shortcut;
    bool autoEnable;
  } rows[] = {
      {"FileMenu", "FileQuit", "Quit", "Cmd+Cmd+Q", true},
      {"EditMenu", "EditUndo", "Undo", "Cmd+Z", true},
      {"EditMenu", "UntitledMenu1", "-", "", true},
      {"EditMenu", "EditCut", "Cut", "Cmd+X", true},
      {"EditMenu", "EditCopy", "Copy", "Cmd+C", true},
      {"EditMenu", "EditPaste", "Paste", "Cmd+V", true},
      {"EditMenu", "EditClear", "Clear", "", true},
      {"HelpMenu", "HelpCheckforupdate", "Check for &update...", "Cmd+U", true},
      {"HelpMenu", "UntitledMenu0", "-", "", false},
      {"HelpMenu", "AppleAboutFoliary", "&About Foliary...", "", true},
  };
  // Three top-level menus, checked by title with their mnemonic ampersands.
  ASSERT_EQ(bar->Count(), 3);
  EXPECT_EQ(bar->Item(0)->Text(), "&File");
  EXPECT_EQ(bar->Item(1)->Text(), "&Edit");
  EXPECT_EQ(bar->Item(2)->Text(), "&Help");
  std::map<std::string, int> index;
  for (const auto& r : rows) {
    auto menu = bar->Child(r.menu);
    ASSERT_TRUE(menu) << r.menu;
    // index counts the items seen per menu, so each row is matched to the next position of its
    // menu in table order; afterwards it holds each menu's item count.
    auto item = menu->Item(index[r.menu]++);
    EXPECT_EQ(item->Name(), r.name);
    EXPECT_EQ(item->Text(), r.text);
    EXPECT_EQ(item->KeyboardShortcut(), r.shortcut);
    EXPECT_EQ(item->AutoEnable(), r.autoEnable) << r.name;
  }
  // Every menu must hold exactly the rows listed for it and nothing more.
  for (auto& [menu, n] : index) EXPECT_EQ(bar->Child(menu)->Count(), n) << menu;
  EXPECT_TRUE(std::dynamic_pointer_cast<QuitMenuItem>(bar->Child("FileQuit").shared()));
  EXPECT_TRUE(std::dynamic_pointer_cast<AppleMenuItem>(bar->Child("AppleAboutFoliary").shared()));
  // Whatever the stored shortcut text, the Qt action ends up bound to Ctrl+Q.
  EXPECT_EQ(bar->Child("FileQuit")->Action()->shortcut().toString().toStdString(), "Ctrl+Q");
  MenuBar1Release();
}
