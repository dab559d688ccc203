#pragma once
// A window's toolbar: push buttons, separators and drop-down buttons with a menu,
// shown along the top of the window (not among the content controls).
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Core.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Picture.h"
#include "platform/framework/Window.h"

class QAction;
class QToolBar;
class Toolbar;

class ToolItem : public std::enable_shared_from_this<ToolItem> {
 public:
  ToolItem();
  virtual ~ToolItem();
  ToolItem(const ToolItem&) = delete;
  ToolItem& operator=(const ToolItem&) = delete;

  void Name(const std::string& name);
  std::string Name() const { return name_; }
  void Caption(const std::string& text);
  std::string Caption() const { return caption_; }
  void HelpTag(const std::string& text);
  std::string HelpTag() const { return helpTag_; }
  void Icon(const Ref<Picture>& picture);
  Ref<Picture> Icon() const { return icon_; }
  void Enabled(bool value);
  bool Enabled() const { return enabled_; }

  // The item's action; its object name is the item's Name. Once the item is
  // appended to a toolbar the action belongs to the toolbar's widget.
  QAction* Action() const { return action_; }

 protected:
  friend class Toolbar;
  virtual void Attached() {}  // the item's button now exists in the toolbar
  Toolbar* toolbar_ = nullptr;
  QAction* action_;

 private:
  std::string name_, caption_, helpTag_;
  bool enabled_ = true;
  Ref<Picture> icon_;
};

class ToolButton : public ToolItem {
 public:
  static constexpr int ToolStylePushButton = 0;
  static constexpr int ToolStyleSeparator = 1;
  static constexpr int ToolStyleToggleButton = 2;
  static constexpr int ToolStyleDropDown = 3;

  ~ToolButton() override;
  void Style(int style);
  int Style() const { return style_; }
  // The menu a drop-down button opens; choosing one of its entries raises the
  // toolbar's DropDownMenuAction event.
  void DropDownMenu(const Ref<MenuItem>& menu);
  Ref<MenuItem> DropDownMenu() const { return menu_; }

 protected:
  void Attached() override;

 private:
  int style_ = ToolStylePushButton;
  Ref<MenuItem> menu_;
};

class Toolbar : public Control {
 public:
  Toolbar();
  ~Toolbar() override;

  bool InContentArea() const override { return false; }

  void Append(const Ref<ToolItem>& item);
  void Insert(int index, const Ref<ToolItem>& item);
  void Remove(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  Ref<ToolItem> Item(int index) const;

  // Events for the owner.
  std::function<void(const Ref<ToolItem>& item)> Action;
  std::function<void()> Open;
  std::function<void(const Ref<ToolItem>& item, const Ref<MenuItem>& chosen)> DropDownMenuAction;

  // Places the toolbar in its window, then raises Open.
  void Event_Open() override;
  QToolBar* Bar() const;

 protected:
  virtual void Event_Action(const Ref<ToolItem>& item);
  virtual void Event_DropDownMenuAction(const Ref<ToolItem>& item, const Ref<MenuItem>& chosen);

 private:
  friend class ToolItem;
  friend class ToolButton;
  std::vector<Ref<ToolItem>> items_;
};
