/*
 * Runs the main window: it lays out the controls, wires each control's events to member handlers,
 * and keeps the 1-based document array Globals::aFolderItems and the list box in step. Every
 * change to the documents goes to aFolderItems first and then through RefillListbox, which
 * rebuilds the rows, the count label and the toolbar's enabled states. The window's bounds are
 * read from a preferences file on open and written back on close. The Settings drop-down toggles
 * two merge options kept in fields. Each handler runs inside CatchAll under its own label.
 */
#include "merge/frmMain.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "diagnostics/DebugGlobals.h"
#include "merge/ToolbarExtensions.h"
#include "platform/framework/Application.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/FolderItem.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"
#include "shell/Pictures.h"
#include "shell/winAbout.h"

namespace {

// The file in the preferences folder that holds the window's left, top, width and height, in that
// order.
const char* const kPrefsFileName = "Foliary Prefs";

// The preferences file keeps each bound as a signed 16-bit value.
int16_t ToShort(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction

void frmMain::Layout() {
  MenuBar(MenuBar1());
  Title("Foliary");
  Width(475);
  Height(371);
  // The minimums equal the initial size, so the window can grow but never shrink below its
  // designed layout.
  MinWidth(475);
  MinHeight(371);
  MaxWidth(32000);
  MaxHeight(32000);
  Frame(0);
  Placement(0);
  Visible(false);
  Resizeable(true);
  LiveResize(true);
  CloseButton(true);
  MinimizeButton(true);
  MaximizeButton(false);
  MenuBarVisible(true);
}

void frmMain::CreateControls() { _CreateControls0(); }

void frmMain::_CreateControls0() {
  // Every control is found again by the name given here (lst(), lblStatus() and the others look it
  // up), so these names must match the header's accessors.
  auto list = AddNewControl<LibraryListBox>("lst");
  list->SetBounds(20, 78, 435, 151);
  // Locked on all four sides, unlike the other controls.
  list->SetLocks(true, true, true, true);
  list->TabIndex(1);
  list->TextFont("System");
  list->ColumnCount(1);
  list->ColumnsResizable(false);
  list->HasHeading(true);
  list->HeadingIndex(-1);
  list->DefaultRowHeight(17);
  list->SelectionType(1);
  list->RequiresSelection(false);
  list->EnableDragReorder(true);
  list->EnableDrag(false);
  list->ScrollBarVertical(true);
  list->ScrollBarHorizontal(false);
  list->AutoHideScrollbars(true);
  list->UseFocusRing(true);
  list->TabStop(true);
  // A raw pointer rather than the Ref, so the list's own callbacks hold no shared reference to it;
  // each lambda passes it on as the sender.
  LibraryListBox* l = list.get();
  list->CellClick = [this, l](int row, int column, int x, int y) { return lst_CellClick(*l, row, column, x, y); };
  list->DropObject = [this, l](const Ref<DragItem>& obj, int action) { lst_DropObject(*l, obj, action); };
  list->KeyDown = [this, l](const std::string& key) { return lst_KeyDown(*l, key); };
  list->DragRow = [this, l](const Ref<DragItem>& drag, int row) { return lst_DragRow(*l, drag, row); };
  list->Open = [this, l] { lst_Open(*l); };
  list->DragReorderRows = [this, l](int newPosition, int parentRow) {
    return lst_DragReorderRows(*l, newPosition, parentRow);
  };
  list->HeaderPressed = [this, l](int column) { return lst_HeaderPressed(*l, column); };
  list->Change = [this, l] { lst_Change(*l); };

  auto label = AddNewControl<Label>("lbl");
  label->SetBounds(20, 9, 435, 57);
  label->SetLocks(true, true, true, false);
  label->TabIndex(0);
  label->TextFont("System");
  label->Text(
      "You may drag documents up or down to change the merge order or drag && drop new documents into the list. "
      "Press the <del> key to remove documents.");
  label->TextAlign(1);
  label->Multiline(true);
  label->TextColor(RGB(0, 0, 0));

  auto progress = AddNewControl<ProgressBar>("pBar");
  progress->SetBounds(20, 281, 435, 12);
  progress->SetLocks(true, false, true, true);
  progress->Maximum(100);
  progress->Value(0);
  progress->Visible(false);

  auto group = AddNewControl<GroupBox>("grp");
  group->SetBounds(20, 305, 435, 46);
  group->SetLocks(true, false, true, true);
  group->TabIndex(3);
  group->TextFont("SmallSystem", 0, true);
  group->Caption("Status");

  auto status = AddNewControl<Label>("lblStatus");
  status->SetBounds(30, 324, 416, 20);
  status->SetLocks(true, false, true, true);
  status->TabIndex(0);
  status->TextFont("SmallSystem");
  status->Text("Idle.");
  status->TextAlign(0);
  status->Multiline(false);
  status->TextColor(RGB(0, 0, 0));

  auto toolbar = AddNewControl<Toolbar1>("Toolbar11");
  toolbar->SetBounds(493, 5, 473, 61);
  toolbar->SetLocks(false, false, false, false);
  Toolbar1* t = toolbar.get();
  toolbar->Action = [this, t](const Ref<ToolItem>& item) { Toolbar11_Action(*t, item); };
  toolbar->Open = [this, t] { Toolbar11_Open(*t); };
  toolbar->DropDownMenuAction = [this, t](const Ref<ToolItem>& item, const Ref<MenuItem>& hitItem) {
    Toolbar11_DropDownMenuAction(*t, item, hitItem);
  };

  auto docInfo = AddNewControl<Label>("lblDocInfo");
  docInfo->SetBounds(20, 241, 435, 20);
  docInfo->SetLocks(true, false, true, true);
  docInfo->TabIndex(2);
  docInfo->TextFont("System");
  docInfo->Text("0 documents to be merged.");
  docInfo->TextAlign(1);
  docInfo->Multiline(false);
  docInfo->TextColor(RGB(0, 0, 0));
}

void frmMain::AddMenuHandlers() {
  // The About item is the only menu item with a handler; the others are reached only through the
  // accessors below.
  AddMenuHandler("AppleAboutFoliary", [this] { return _AppleAboutFoliary_Action(); });
}

// ---------------------------------------------------------------------------
// Menu items

Ref<MenuItem> frmMain::MenuItemNamed(const std::string& name) const { return MenuBar()->Child(name); }
// Each accessor looks its item up by name in the menu bar on every call; nothing is cached.
Ref<MenuItem> frmMain::HelpMenu() const { return MenuItemNamed("HelpMenu"); }
Ref<AppleMenuItem> frmMain::AppleAboutFoliary() const { return Cast<AppleMenuItem>(MenuItemNamed("AppleAboutFoliary")); }
Ref<MenuItem> frmMain::UntitledMenu0() const { return MenuItemNamed("UntitledMenu0"); }
Ref<MenuItem> frmMain::HelpCheckforupdate() const { return MenuItemNamed("HelpCheckforupdate"); }
Ref<MenuItem> frmMain::EditMenu() const { return MenuItemNamed("EditMenu"); }
Ref<MenuItem> frmMain::EditClear() const { return MenuItemNamed("EditClear"); }
Ref<MenuItem> frmMain::EditPaste() const { return MenuItemNamed("EditPaste"); }
Ref<MenuItem> frmMain::EditCopy() const { return MenuItemNamed("EditCopy"); }
Ref<MenuItem> frmMain::EditCut() const { return MenuItemNamed("EditCut"); }
Ref<MenuItem> frmMain::UntitledMenu1() const { return MenuItemNamed("UntitledMenu1"); }
Ref<MenuItem> frmMain::EditUndo() const { return MenuItemNamed("EditUndo"); }
Ref<MenuItem> frmMain::FileMenu() const { return MenuItemNamed("FileMenu"); }
Ref<QuitMenuItem> frmMain::FileQuit() const { return Cast<QuitMenuItem>(MenuItemNamed("FileQuit")); }

// ---------------------------------------------------------------------------
// Window events

void frmMain::Event_Open() {
  CatchAll("frmMain.Events.Open", [&] {
    // Restores the bounds Event_Close wrote, read back as four shorts in the same order; with no
    // file the window keeps its layout size.
    auto prefs = SpecialFolder::Preferences()->Child(kPrefsFileName);
    if (prefs && prefs->Exists()) {
      if (auto stream = prefs->OpenAsBinaryFile(false)) {
        Left(stream->ReadShort());
        Top(stream->ReadShort());
        Width(stream->ReadShort());
        Height(stream->ReadShort());
        stream->Close();
      }
    }
    FileMenu()->Visible(false);
    lst()->Heading(0, "Document List");
    // Fills the list from whatever aFolderItems already holds.
    RefillListbox();
    // -1, so the first header click flips it to 1 and sorts ascending.
    iOrder = -1;
    Application::Registered()->AutoQuit(true);
  });
}

void frmMain::Event_Close() {
  CatchAll("frmMain.Events.Close", [&] {
    auto prefs = SpecialFolder::Preferences()->Child(kPrefsFileName);
    // The old file is deleted and a new one created rather than overwritten in place.
    if (prefs->Exists()) prefs->Delete();
    if (auto stream = prefs->CreateBinaryFile("Prefs File")) {
      // Each value is clamped before writing, e.g. a left of 40000 is stored as 32767 and -40000
      // as -32768.
      stream->WriteShort(ToShort(Left()));
      stream->WriteShort(ToShort(Top()));
      stream->WriteShort(ToShort(Width()));
      stream->WriteShort(ToShort(Height()));
      stream->Close();
    }
  });
}

bool frmMain::_AppleAboutFoliary_Action() {
  return CatchAll("frmMain.MenuHandlers.AppleAboutFoliary", false, [&] {
    winAbout()->Show();
    return true;
  });
}

// ---------------------------------------------------------------------------
// The document list

void frmMain::RefillListbox() {
  CatchAll("frmMain.Methods.RefillListbox", [&] {
    // While a merge marks the rows, they stay as they are; its own refill at the end
    // shows what has come meanwhile.
    if (mergeRunning_) return;
    auto list = lst();
    // Rows are rebuilt from scratch: row r shows element r + 1 of aFolderItems, the mapping
    // DoDelete and the drag handlers depend on.
    list->DeleteAllRows();
    for (int i = 1; i <= Globals::aFolderItems.Ubound(); ++i) list->AddRow(Globals::aFolderItems(i)->Name());
    int n = list->ListCount();
    // Singular only for exactly one, e.g. "1 document to be merged." but "0 documents" and "3
    // documents".
    lblDocInfo()->Text(Str(n) + (n == 1 ? " document to be merged." : " documents to be merged."));
    // The clicked row is forgotten, so Delete and Backspace do nothing until the user clicks or
    // drags a row again.
    oldRow = -1;
    auto toolbar = Toolbar11();
    // Merging, sorting and reverse sorting need at least two documents; Remove All needs one.
    ToolbarExtensions::Item(toolbar, "tbMerge")->Enabled(n > 1);
    ToolbarExtensions::Item(toolbar, "tbRemove")->Enabled(list->SelCount() > 0);
    ToolbarExtensions::Item(toolbar, "tbSort")->Enabled(n > 1);
    ToolbarExtensions::Item(toolbar, "tbReverseSort")->Enabled(n > 1);
    ToolbarExtensions::Item(toolbar, "tbRemoveAll")->Enabled(n > 0);
  });
}

void frmMain::AddDoc() {
  // "AdDoc", not "AddDoc": the label reports have always carried for this method.
  CatchAll("frmMain.Methods.AdDoc", [&] {
    OpenDialog dialog;
    dialog.InitialDirectory = SpecialFolder::Documents();
    dialog.Title = "Select a Word document";
    dialog.Filter = FileTypes::WordDocument()->Name;
    // One file per dialog; a cancelled dialog returns nothing and the list stays as it is.
    auto file = dialog.ShowModalWithin(this);
    if (file) {
      Globals::aFolderItems.Append(file);
      RefillListbox();
    }
  });
}

void frmMain::DoDelete() {
  CatchAll("frmMain.Methods.DoDelete", [&] {
    // Goes on only when QuestionBox returns 0; any other result leaves the list untouched.
    if (Globals::QuestionBox("Remove selected items", "Are you sure that you want to remove the selected items?") != 0)
      return;
    auto list = lst();
    // From the last row up, so that the rows still to visit keep their elements.
    for (int row = list->ListCount() - 1; row >= 0; --row)
      if (list->Selected(row)) Globals::aFolderItems.Remove(row + 1);
    RefillListbox();
  });
}

void frmMain::DoDeleteAll() {
  CatchAll("frmMain.Methods.DoDeleteAll", [&] {
    if (Globals::QuestionBox("Remove all items", "Are you sure that you want to remove all of the items?") != 0)
      return;
    // An upper bound of 0 leaves no elements from index 1 up, which is all this array uses.
    Globals::aFolderItems.Redim(0);
    lst()->DeleteAllRows();
    RefillListbox();
  });
}

void frmMain::SortListbox(bool ascending) {
  CatchAll("frmMain.Methods.SortListbox", [&] {
    MouseCursor(::MouseCursor::Wait);
    // Recorded so that a header click later sorts the other way.
    iOrder = ascending ? 1 : -1;
    int last = Globals::aFolderItems.Ubound();
    // An empty list has nothing to sort; the cursor is still put back below.
    if (last > 0) {
      // A stable sort by file name: documents with equal names keep their order in
      // either direction.
      std::vector<Ref<FolderItem>> docs;
      // Names are read once up front instead of in every comparison.
      std::vector<std::string> names;
      for (int i = 1; i <= last; ++i) {
        docs.push_back(Globals::aFolderItems(i));
        names.push_back(docs.back()->Name());
      }
      // Indices are sorted and the documents then written back in that order, e.g. names C, A, B
      // give the order 1, 2, 0 ascending and 0, 2, 1 descending.
      std::vector<size_t> order(docs.size());
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int c = StrComp(names[a], names[b]);
        // Descending flips the comparison rather than reversing the result, which is what keeps
        // equal names in list order.
        return ascending ? c < 0 : c > 0;
      });
      for (size_t i = 0; i < order.size(); ++i) Globals::aFolderItems(static_cast<int>(i) + 1) = docs[order[i]];
      RefillListbox();
    }
    MouseCursor(::MouseCursor::StandardPointer);
  });
}

