#pragma once
// The document list control: selected rows drawn with a selection picture (one for
// a focused list, one for an unfocused one) and white text, the other rows flat
// blue-grey with black text. The owner gets the four events raised again.
#include "platform/framework/Listbox.h"

class LibraryListBox : public Listbox {
 protected:
  bool Event_CellBackgroundPaint(Graphics& g, int row, int column) override;
  bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) override;
  void Event_GotFocus() override;
  void Event_LostFocus() override;

  bool HasFocus = false;
};
