#pragma once
// The message log: one time-stamped entry per exception report.
#include "platform/framework/Window.h"

class winDebug : public Window {
 public:
  Ref<PushButton> btnClose() const { return ControlNamed<PushButton>("btnClose"); }
  Ref<PushButton> btnCopy() const { return ControlNamed<PushButton>("btnCopy"); }
  Ref<TextArea> txtLog() const { return ControlNamed<TextArea>("txtLog"); }

  void btnClose_Action(PushButton& sender);
  void btnCopy_Action(PushButton& sender);
  void txtLog_SelChange(TextArea& sender);
  bool _EditCopy_Action();
  // Writes one entry at the very end of the log.
  void Append(const std::string& report);

 protected:
  void Layout() override;
  void CreateControls() override;
  void AddMenuHandlers() override;

 private:
  void _CreateControls0();
};

// The open message-log window, or a new one (shown at once).
Ref<class winDebug> winDebug();
