// The toolbar: its items, the lookup by name, the click dispatch and the Settings
// menu with the two merge options.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "merge/ToolbarExtensions.h"
#include "shell/Pictures.h"
#include "tests/merge/MainWindowFixture.h"

using testing_support::ProcessEventsFor;

// The three items with style 1 and no picture are the ones clicked as separators further down.
// tbSettings is the only one with style 3, and it carries the options menu. Merge, Remove, Remove
// All and both sorts start disabled.
TEST(Toolbar1Test, BuildsItsTenItemsInOrder) {
  struct Expected {
    const char* name;
    int style;
    bool enabled;
    const char* caption;
    const char* helpTag;
    const char* picture;  // in the bundle's Resources folder
  };
  const Expected expected[] = {
      {"tbAdd", 0, true, "Add Doc", "Add a document to the list", "Open.png"},
      {"tbMerge", 0, false, "Merge Docs", "Merge the docs together", "Save.png"},
      {"ToolItem3", 1, true, "Untitled", "", nullptr},
      {"tbRemove", 0, false, "Remove", "Remove selected docs from the list.", "Delete.png"},
      {"tbRemoveAll", 0, false, "Remove All", "Remove all files from the list", "DeleteAll.png"},
      {"ToolItem5", 1, true, "Untitled", "", nullptr},
      {"tbSort", 0, false, "Sort", "Sort list alphabetically", "Down.png"},
      {"tbReverseSort", 0, false, "Reverse Sort", "Sort list reverse alphabetically", "Up.png"},
      {"ToolItem1", 1, true, "Untitled", "", nullptr},
      {"tbSettings", 3, true, "Settings", "Choose merge settings", "Settings.png"},
  };
  // The toolbar is built on its own here, with no main window around it.
  auto bar = New<Toolbar1>();
  ASSERT_EQ(bar->Count(), 10);
  for (int i = 0; i < 10; ++i) {
    auto item = Cast<ToolButton>(bar->Item(i));
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(item->Name(), expected[i].name);
    EXPECT_EQ(item->Style(), expected[i].style);
    EXPECT_EQ(item->Enabled(), expected[i].enabled);
    EXPECT_EQ(item->Caption(), expected[i].caption);
    EXPECT_EQ(item->HelpTag(), expected[i].helpTag);
    // A null picture means the button must have no icon at all.
    if (!expected[i].picture) {
      EXPECT_EQ(item->Icon(), nullptr);
      continue;
    }
    // The picture of that file, and the button shows it.
    QImage file(QString::fromStdString((std::filesystem::path(FOLIARY_SOURCE_DIR) / "Resources" / expected[i].picture).string()));
    ASSERT_FALSE(file.isNull());
    // Both sides are converted to ARGB32 so that the comparison does not depend on the format the
    // loader picked.
    file = file.convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(item->Icon()) << "the picture is in the bundle";
    EXPECT_EQ(item->Icon()->Image().convertToFormat(QImage::Format_ARGB32), file);
    // The action's icon is rendered at the file's size and compared in premultiplied form, in
    // which fully transparent pixels all compare equal whatever colour they carry.
    EXPECT_EQ(item->Action()->icon().pixmap(file.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

// An unknown name yields null and writes nothing to the report log, but a null toolbar yields null
// and logs a report naming ToolbarExtensions.Methods.Item.
TEST_F(MainWindowTest, ItemLookupFindsByNameAndYieldsNilQuietly) {
  auto bar = win->Toolbar11();
  EXPECT_EQ(ToolbarExtensions::Item(bar, "ToolItem3"), bar->ToolItem3);
  EXPECT_EQ(ToolbarExtensions::Item(bar, "tbSettings"), bar->tbSettings);
  EXPECT_EQ(ToolbarExtensions::Item(bar, "tbNothing"), nullptr);
  EXPECT_EQ(ReportLog(), "");
  EXPECT_EQ(ToolbarExtensions::Item(nullptr, "tbAdd"), nullptr);
  EXPECT_NE(ReportLog().find("ToolbarExtensions.Methods.Item"), std::string::npos);
}

// Two documents are listed so that a command, if one ran, would have something to act on. Clicking
// a separator or Settings must leave the seam empty and iOrder at -1.
TEST_F(MainWindowTest, SeparatorsAndTheSettingsButtonRunNoCommand) {
  SetDocs({"A.doc", "B.doc"});
  for (const char* name : {"ToolItem3", "ToolItem5", "ToolItem1", "tbSettings"})
    win->Toolbar11_Action(*win->Toolbar11(), Tool(name));
  EXPECT_TRUE(seam.Records().empty());
  EXPECT_EQ(win->iOrder, -1);
  EXPECT_EQ(ReportLog(), "");
}

// Triggering an entry flips its option and its check mark. The menu still has exactly two entries
// after each choice, so a rebuilt menu must not gain duplicates.
TEST_F(MainWindowTest, SettingsMenuShowsBothOptionsAndTogglesTheirCheckMarks) {
  QAction* settings = Tool("tbSettings")->Action();
  ASSERT_TRUE(settings->menu());
  auto entries = [&] { return settings->menu()->actions(); };
  ASSERT_EQ(entries().size(), 2);
  EXPECT_EQ(entries()[0]->text(), "Add Page Breaks");
  EXPECT_EQ(entries()[1]->text(), "Landscape Mode");
  EXPECT_FALSE(entries()[0]->isChecked());
  EXPECT_FALSE(entries()[1]->isChecked());
  EXPECT_EQ(win->m_DropDownMenu->Item(0)->Icon(), Insert());
  EXPECT_EQ(win->m_DropDownMenu->Item(1)->Icon(), Landscape());

  // The event loop runs for 10 ms so that any handling queued by the trigger takes place before
  // the flags are read.
  entries()[0]->trigger();  // as the user chooses it
  ProcessEventsFor(10);
  EXPECT_TRUE(win->m_bAddPageBreak);
  EXPECT_FALSE(win->m_bLandscapeMode);
  ASSERT_EQ(entries().size(), 2);
  EXPECT_TRUE(entries()[0]->isChecked());
  EXPECT_FALSE(entries()[1]->isChecked());

  // Landscape goes on and page breaks go back off, which shows that a second trigger clears the
  // option again.
  entries()[1]->trigger();
  entries()[0]->trigger();
  ProcessEventsFor(10);
  EXPECT_FALSE(win->m_bAddPageBreak);
  EXPECT_TRUE(win->m_bLandscapeMode);
  EXPECT_FALSE(entries()[0]->isChecked());
  EXPECT_TRUE(entries()[1]->isChecked());
  EXPECT_EQ(ReportLog(), "");
}

namespace {

// The Settings menu opened as a click on the button opens it, and what it draws.
QImage OpenAndGrab(QMenu* menu) {
  // The menu is popped up at the origin and given 30 ms to lay out and paint before it is grabbed.
  menu->popup(QPoint(0, 0));
  ProcessEventsFor(30);
  return menu->grab().toImage();
}

// The dark pixels of an entry left of its icon: its check mark.
int MarkPixels(const QImage& img, QRect entry, const QImage& icon) {
  // FindPicture locates the icon's pixels inside the entry's rectangle; the check mark is looked
  // for only in the columns to its left.
  auto at = FindPicture(img, entry, icon);
  EXPECT_TRUE(at) << "the entry shows its icon";
  // Returning -1 keeps a missing icon apart from a count of zero dark pixels.
  if (!at) return -1;
  int dark = 0;
  for (int y = entry.top(); y <= entry.bottom(); ++y)
    for (int x = entry.left(); x < at->x(); ++x) dark += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
  return dark;
}

}  // namespace

TEST_F(MainWindowTest, AnOptionThatIsOnShowsAPlainCheckMarkBesideItsIcon) {
  ASSERT_TRUE(Insert() && Landscape()) << "the option pictures are in the bundle";
  // The composed pictures are the images searched for in each grabbed entry.
  const QImage pageBreaks = Insert()->Composed(), landscape = Landscape()->Composed();
  win->Show();
  QMenu* menu = Tool("tbSettings")->Action()->menu();
  ASSERT_TRUE(menu);
  auto entry = [&](int i) { return menu->actionGeometry(menu->actions()[i]); };
  // The menu is reopened before each click because the previous grab was followed by hiding it.
  auto choose = [&](int i) {  // a click on the entry of the open menu
    OpenAndGrab(menu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, entry(i).center());
    ProcessEventsFor(20);
  };

  // The first grab is taken with both options off, so neither entry may show any dark pixels.
  QImage off = OpenAndGrab(menu);
  menu->hide();
  EXPECT_EQ(MarkPixels(off, entry(0), pageBreaks), 0);
  EXPECT_EQ(MarkPixels(off, entry(1), landscape), 0);

  choose(0);
  ASSERT_TRUE(win->m_bAddPageBreak);
  QImage on = OpenAndGrab(menu);
  menu->hide();
  // At least 12 dark pixels, so that a faint or tiny mark does not pass.
  EXPECT_GE(MarkPixels(on, entry(0), pageBreaks), 12) << "a mark that one sees at a glance";
  EXPECT_EQ(MarkPixels(on, entry(1), landscape), 0) << "the option that is off shows none";

  // The second option is turned on and the first off, so the mark must move to the second entry.
  choose(1);
  choose(0);
  ASSERT_FALSE(win->m_bAddPageBreak);
  ASSERT_TRUE(win->m_bLandscapeMode);
  QImage swapped = OpenAndGrab(menu);
  menu->hide();
  EXPECT_EQ(MarkPixels(swapped, entry(0), pageBreaks), 0);
  EXPECT_GE(MarkPixels(swapped, entry(1), landscape), 12);
  EXPECT_EQ(ReportLog(), "");
}
