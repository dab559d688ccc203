/*
 * A list box that paints its own rows: selected rows get a stretched selection picture,
 * blue-looking or gray depending on focus, and other rows a flat fill. Text is drawn white on
 * selected rows and black on the rest. Each event runs inside CatchAll, then forwards to the
 * optional handler of the same name. The focus events keep HasFocus current for the background
 * paint.
 */
#include "merge/LibraryListBox.h"

#include "diagnostics/DebugGlobals.h"
#include "shell/Pictures.h"

bool LibraryListBox::Event_CellBackgroundPaint(Graphics& g, int row, int column) {
  return CatchAll("LibraryListBox.Events.CellBackgroundPaint", false, [&] {
    if (Selected(row)) {
      // HasFocus is set by the focus events and picks which selection picture is drawn.
      Ref<Picture> pic = HasFocus ? LibrarySelection() : LibrarySelectionGray();
      // Stretched to the width of the whole list, at the picture's own height.
      g.DrawPicture(pic, 0, 0, Width(), pic->Height(), 0, 0, pic->Width(), pic->Height());
    } else {
      g.ForeColor(RGB(209, 215, 226));
      // Unselected rows get a flat fill of the cell's own size.
      g.FillRect(0, 0, g.Width(), g.Height());
    }
    // The assigned handler paints over the default background, and its result is ignored.
    if (CellBackgroundPaint) CellBackgroundPaint(g, row, column);
    // True after painting; an exception yields the false fallback.
    return true;
  });
}

bool LibraryListBox::Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) {
  return CatchAll("LibraryListBox.Events.CellTextPaint", false, [&] {
    g.ForeColor(Selected(row) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (CellTextPaint) CellTextPaint(g, row, column, x, y);
    // False both normally and on an exception; the handler's own result is ignored.
    return false;
  });
}

void LibraryListBox::Event_GotFocus() {
  CatchAll("LibraryListBox.Events.GotFocus", [&] {
    // Set before the forwarded handler runs, so the handler already sees the new state.
    HasFocus = true;
    if (GotFocus) GotFocus();
  });
}

void LibraryListBox::Event_LostFocus() {
  CatchAll("LibraryListBox.Events.LostFocus", [&] {
    HasFocus = false;
    if (LostFocus) LostFocus();
  });
}
