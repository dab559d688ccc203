#pragma once
// The per-user support folder: ~/Library/Application Support/Marrowfell.
#include "platform/framework/FolderItem.h"

namespace modApplicationSupport {
// The support folder, created where missing; nil when it cannot be had as an item.
Ref<FolderItem> UserApplicationSupport();
}
