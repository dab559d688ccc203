#include "shell/MenuBar1.h"

namespace {

Ref<class MenuBar1> _implicitInstance;

struct ItemSpec {
  enum Kind { Item, Quit, AppleMenu } kind;
  const char* name;
  const char* text;
  const char* shortcut;  // nullptr: none
  bool autoEnable;
};

// One menu: the menu item appended to the bar, then its items looked up by name.
void BuildMenu(MenuBar& bar, const char* name, const char* text, std::initializer_list<ItemSpec> items) {
  auto menu = New<MenuItem>();
  menu->Name(name);
  menu->AutoEnable(true);
  menu->Text(text);
  menu->KeyboardShortcut("");
  bar.Append(menu);
  for (const auto& spec : items) {
    Ref<MenuItem> item;
    switch (spec.kind) {
      case ItemSpec::Quit: item = New<QuitMenuItem>(); break;
      case ItemSpec::AppleMenu: item = New<AppleMenuItem>(); break;
      default: item = New<MenuItem>();
    }
    item->Name(spec.name);
    item->AutoEnable(spec.autoEnable);
    item->Text(spec.text);
    if (spec.shortcut) item->KeyboardShortcut(spec.shortcut);
    bar.Child(name)->Append(item);
  }
}

}  // namespace

MenuBar1::MenuBar1() {
  FileMenu();
  EditMenu();
  HelpMenu();
}

void MenuBar1::FileMenu() {
  BuildMenu(*this, "FileMenu", "&File", {{ItemSpec::Quit, "FileQuit", "Quit", "Cmd+Cmd+Q", true}});
}

void MenuBar1::EditMenu() {
  BuildMenu(*this, "EditMenu", "&Edit",
            {{ItemSpec::Item, "EditUndo", "Undo", "Cmd+Z", true},
             {ItemSpec::Item, "UntitledMenu1", "-", nullptr, true},
             {ItemSpec::Item, "EditCut", "Cut", "Cmd+X", true},
             {ItemSpec::Item, "EditCopy", "Copy", "Cmd+C", true},
             {ItemSpec::Item, "EditPaste", "Paste", "Cmd+V", true},
             {ItemSpec::Item, "EditClear", "Clear", nullptr, true}});
}

void MenuBar1::HelpMenu() {
  BuildMenu(*this, "HelpMenu", "&Help",
            {{ItemSpec::Item, "HelpCheckforupdate", "Check for &update...", "Cmd+U", true},
             {ItemSpec::Item, "UntitledMenu0", "-", nullptr, false},
             {ItemSpec::AppleMenu, "AppleAboutFoliary", "&About Foliary...", nullptr, true}});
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
