#pragma once
// What a drag carries to a control: here the file references of the dragged items,
// walked one after the other with NextItem.
#include <vector>

#include "platform/framework/Core.h"
#include "platform/framework/FolderItem.h"

class DragItem {
 public:
  DragItem() = default;
  explicit DragItem(std::vector<Ref<::FolderItem>> items) : items_(std::move(items)) {}

  // True when the current item carries a file reference.
  bool FolderItemAvailable() const { return current_ < items_.size() && static_cast<bool>(items_[current_]); }
  // The current item's file reference, or nil.
  Ref<::FolderItem> FolderItem() const { return current_ < items_.size() ? items_[current_] : nullptr; }
  // Moves to the next item; false when there is none.
  bool NextItem() {
    if (current_ + 1 >= items_.size()) return false;
    ++current_;
    return true;
  }
  int ItemCount() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<Ref<::FolderItem>> items_;
  size_t current_ = 0;
};
