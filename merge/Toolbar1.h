#pragma once
// The main window's toolbar: its ten items, built when the toolbar is made.
#include "platform/framework/Toolbar.h"

class Toolbar1 : public Toolbar {
 public:
  Toolbar1();

  // The items, in display order. Nothing reads these: callers find an item by its
  // name (ToolbarExtensions::Item).
  Ref<ToolButton> tbAdd, tbMerge, ToolItem3, tbRemove, tbRemoveAll, ToolItem5, tbSort, tbReverseSort, ToolItem1,
      tbSettings;
};
