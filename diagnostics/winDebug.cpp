/*
 * The message-log window: Layout sets its size and frame, _CreateControls0 builds the close and
 * copy buttons and the log text area and connects their events to the handlers, and Append adds
 * report entries at the end of the log. The copy button follows the log's selection, enabled only
 * while text is selected.
 */
#include "diagnostics/winDebug.h"

#include "platform/framework/Clipboard.h"
#include "platform/framework/Date.h"

Ref<class winDebug> winDebug() {
  // Returns the window already open, or creates a new one.
  return Window::OpenOrCreate<class winDebug>();
}

void winDebug::Layout() {
  Title("Foliary Message Log");
  Width(448);
  Height(292);
  MinWidth(64);
  MinHeight(64);
  MaxWidth(32000);
  MaxHeight(32000);
  Frame(3);
  Placement(0);
  Visible(true);
  Resizeable(true);
  LiveResize(true);
  CloseButton(true);
  MinimizeButton(true);
  MaximizeButton(true);
  MenuBarVisible(true);
}

void winDebug::CreateControls() { _CreateControls0(); }

void winDebug::_CreateControls0() {
  auto close = AddNewControl<PushButton>("btnClose");
  close->TextFont("System", 12);
  close->SetBounds(359, 252, 69, 20);
  close->SetLocks(false, false, true, true);
  close->TabIndex(0);
  close->Caption("Close");
  close->Default(false);
  close->Cancel(false);
  close->Enabled(true);
  // The lambda holds a raw pointer to the button; the window keeps the control.
  close->Action = [this, b = close.get()] { btnClose_Action(*b); };

  auto copy = AddNewControl<PushButton>("btnCopy");
  copy->SetBounds(278, 252, 69, 20);
  copy->SetLocks(false, false, true, true);
  copy->TabIndex(1);
  copy->Caption("Copy");
  copy->Default(false);
  copy->Cancel(false);
  // Copy starts disabled, because the empty log has no selection.
  copy->Enabled(false);
  copy->Action = [this, b = copy.get()] { btnCopy_Action(*b); };

  auto log = AddNewControl<TextArea>("txtLog");
  log->TextFont("Verdana", 10);
  log->SetBounds(20, 14, 408, 226);
  log->SetLocks(true, true, true, true);
  log->TabIndex(2);
  log->ReadOnly(false);
  log->ScrollBarVertical(true);
  log->AcceptTabs(false);
  log->Text("");
  // Each selection change re-evaluates whether Copy is enabled.
  log->SelChange = [this, t = log.get()] { txtLog_SelChange(*t); };
}

void winDebug::AddMenuHandlers() {
  AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
}

void winDebug::btnClose_Action(PushButton&) { Close(); }

void winDebug::btnCopy_Action(PushButton&) {
  Clipboard c;
  // Only the selected text is copied, not the whole log.
  c.SetText(txtLog()->SelText());
}

void winDebug::txtLog_SelChange(TextArea& sender) { btnCopy()->Enabled(sender.SelLength() > 0); }

bool winDebug::_EditCopy_Action() { return false; }

void winDebug::Append(const std::string& report) {
  auto log = txtLog();
  // Each entry starts with the current date and time in SQL form.
  std::string entry = Date().SQLDateTime() + ": " + report;
  // A blank line separates an entry from the previous one; the first entry has none.
  if (!log->Text().empty()) entry = EndOfLine() + EndOfLine() + entry;
  // The position is counted in UTF-16 code units, so the converted length places the caret after
  // the last character.
  log->SelStart(static_cast<int>(ConvertToUTF16(log->Text()).size()));
  log->SelLength(0);
  // Replacing the empty selection inserts the entry at that point.
  log->SelText(entry);
}
