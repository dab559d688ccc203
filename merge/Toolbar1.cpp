/*
 * Builds the toolbar's ten items from one table. Each row gives the member that keeps the button,
 * its name, style, enabled state, caption, help tag and an optional picture function. The loop
 * makes one ToolButton per row and appends it in table order, so the table's order is the display
 * order. Only Add Doc, Settings and the three separators start enabled; the list commands are
 * switched on later from the main window.
 */
#include "merge/Toolbar1.h"

#include "shell/Pictures.h"

namespace {

// A row of the table of items below.
struct ItemRow {
  // A pointer to the Toolbar1 member that receives the button, so one loop can fill all ten
  // fields.
  Ref<ToolButton> Toolbar1::*property;
  const char* name;
  int style;
  bool enabled;
  const char* caption;
  const char* helpTag;
  Ref<Picture> (*icon)();  // nullptr for the separators
};

}  // namespace

Toolbar1::Toolbar1() {
  const ItemRow items[] = {
      {&Toolbar1::tbAdd, "tbAdd", ToolButton::ToolStylePushButton, true, "Add Doc", "Add a document to the list",
       ::Open},
      {&Toolbar1::tbMerge, "tbMerge", ToolButton::ToolStylePushButton, false, "Merge Docs", "Merge the docs together",
       ::Save},
      {&Toolbar1::ToolItem3, "ToolItem3", ToolButton::ToolStyleSeparator, true, "Untitled", "", nullptr},
      {&Toolbar1::tbRemove, "tbRemove", ToolButton::ToolStylePushButton, false, "Remove",
       "Remove selected docs from the list.", ::Delete},
      {&Toolbar1::tbRemoveAll, "tbRemoveAll", ToolButton::ToolStylePushButton, false, "Remove All",
       "Remove all files from the list", ::DeleteAll},
      {&Toolbar1::ToolItem5, "ToolItem5", ToolButton::ToolStyleSeparator, true, "Untitled", "", nullptr},
      {&Toolbar1::tbSort, "tbSort", ToolButton::ToolStylePushButton, false, "Sort", "Sort list alphabetically",
       ::Down},
      {&Toolbar1::tbReverseSort, "tbReverseSort", ToolButton::ToolStylePushButton, false, "Reverse Sort",
       "Sort list reverse alphabetically", ::Up},
      {&Toolbar1::ToolItem1, "ToolItem1", ToolButton::ToolStyleSeparator, true, "Untitled", "", nullptr},
      {&Toolbar1::tbSettings, "tbSettings", ToolButton::ToolStyleDropDown, true, "Settings", "Choose merge settings",
       ::Settings},
  };
  for (const auto& row : items) {
    auto button = New<ToolButton>();
    // The button is kept in the member named by the row and, after Append below, in the toolbar
    // itself.
    this->*row.property = button;
    button->Name(row.name);
    button->Style(row.style);
    button->Enabled(row.enabled);
    button->Caption(row.caption);
    button->HelpTag(row.helpTag);
    // A missing picture leaves the button without an icon.
    if (row.icon) button->Icon(row.icon());
    // Appending in loop order puts each separator between the groups it divides.
    Append(button);
  }
}
