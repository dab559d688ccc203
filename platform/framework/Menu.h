#pragma once
// Menus and menu items. A chosen item goes to the handler registered for its name:
// the front window's first, then the application's; unhandled standard items
// (quit, edit commands) get the framework's own behaviour.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Core.h"
#include "platform/framework/Picture.h"

class QAction;
class QMenu;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
 public:
  MenuItem();
  explicit MenuItem(const std::string& text);
  virtual ~MenuItem();

  void Name(const std::string& name) { name_ = name; }
  std::string Name() const { return name_; }
  void Text(const std::string& text);  // "-" makes a separator; "&" marks the access key
  std::string Text() const { return text_; }
  void KeyboardShortcut(const std::string& shortcut);  // "Cmd+Z", "Cmd+Cmd+Q"
  std::string KeyboardShortcut() const { return shortcut_; }
  void AutoEnable(bool value) { autoEnable_ = value; }
  bool AutoEnable() const { return autoEnable_; }
  void Visible(bool value);
  bool Visible() const { return visible_; }
  void Enabled(bool value);
  bool Enabled() const { return enabled_; }
  void Checked(bool value);
  bool Checked() const { return checked_; }
  void Icon(const Ref<Picture>& picture);
  Ref<Picture> Icon() const { return icon_; }

  void Append(const Ref<MenuItem>& item);
  int Count() const { return static_cast<int>(children_.size()); }
  Ref<MenuItem> Item(int index) const;
  void Remove(int index);
  // The first child with that name, searched depth-first through the submenus.
  Ref<MenuItem> Child(const std::string& name) const;
  MenuItem* Parent() const { return parent_; }

  bool IsSeparator() const { return text_ == "-"; }
  // Runs the item as if the user had chosen it.
  void Choose();
  // When set on an item, choosing any item below it calls this instead of the
  // handlers registered by name (a toolbar's drop-down menu).
  std::function<void(const Ref<MenuItem>& chosen)> SubmenuAction;

  QAction* Action();  // the item's action, made on first use
  QMenu* Menu();      // the item's submenu, made on first use

 private:
  void Update();
  std::string name_, text_, shortcut_;
  bool autoEnable_ = true, visible_ = true, enabled_ = true, checked_ = false;
  Ref<Picture> icon_;
  std::vector<Ref<MenuItem>> children_;
  MenuItem* parent_ = nullptr;
  QAction* action_ = nullptr;
  QMenu* menu_ = nullptr;
};

class MenuBar : public MenuItem {
 public:
  using MenuItem::MenuItem;
};

// The item whose action quits the application.
class QuitMenuItem : public MenuItem {
 public:
  using MenuItem::MenuItem;
};

// An item of the application menu (About). On Linux it stays in its own menu.
class AppleMenuItem : public MenuItem {
 public:
  using MenuItem::MenuItem;
};

// Sends a chosen item to the front window's handler, then to the application's,
// then to the framework's default. True when the command was handled.
bool DispatchMenuItem(MenuItem& item);
