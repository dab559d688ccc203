// The list control's own handling where its owner leaves the work to it.
#include <gtest/gtest.h>

#include <QTreeView>

#include "platform/framework/Listbox.h"
#include "tests/support/Widgets.h"

using testing_support::ClickHeading;

namespace {

// Reads column 0 of each row in display order, so the result shows the current sort.
std::vector<std::string> Rows(const Listbox& list) {
  std::vector<std::string> out;
  for (int r = 0; r < list.ListCount(); ++r) out.push_back(list.Cell(r, 0));
  return out;
}

}  // namespace

// After HeaderPressed is cleared, a heading click sorts case-insensitively and keeps equal keys
// ("b", "B") in insertion order. The selection follows its rows: "C" moves from 1 to 3, and "B"
// from 3 to 2.
TEST(ListboxTest, AHeadingClickLeftToTheControlSortsStablyAndKeepsTheSelectionOnItsRows) {
  auto list = New<Listbox>();
  list->ColumnCount(1);
  list->SelectionType(1);
  for (const char* text : {"b", "C", "a", "B"}) list->AddRow(text);
  list->Selected(1, true);  // "C"
  list->Selected(3, true);  // the second "b"
  list->Widget()->resize(200, 120);
  list->Widget()->show();
  auto* view = static_cast<QTreeView*>(list->Widget());

  int pressed = 0;
  // The comma expression counts the press and returns true, which leaves the rows unsorted.
  list->HeaderPressed = [&](int) { return ++pressed, true; };  // the owner sorts: the control does not
  ClickHeading(view);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"b", "C", "a", "B"}));

  list->HeaderPressed = nullptr;
  ClickHeading(view);
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "b", "B", "C"}));
  EXPECT_EQ(list->SelCount(), 2);
  EXPECT_TRUE(list->Selected(2));
  EXPECT_TRUE(list->Selected(3));
  EXPECT_FALSE(list->Selected(0));

  // Descending still keeps "b" before "B", so the sort stays stable in both directions.
  ClickHeading(view);  // the next click the other way
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"C", "b", "B", "a"}));
}

// Reading an out-of-range row gives false or nullptr, while writing to it throws. Row 1 is already
// out of range with one row.
TEST(ListboxTest, RowsOutsideTheListAreNeverSelectedAndHaveNoPicture) {
  auto list = New<Listbox>();
  list->AddRow("only");
  EXPECT_FALSE(list->Selected(-1));
  EXPECT_FALSE(list->Selected(5));
  EXPECT_EQ(list->RowPicture(5), nullptr);
  EXPECT_THROW(list->Selected(5, true), OutOfBoundsException);
  EXPECT_THROW(list->RowPicture(1, nullptr), OutOfBoundsException);
}
