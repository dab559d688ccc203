#pragma once
// The about window: icon, name, version and the rights notice.
#include "platform/framework/Window.h"

class winAbout : public Window {
 public:
  Ref<Canvas> cvsIcon() const { return ControlNamed<Canvas>("cvsIcon"); }
  Ref<Label> lblApp() const { return ControlNamed<Label>("lblApp"); }
  Ref<Label> lblVersion() const { return ControlNamed<Label>("lblVersion"); }
  Ref<Label> lblCopyright() const { return ControlNamed<Label>("lblCopyright"); }

  void cvsIcon_Paint(Canvas& sender, Graphics& g);

  // Draws icon, cut out by mask, at (0, 0) of g. A missing icon draws nothing; a
  // missing mask leaves the icon whole.
  static void DrawIcon(Graphics& g, const Ref<Picture>& icon, const Ref<Picture>& mask);

  // The stored rights notice (three lines separated by CR).
  static const char* const kRightsNotice;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;

 private:
  void _CreateControls0();
};

// The open about window, or a new one (shown at once).
Ref<class winAbout> winAbout();
