#pragma once
// The list control: rows of text cells under a heading, single or multiple
// selection, rows reordered by dragging, files dropped from the desktop, and cells
// painted by the owner.
//
// Events with a Boolean result: True means the handler has done the work itself and
// the control skips its own handling (painting the background or the text, the
// click, the key, the drag, sorting after a heading click, moving a dragged row).
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Core.h"
#include "platform/framework/DragItem.h"
#include "platform/framework/Picture.h"
#include "platform/framework/Window.h"

class ListboxModel;
class ListboxView;
class ListboxDelegate;

class Listbox : public Control {
 public:
  Listbox();
  ~Listbox() override;

  // Layout properties.
  void ColumnCount(int count);
  int ColumnCount() const;
  void HasHeading(bool value);
  bool HasHeading() const;
  void Heading(int column, const std::string& text);
  std::string Heading(int column) const;
  void HeadingIndex(int column);  // the column marked as sorted; -1 none
  int HeadingIndex() const { return headingIndex_; }
  void DefaultRowHeight(int height);
  int DefaultRowHeight() const { return rowHeight_; }
  void SelectionType(int type);  // 0 one row, 1 several rows
  int SelectionType() const { return selectionType_; }
  void RequiresSelection(bool value) { requiresSelection_ = value; }
  void EnableDrag(bool value);         // rows dragged out of the list (not offered here)
  void EnableDragReorder(bool value);  // rows reordered by dragging
  bool EnableDragReorder() const { return dragReorder_; }
  void ColumnsResizable(bool value);
  void ScrollBarVertical(bool value);
  void ScrollBarHorizontal(bool value);
  void AutoHideScrollbars(bool value);
  void TabStop(bool value);
  void UseFocusRing(bool value);
  // Accepts files of the named file type dropped from the desktop (may be called
  // for several types).
  void AcceptFileDrop(const std::string& fileTypeName);

  // Rows.
  void AddRow(const std::string& text);
  void DeleteAllRows();
  int ListCount() const;
  std::string Cell(int row, int column) const;
  bool Selected(int row) const;  // False for a row that does not exist
  void Selected(int row, bool value);
  int SelCount() const;
  void RowPicture(int row, const Ref<Picture>& picture);
  Ref<Picture> RowPicture(int row) const;
  int ScrollPosition() const;  // the first visible row
  void ScrollPosition(int row);

  // Events for the owner.
  std::function<bool(int row, int column, int x, int y)> CellClick;
  std::function<void(const Ref<DragItem>& item, int action)> DropObject;
  std::function<bool(const std::string& key)> KeyDown;
  std::function<bool(const Ref<DragItem>& item, int row)> DragRow;
  std::function<void()> Open;
  std::function<bool(int newPosition, int parentRow)> DragReorderRows;
  std::function<bool(int column)> HeaderPressed;
  std::function<void()> Change;
  std::function<bool(Graphics& g, int row, int column)> CellBackgroundPaint;
  std::function<bool(Graphics& g, int row, int column, int x, int y)> CellTextPaint;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;

  void Event_Open() override;

 protected:
  // The control raises its events through these; a subclass that handles an event
  // overrides it (and may raise the owner's handler above itself).
  virtual bool Event_CellClick(int row, int column, int x, int y);
  virtual void Event_DropObject(const Ref<DragItem>& item, int action);
  virtual bool Event_KeyDown(const std::string& key);
  virtual bool Event_DragRow(const Ref<DragItem>& item, int row);
  virtual bool Event_DragReorderRows(int newPosition, int parentRow);
  virtual bool Event_HeaderPressed(int column);
  virtual void Event_Change();
  virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column);
  virtual bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y);
  virtual void Event_GotFocus();
  virtual void Event_LostFocus();

 private:
  friend class ListboxView;
  friend class ListboxDelegate;
  ListboxView* View() const;
  // The control's own handling, when the owner leaves it to the control.
  void MoveRow(int from, int to);
  void SortByColumn(int column);
  std::vector<int> sortDirections_;

  // Which rows are selected, worked out once per change of the selection or rows.
  const std::vector<char>& SelectedRows() const;
  void ForgetSelection() { selectionKnown_ = false; }
  mutable std::vector<char> selectedRows_;
  mutable int selCount_ = 0;
  mutable bool selectionKnown_ = false;

  ListboxModel* model_;
  int headingIndex_ = -1;
  int rowHeight_ = 17;
  int selectionType_ = 0;
  bool requiresSelection_ = false;
  bool dragReorder_ = false;
  bool dragOut_ = false;
  bool focusRing_ = false;
  std::string acceptedTypes_;  // file type names, ';'-separated
};
