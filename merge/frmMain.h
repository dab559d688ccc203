#pragma once
// The main window.
#include "platform/framework/Window.h"

class frmMain : public Window {
 public:
  void RefillListbox();

 protected:
  void Layout() override;
};
