#pragma once
// The main window: the document list, the toolbar with the list and merge
// commands, the document count, the progress bar and the status line.
#include <cstdint>
#include <string>

#include "merge/LibraryListBox.h"
#include "merge/Toolbar1.h"
#include "platform/framework/DragItem.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Window.h"

class frmMain : public Window {
 public:
  // Controls.
  Ref<LibraryListBox> lst() const { return ControlNamed<LibraryListBox>("lst"); }
  Ref<Label> lbl() const { return ControlNamed<Label>("lbl"); }
  Ref<ProgressBar> pBar() const { return ControlNamed<ProgressBar>("pBar"); }
  Ref<GroupBox> grp() const { return ControlNamed<GroupBox>("grp"); }
  Ref<Label> lblStatus() const { return ControlNamed<Label>("lblStatus"); }
  Ref<Toolbar1> Toolbar11() const { return ControlNamed<Toolbar1>("Toolbar11"); }
  Ref<Label> lblDocInfo() const { return ControlNamed<Label>("lblDocInfo"); }

  // Events of the document list.
  bool lst_CellClick(LibraryListBox& sender, int row, int column, int x, int y);
  void lst_DropObject(LibraryListBox& sender, const Ref<DragItem>& obj, int action);
  bool lst_KeyDown(LibraryListBox& sender, const std::string& key);
  bool lst_DragRow(LibraryListBox& sender, const Ref<DragItem>& drag, int row);
  void lst_Open(LibraryListBox& sender);
  bool lst_DragReorderRows(LibraryListBox& sender, int newPosition, int parentRow);
  bool lst_HeaderPressed(LibraryListBox& sender, int column);
  void lst_Change(LibraryListBox& sender);

  // Events of the toolbar.
  void Toolbar11_Action(Toolbar1& sender, const Ref<ToolItem>& item);
  void Toolbar11_Open(Toolbar1& sender);
  void Toolbar11_DropDownMenuAction(Toolbar1& sender, const Ref<ToolItem>& item, const Ref<MenuItem>& hitItem);

  // The items of the window's menu bar.
  Ref<MenuItem> HelpMenu() const;
  Ref<AppleMenuItem> AppleAboutFoliary() const;
  Ref<MenuItem> UntitledMenu0() const;
  Ref<MenuItem> HelpCheckforupdate() const;
  Ref<MenuItem> EditMenu() const;
  Ref<MenuItem> EditClear() const;
  Ref<MenuItem> EditPaste() const;
  Ref<MenuItem> EditCopy() const;
  Ref<MenuItem> EditCut() const;
  Ref<MenuItem> UntitledMenu1() const;
  Ref<MenuItem> EditUndo() const;
  Ref<MenuItem> FileMenu() const;
  Ref<QuitMenuItem> FileQuit() const;

  void Event_Close() override;
  void Event_Open() override;
  bool _AppleAboutFoliary_Action();

  // Rebuilds the rows, the count label and the toolbar's states from the list.
  void RefillListbox();

 protected:
  void Layout() override;
  void CreateControls() override;
  void _CreateControls0();
  void AddMenuHandlers() override;

  void AddDoc();
  void DoDelete();
  void DoDeleteAll();
  void DoMerge();
  void RebuildOptionsMenu();
  void SortListbox(bool ascending);

  int32_t iOrder = 0;             // the last sort: 1 ascending, -1 descending
  bool m_bAddPageBreak = false;   // "Add Page Breaks"
  bool m_bLandscapeMode = false;  // "Landscape Mode"
  Ref<MenuItem> m_DropDownMenu;   // the Settings drop-down
  int32_t oldRow = 0;             // the row last clicked or dragged; -1 none

 private:
  Ref<MenuItem> MenuItemNamed(const std::string& name) const;
  bool mergeRunning_ = false;  // from the save dialog to the merge's own refill
};
