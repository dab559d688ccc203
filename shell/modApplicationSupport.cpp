#include "shell/modApplicationSupport.h"

namespace modApplicationSupport {

Ref<FolderItem> UserApplicationSupport() {
  // Home itself: the desktop folder may be home, or lie anywhere else.
  auto home = SpecialFolder::UserHome();
  auto library = home->Child("Library");
  // A Linux home has no Library folder: make it, or nothing below it could be made.
  if (!library->Exists()) library->CreateAsFolder();
  auto support = library->Child("Application Support");
  if (!support) return nullptr;
  if (!support->Exists()) support->CreateAsFolder();
  auto maker = support->Child("Marrowfell");
  if (!maker) return nullptr;
  if (!maker->Exists()) maker->CreateAsFolder();
  return maker;
}

}  // namespace modApplicationSupport