// ---------------------------------------------------------------------------
// Events of the document list

bool frmMain::lst_CellClick(LibraryListBox&, int row, int, int, int) {
  return CatchAll("frmMain.Controls.lst.CellClick", false, [&] {
    // Remembers the clicked row for the Delete key and for a drag reorder.
    oldRow = row;
    return false;
  });
}

void frmMain::lst_DropObject(LibraryListBox&, const Ref<DragItem>& obj, int) {
  CatchAll("frmMain.Controls.lst.DropObject", [&] {
    // A drop that carries no file does nothing, not even a refill.
    if (!obj || !obj->FolderItemAvailable()) return;
    // One pass per dragged file, until NextItem reports none left.
    do {
      auto file = obj->FolderItem();
      // Folders are not searched, and files gone since the drag began are skipped.
      if (file && file->Exists() && !file->Directory()) Globals::aFolderItems.Append(file);
    } while (obj->NextItem());
    RefillListbox();
  });
}

bool frmMain::lst_KeyDown(LibraryListBox&, const std::string& key) {
  return CatchAll("frmMain.Controls.lst.KeyDown", false, [&] {
    // Only the first character counts; an empty key gives 0, which matches neither code.
    unsigned char code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    // Delete and Backspace act only on a row the user has clicked since the last refill.
    if ((code == 127 || code == 8) && oldRow > -1) DoDelete();
    return false;
  });
}

