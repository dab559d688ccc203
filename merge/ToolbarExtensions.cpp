/*
 * Looks up a toolbar item by name with a linear scan over the items in order; the first match wins
 * and no match gives null.
 */
#include "merge/ToolbarExtensions.h"

#include "diagnostics/DebugGlobals.h"

namespace ToolbarExtensions {

Ref<ToolItem> Item(const Ref<Toolbar>& toolbar, const std::string& name) {
  return CatchAll("ToolbarExtensions.Methods.Item", Ref<ToolItem>(), [&]() -> Ref<ToolItem> {
    int n = toolbar->Count();
    for (int i = 0; i < n; ++i) {
      auto item = toolbar->Item(i);
      if (item->Name() == name) return item;
    }
    return nullptr;
  });
}

}  // namespace ToolbarExtensions
