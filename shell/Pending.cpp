// Stand-ins for pieces that are still being built; each goes when its real one lands.
#include "diagnostics/UpdateCheck.h"
#include "shell/UserModule.h"
#include "shell/frmEULA.h"

void UpdateCheck(bool) {}
namespace UserModule {
void BirthdayCheck() {}
}  // namespace UserModule
Ref<class frmEULA> frmEULA() {
  if (auto open = Window::FindOpen<class frmEULA>()) return open;
  return Window::Create<class frmEULA>();
}
#include "shell/winAbout.h"
Ref<class winAbout> winAbout() {
  if (auto open = Window::FindOpen<class winAbout>()) return open;
  return Window::Create<class winAbout>();
}
