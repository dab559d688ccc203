// How the document list paints its rows: flat blue-grey with black text, selected
// rows with a selection picture (grey while the list has no focus) and white text.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QTreeView>
#include <cstdlib>

#include "shell/Pictures.h"
#include "tests/merge/MainWindowFixture.h"

using testing_support::ProcessEventsFor;

namespace {

// Colours count as equal when every channel differs by at most 2.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// Both bounds are inclusive, matching QRect's right() and bottom().
int CountPixels(const QImage& img, QRect area, bool (*test)(QRgb)) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += test(img.pixel(x, y)) ? 1 : 0;
  return n;
}

// Near-white and near-black thresholds, used to tell the white text of selected rows from the
// black text of the others.
bool White(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }
bool Black(QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; }

}  // namespace

class ListPaintTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The wide letters give each row's text many dark or light pixels to count.
    SetDocs({"Mmmmmmmm.doc", "Wwwwwwww.doc", "Nnnnnnnn.doc"});
    win->Show();
    // Events are processed so the shown window is laid out and painted before row 1 is selected
    // and pixels are read.
    ProcessEventsFor(20);
    win->lst()->Selected(1, true);
  }
  QImage Paint() const { return View()->viewport()->grab().toImage(); }
  QRect Row(int r) const { return View()->visualRect(View()->model()->index(r, 0)); }

  // Every pixel of row 1 away from its text shows pic stretched to the list's width.
  void ExpectSelectionPicture(const QImage& img, const Ref<Picture>& pic) const {
    // Columns are scaled by the list's width: with a picture 100 wide and a list 400 wide, x 200
    // reads source column 50.
    QImage src = pic->Composed();
    int width = win->lst()->Width();
    QRect row = Row(1);
    for (int y = 0; y < std::min(src.height(), row.height()); ++y) {
      // Only the middle and the right edge are sampled, away from the text at the left.
      for (int x : {row.width() / 2, row.right() - 1}) {
        int sx = std::min(src.width() - 1, x * src.width() / width);
        QRgb got = img.pixel(x, row.top() + y);
        // A neighbouring source column is accepted too, as stretching may land a pixel on either
        // side.
        bool ok = Near(got, src.pixel(sx, y)) || Near(got, src.pixel(std::min(src.width() - 1, sx + 1), y)) ||
                  Near(got, src.pixel(std::max(0, sx - 1), y));
        EXPECT_TRUE(ok) << "at " << x << "," << y << ": " << std::hex << got << " vs " << src.pixel(sx, y);
      }
    }
  }
};

TEST_F(ListPaintTest, UnselectedRowsAreFlatWithBlackTextIncludingTheEmptyRowsBelow) {
  QImage img = Paint();
  const QRgb flat = qRgb(209, 215, 226);
  for (int r : {0, 2}) {
    EXPECT_TRUE(Near(img.pixel(Row(r).right() - 2, Row(r).center().y()), flat));
    QRect text(Row(r).left() + 2, Row(r).top(), 80, Row(r).height());
    EXPECT_GT(CountPixels(img, text, Black), 0);
    EXPECT_EQ(CountPixels(img, text, White), 0);
  }
  // Twenty-five pixels below the last row lies the empty part of the list, which must show the
  // same flat colour.
  EXPECT_TRUE(Near(img.pixel(10, Row(2).bottom() + 25), flat));
  QRect selectedText(Row(1).left() + 2, Row(1).top(), 80, Row(1).height());
  EXPECT_GT(CountPixels(img, selectedText, White), 0);
}

TEST_F(ListPaintTest, SelectedRowsShowTheGreyPictureWhileTheListHasNoFocus) {
  auto gray = LibrarySelectionGray();
  auto focused = LibrarySelection();
  if (!gray || !focused) {
    // Without its picture the selected row gets the control's own background, and
    // each such paint is reported.
    Paint();
    EXPECT_NE(ReportLog().find("LibraryListBox.Events.CellBackgroundPaint"), std::string::npos);
    GTEST_SKIP() << "selection pictures are not in the bundle";
  }
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  // Focus events are sent straight to the view, so each paint follows the sent event rather than a
  // real focus change.
  QCoreApplication::sendEvent(View(), &out);
  ExpectSelectionPicture(Paint(), gray);
  QCoreApplication::sendEvent(View(), &in);
  ExpectSelectionPicture(Paint(), focused);
  QCoreApplication::sendEvent(View(), &out);
  ExpectSelectionPicture(Paint(), gray);
  // With both pictures present, no paint makes a report.
  EXPECT_EQ(ReportLog(), "");
}

// The list shows that it has the keyboard focus: a ring in the highlight colour all
// round it, until the focus goes to another window.
TEST_F(ListPaintTest, AFocusRingSurroundsTheListWhileItHasTheFocus) {
  const QColor highlight = View()->palette().color(QPalette::Active, QPalette::Highlight);
  auto ringPixels = [&] {
    QImage img = win->Content()->grab().toImage();
    QRect list = View()->geometry();
    int n = 0, all = 0;
    for (int y = list.top() + 10; y < list.bottom() - 10; y += 4)
      for (int x : {list.left() - 2, list.right() + 2}) {
        ++all;
        n += Near(img.pixel(x, y), highlight.rgb()) ? 1 : 0;
      }
    for (int x = list.left() + 10; x < list.right() - 10; x += 4)
      for (int y : {list.top() - 2, list.bottom() + 2}) {
        ++all;
        n += Near(img.pixel(x, y), highlight.rgb()) ? 1 : 0;
      }
    return std::pair{n, all};
  };
  win->Host()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(win->Host()));
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, Row(0).center());
  ProcessEventsFor(20);
  ASSERT_TRUE(View()->hasFocus());
  auto [ring, all] = ringPixels();
  // Every sample must be in the active highlight colour.
  EXPECT_EQ(ring, all) << "the ring goes all round the list";

  // Activating a second window takes the focus away, and after that not one sample may show the
  // ring.
  auto other = Window::Create<TestMain>();
  other->Show();
  other->Host()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other->Host()));
  ProcessEventsFor(20);
  EXPECT_EQ(ringPixels().first, 0) << "the focus went to another window";
  other->Close();
}
