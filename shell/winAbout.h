#pragma once
// The about window.
#include "platform/framework/Window.h"

class winAbout : public Window {
 public:
  // (built by the about-window work)
};

// The open about window, or a new one (shown at once).
Ref<class winAbout> winAbout();
