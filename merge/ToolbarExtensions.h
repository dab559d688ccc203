#pragma once
// Finding a toolbar item by its name: the only way the main window reaches its
// toolbar's items.
#include <string>

#include "platform/framework/Toolbar.h"

namespace ToolbarExtensions {
// The first item of the toolbar whose Name is name, or nil.
Ref<ToolItem> Item(const Ref<Toolbar>& toolbar, const std::string& name);
}  // namespace ToolbarExtensions
