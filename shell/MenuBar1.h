#pragma once
// The one menu bar: File, Edit and Help.
#include "platform/framework/Menu.h"

class MenuBar1 : public MenuBar {
 public:
  MenuBar1();
  virtual void FileMenu();
  virtual void EditMenu();
  virtual void HelpMenu();
};

// The shared menu bar, built on first use.
Ref<class MenuBar1> MenuBar1();
// Lets go of the shared menu bar when the program ends (and in tests).
void MenuBar1Release();