bool frmMain::lst_DragRow(LibraryListBox&, const Ref<DragItem>&, int row) {
  return CatchAll("frmMain.Controls.lst.DragRow", false, [&] {
    oldRow = row;
    return false;
  });
}

void frmMain::lst_Open(LibraryListBox& sender) {
  CatchAll("frmMain.Controls.lst.Open", [&] {
    // Dropped files of the WordDocument type arrive through lst_DropObject.
    sender.EnableDragReorder(true);
    sender.AcceptFileDrop(FileTypes::WordDocument()->Name);
  });
}

bool frmMain::lst_DragReorderRows(LibraryListBox&, int newPosition, int) {
  return CatchAll("frmMain.Controls.lst.DragReorderRows", false, [&] {
    // Without a dragged row on record there is no document to move; keep the rows
    // on screen as they are too.
    if (oldRow < 0) return true;
    // oldRow is a 0-based row; adding 1 gives its element, e.g. row 0 is element 1, which is
    // reinserted at element newPosition + 1.
    oldRow = oldRow + 1;
    auto file = Globals::aFolderItems(oldRow);
    Globals::aFolderItems.Remove(oldRow);
    Globals::aFolderItems.Insert(newPosition + 1, file);
    // Returning false lets the list move the row on screen too, so the rows and aFolderItems agree
    // without a refill.
    return false;
  });
}

