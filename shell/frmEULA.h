#pragma once
// The licence-agreement window.
#include "platform/framework/Window.h"

class frmEULA : public Window {
 public:
  // (built by the licence-agreement work)
};

// The open agreement window, or a new, hidden one.
Ref<class frmEULA> frmEULA();
