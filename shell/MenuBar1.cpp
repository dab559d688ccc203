#include "shell/MenuBar1.h"

namespace {

Ref<class MenuBar1> _implicitInstance;

// A row of the table of items below.
struct ItemRow {
  enum Kind { Item, Quit, AppleMenu } kind;
  const char* name;
  const char* text;
  const char* shortcut;  // nullptr: none
  bool autoEnable;
};

// One menu: the menu item appended to the bar, then its items looked up by name.
void BuildMenu(MenuBar& bar, const char* name, const char* text, std::initializer_list<ItemRow> items) {
  auto menu = New<MenuItem>();
  menu->Name(name);
  menu->AutoEnable(true);
  menu->Text(text);
  menu->KeyboardShortcut("");
  bar.Append(menu);
  for (const auto& row : items) {
    Ref<MenuItem> item;
    switch (row.kind) {
      case ItemRow::Quit: item = New<QuitMenuItem>(); break;
      case ItemRow::AppleMenu: item = New<AppleMenuItem>(); break;
      default: item = New<MenuItem>();
    }
    item->Name(row.name);
    item->AutoEnable(row.autoEnable);
    item->Text(row.text);
    if (row.shortcut) item->KeyboardShortcut(row.shortcut);
    bar.Child(name)->Append(item);
  }
}

}  // namespace

MenuBar1::MenuBar1() {
  FileMenu();
  EditMenu();
  HelpMenu();
}

// "Cmd+Cmd+Q" as the menu has always been defined; the framework reads it as Ctrl+Q.
void MenuBar1::FileMenu() {
  BuildMenu(*this, "FileMenu", "&File", {{ItemRow::Quit, "FileQuit", "Quit", "Cmd+Cmd+Q", true}});
}

void MenuBar1::EditMenu() {
  BuildMenu(*this, "EditMenu", "&Edit",
            {{ItemRow::Item, "EditUndo", "Undo", "Cmd+Z", true},
             {ItemRow::Item, "UntitledMenu1", "-", nullptr, true},
             {ItemRow::Item, "EditCut", "Cut", "Cmd+X", true},
             {ItemRow::Item, "EditCopy", "Copy", "Cmd+C", true},
             {ItemRow::Item, "EditPaste", "Paste", "Cmd+V", true},
             {ItemRow::Item, "EditClear", "Clear", nullptr, true}});
}

void MenuBar1::HelpMenu() {
  BuildMenu(*this, "HelpMenu", "&Help",
            {{ItemRow::Item, "HelpCheckforupdate", "Check for &update...", "Cmd+U", true},
             {ItemRow::Item, "UntitledMenu0", "-", nullptr, false},
             {ItemRow::AppleMenu, "AppleAboutFoliary", "&About Foliary...", nullptr, true}});
}

Ref<class MenuBar1> MenuBar1() {
  if (!_implicitInstance) {
    // Stored only once built: a failed build leaves nothing behind.
    auto bar = New<class MenuBar1>();
    _implicitInstance = bar;
  }
  return _implicitInstance;
}

void MenuBar1Release() { _implicitInstance = nullptr; }