bool frmMain::lst_HeaderPressed(LibraryListBox&, int) {
  return CatchAll("frmMain.Controls.lst.HeaderPressed", false, [&] {
    // Flips the last direction, whichever command set it: after Sort the header sorts descending,
    // after Reverse Sort ascending.
    iOrder = -iOrder;
    SortListbox(iOrder == 1);
    return true;
  });
}

void frmMain::lst_Change(LibraryListBox& sender) {
  CatchAll("frmMain.Controls.lst.Change", [&] {
    auto toolbar = Toolbar11();
    // Only the two buttons that depend on the selection or the count change here; merge and sort
    // states change only in a refill.
    ToolbarExtensions::Item(toolbar, "tbRemove")->Enabled(sender.SelCount() > 0);
    ToolbarExtensions::Item(toolbar, "tbRemoveAll")->Enabled(sender.ListCount() > 0);
  });
}

// ---------------------------------------------------------------------------
// Events of the toolbar, and the merge options

void frmMain::Toolbar11_Action(Toolbar1&, const Ref<ToolItem>& item) {
  CatchAll("frmMain.Controls.Toolbar11.Action", [&] {
    // Dispatched by item name; the separators and Settings match no branch and do nothing here.
    const std::string name = item->Name();
    if (name == "tbAdd") {
      AddDoc();
    } else if (name == "tbMerge") {
      DoMerge();
    } else if (name == "tbRemove") {
      DoDelete();
    } else if (name == "tbRemoveAll") {
      DoDeleteAll();
    } else if (name == "tbSort") {
      SortListbox(true);
    } else if (name == "tbReverseSort") {
      SortListbox(false);
    }
  });
}

