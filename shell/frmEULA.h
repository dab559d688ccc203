#pragma once
// The licence-agreement window, shown at start until the user agrees.
#include "platform/framework/Window.h"

class frmEULA : public Window {
 public:
  Ref<PushButton> btnDisagree() const { return ControlNamed<PushButton>("btnDisagree"); }
  Ref<PushButton> btnAgree() const { return ControlNamed<PushButton>("btnAgree"); }
  Ref<TextArea> txtEULA() const { return ControlNamed<TextArea>("txtEULA"); }

  void btnDisagree_Action(PushButton& sender);
  void btnAgree_Action(PushButton& sender);

  // The agreement as stored: 34 lines, each ended by CR.
  static const char* const kAgreementText;
  // The file in the support folder that says the user has agreed.
  static const char* const kAgreedMarker;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;

 private:
  void _CreateControls0();
};

// The open agreement window, or a new, hidden one.
Ref<class frmEULA> frmEULA();
