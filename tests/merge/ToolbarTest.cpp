// The toolbar: its items, the lookup by name, the click dispatch and the Settings
// menu with the two merge options.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <optional>

#include "merge/ToolbarExtensions.h"
#include "shell/Pictures.h"
#include "tests/merge/MainWindowFixture.h"

using testing_support::ProcessEventsFor;

TEST(Toolbar1Test, BuildsItsTenItemsInOrder) {
  struct Expected {
    const char* name;
    int style;
    bool enabled;
    const char* caption;
    const char* helpTag;
  };
  const Expected expected[] = {
      {"tbAdd", 0, true, "Add Doc", "Add a document to the list"},
      {"tbMerge", 0, false, "Merge Docs", "Merge the docs together"},
      {"ToolItem3", 1, true, "Untitled", ""},
      {"tbRemove", 0, false, "Remove", "Remove selected docs from the list."},
      {"tbRemoveAll", 0, false, "Remove All", "Remove all files from the list"},
      {"ToolItem5", 1, true, "Untitled", ""},
      {"tbSort", 0, false, "Sort", "Sort list alphabetically"},
      {"tbReverseSort", 0, false, "Reverse Sort", "Sort list reverse alphabetically"},
      {"ToolItem1", 1, true, "Untitled", ""},
      {"tbSettings", 3, true, "Settings", "Choose merge settings"},
  };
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
    // The process test seam clicks items by object name among the toolbar's children.
    EXPECT_EQ(item->Action()->objectName().toStdString(), expected[i].name);
    EXPECT_EQ(item->Action()->parent(), bar->Widget());
  }
  EXPECT_EQ(bar->tbSort->Icon(), Down());
  EXPECT_EQ(bar->tbReverseSort->Icon(), Up());
  EXPECT_EQ(bar->ToolItem3->Icon(), nullptr);
}

TEST_F(MainWindowTest, ItemLookupFindsByNameAndYieldsNilQuietly) {
  auto bar = win->Toolbar11();
  EXPECT_EQ(ToolbarExtensions::Item(bar, "ToolItem3"), bar->ToolItem3);
  EXPECT_EQ(ToolbarExtensions::Item(bar, "tbSettings"), bar->tbSettings);
  EXPECT_EQ(ToolbarExtensions::Item(bar, "tbNothing"), nullptr);
  EXPECT_EQ(ReportLog(), "");
  EXPECT_EQ(ToolbarExtensions::Item(nullptr, "tbAdd"), nullptr);
  EXPECT_NE(ReportLog().find("ToolbarExtensions.Methods.Item"), std::string::npos);
}

TEST_F(MainWindowTest, SeparatorsAndTheSettingsButtonRunNoCommand) {
  SetDocs({"A.doc", "B.doc"});
  for (const char* name : {"ToolItem3", "ToolItem5", "ToolItem1", "tbSettings"})
    win->Toolbar11_Action(*win->Toolbar11(), Tool(name));
  EXPECT_TRUE(seam.Records().empty());
  EXPECT_EQ(win->iOrder, -1);
  EXPECT_EQ(ReportLog(), "");
}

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

  entries()[0]->trigger();  // as the user chooses it
  ProcessEventsFor(10);
  EXPECT_TRUE(win->m_bAddPageBreak);
  EXPECT_FALSE(win->m_bLandscapeMode);
  ASSERT_EQ(entries().size(), 2);
  EXPECT_TRUE(entries()[0]->isChecked());
  EXPECT_FALSE(entries()[1]->isChecked());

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
  menu->popup(QPoint(0, 0));
  ProcessEventsFor(30);
  return menu->grab().toImage();
}

// Where pic is drawn at its own size inside area: every opaque pixel matches.
std::optional<QPoint> FindPicture(const QImage& img, QRect area, const QImage& pic) {
  for (int y = area.top(); y + pic.height() - 1 <= area.bottom(); ++y) {
    for (int x = area.left(); x + pic.width() - 1 <= area.right(); ++x) {
      bool same = true;
      for (int py = 0; same && py < pic.height(); ++py) {
        for (int px = 0; same && px < pic.width(); ++px) {
          QRgb want = pic.pixel(px, py), got = img.pixel(x + px, y + py);
          if (qAlpha(want) < 255) continue;
          same = std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                     std::abs(qBlue(want) - qBlue(got)) <= 24;
        }
      }
      if (same) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// The dark pixels of an entry left of its icon: its check mark.
int MarkPixels(const QImage& img, QRect entry, const QImage& icon) {
  auto at = FindPicture(img, entry, icon);
  EXPECT_TRUE(at) << "the entry shows its icon";
  if (!at) return -1;
  int dark = 0;
  for (int y = entry.top(); y <= entry.bottom(); ++y)
    for (int x = entry.left(); x < at->x(); ++x) dark += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
  return dark;
}

}  // namespace

TEST_F(MainWindowTest, AnOptionThatIsOnShowsAPlainCheckMarkBesideItsIcon) {
  ASSERT_TRUE(Insert() && Landscape()) << "the option pictures are in the bundle";
  const QImage pageBreaks = Insert()->Composed(), landscape = Landscape()->Composed();
  win->Show();
  QMenu* menu = Tool("tbSettings")->Action()->menu();
  ASSERT_TRUE(menu);
  auto entry = [&](int i) { return menu->actionGeometry(menu->actions()[i]); };
  auto choose = [&](int i) {  // a click on the entry of the open menu
    OpenAndGrab(menu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, entry(i).center());
    ProcessEventsFor(20);
  };

  QImage off = OpenAndGrab(menu);
  menu->hide();
  EXPECT_EQ(MarkPixels(off, entry(0), pageBreaks), 0);
  EXPECT_EQ(MarkPixels(off, entry(1), landscape), 0);

  choose(0);
  ASSERT_TRUE(win->m_bAddPageBreak);
  QImage on = OpenAndGrab(menu);
  menu->hide();
  EXPECT_GE(MarkPixels(on, entry(0), pageBreaks), 12) << "a mark that one sees at a glance";
  EXPECT_EQ(MarkPixels(on, entry(1), landscape), 0) << "the option that is off shows none";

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