void frmMain::Toolbar11_Open(Toolbar1& sender) {
  CatchAll("frmMain.Controls.Toolbar11.Open", [&] {
    // The drop-down is made once when the toolbar opens; its placeholder item is replaced at once
    // by RebuildOptionsMenu.
    m_DropDownMenu = New<MenuItem>();
    m_DropDownMenu->Append(New<MenuItem>("nothing"));
    // shared_from_this turns the toolbar back into a shared Ref for the name lookup; it needs the
    // toolbar to be held by a shared pointer already.
    Ref<Toolbar> toolbar(std::static_pointer_cast<Toolbar>(sender.shared_from_this()));
    auto settings = Cast<ToolButton>(ToolbarExtensions::Item(toolbar, "tbSettings"));
    settings->DropDownMenu(m_DropDownMenu);
    RebuildOptionsMenu();
  });
}

void frmMain::Toolbar11_DropDownMenuAction(Toolbar1&, const Ref<ToolItem>&, const Ref<MenuItem>& hitItem) {
  CatchAll("frmMain.Controls.Toolbar11.DropDownMenuAction", [&] {
    // Matched by visible text, so these strings must match those in RebuildOptionsMenu; any other
    // item only rebuilds the menu.
    const std::string text = hitItem->Text();
    if (text == "Add Page Breaks") m_bAddPageBreak = !m_bAddPageBreak;
    else if (text == "Landscape Mode") m_bLandscapeMode = !m_bLandscapeMode;
    RebuildOptionsMenu();
  });
}

void frmMain::RebuildOptionsMenu() {
  CatchAll("frmMain.Methods.RebuildOptionsMenu", [&] {
    while (m_DropDownMenu->Count() >= 1) m_DropDownMenu->Remove(0);

    // The menu is emptied and rebuilt on each change, so the check marks follow the two flags.
    auto pageBreaks = New<MenuItem>("Add Page Breaks");
    pageBreaks->Icon(Insert());
    if (m_bAddPageBreak) pageBreaks->Checked(true);
    m_DropDownMenu->Append(pageBreaks);

    auto landscape = New<MenuItem>("Landscape Mode");
    landscape->Icon(Landscape());
    if (m_bLandscapeMode) landscape->Checked(true);
    m_DropDownMenu->Append(landscape);
  });
}
