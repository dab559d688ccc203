/*
 * Builds the agreement window: its layout, a Disagree and an Agree button, and a read-only text
 * area holding the agreement. On open, the stored CR line endings are rewritten to the platform's.
 * Disagree sets the quitting flag and closes. Agree closes the window and then writes a marker
 * file into the per-user support folder. If any step of that fails, a headline and explanation
 * decoded from Base64 are shown instead. The factory returns the open window or creates a hidden
 * one.
 */
#include "shell/frmEULA.h"

#include "diagnostics/DebugGlobals.h"
#include "shell/Globals.h"
#include "shell/modApplicationSupport.h"

// The UTF-8 bytes of U+00A0 (no-break space), used after each sentence and between a section
// number and its title so wrapping never splits them.
#define NBSP "\xC2\xA0"

// Every line ends with CR alone; Event_Open rewrites these endings before the user sees them.
const char* const frmEULA::kAgreementText =
    "FOLIARY END USER LICENSE AGREEMENT\r"
    "\r"
    "Please read this agreement before you use Foliary." NBSP " By clicking Agree you accept its terms." NBSP " If you do not accept them, click Disagree and do not use the program.\r"
    "\r"
    "1." NBSP NBSP "LICENSE\r"
    "Marrowfell grants you a personal, non-exclusive license to install and use Foliary on each computer that you own or control." NBSP " The program is licensed to you, not sold, and Marrowfell keeps all rights that this agreement does not expressly give you.\r"
    "\r"
    "2." NBSP NBSP "RESTRICTIONS\r"
    "You may not rent, lease, lend or sell the program, and you may not remove its copyright notices." NBSP " You may not reverse engineer, decompile or disassemble it, except as far as the law applicable to you allows it.\r"
    "\r"
    "3." NBSP NBSP "YOUR DOCUMENTS\r"
    "Foliary only reads the documents that you choose and writes the new file that you name." NBSP " It never changes, moves or deletes the documents in its list." NBSP " Your documents remain yours: Marrowfell claims no rights in them and receives no copies of them.\r"
    "\r"
    "4." NBSP NBSP "INFORMATION SENT\r"
    "At most once in 24" NBSP "hours, and whenever you ask, Foliary asks the Marrowfell web server for the number of the newest version." NBSP " It sends nothing else with that question.\r"
    "When the program meets an unexpected error, it sends an error report to Marrowfell: the program's name, its version and where the error occurred." NBSP " Neither message holds your documents, their names or your name.\r"
    "\r"
    "5." NBSP NBSP "OTHER SOFTWARE\r"
    "Foliary needs a word processor that you obtain and license separately." NBSP " That software is not part of Foliary." NBSP " Marrowfell is not responsible for it.\r"
    "\r"
    "6." NBSP NBSP "NO WARRANTY\r"
    "The program is provided \"as is\", without warranty of any kind, express or implied." NBSP " Marrowfell does not warrant that it is free of errors or that it suits your purpose." NBSP " Keep copies of all your documents.\r"
    "\r"
    "7." NBSP NBSP "LIMITATION OF LIABILITY\r"
    "As far as the law allows, Marrowfell is not liable for any indirect or consequential loss, or for lost data or profits, that arises from the use of the program, even if it was told that such loss might occur.\r"
    "\r"
    "8." NBSP NBSP "TERMINATION\r"
    "This license ends at once if you break its terms." NBSP " You must then stop using the program and delete every copy of it.\r"
    "\r"
    "9." NBSP NBSP "GENERAL\r"
    "If a part of this agreement cannot be enforced, the rest remains in force." NBSP " This is the whole agreement between you and Marrowfell about the program.\r"
    "\r"
    "Marrowfell\r"
    "www.marrowfell.com\r";

#undef NBSP

// Only btnAgree_Action writes this file, and it always puts the single line "agreed" in it.
const char* const frmEULA::kAgreedMarker = "QK2xAgreed";

namespace {
// "Agreement" and its explanation, in Base64 as ever, decoded only when shown.
const char* const kFailureHeadline = "QWdyZWVtZW50";
// Decoded only inside btnAgree_Action's failure handler.
const char* const kFailureExplanation =
    "WW91IHdpbGwgbmVlZCB0byBtb3ZlIHRoZSBwcm9ncmFtIHRvIGEgd3JpdGFibGUgZHJpdmUgYmVmb3JlIHRoaXMgd2luZG93IHdpbGwgc3RvcCBh"
    "cHBlYXJpbmcu";
}  // namespace

// Returns the window already open if there is one, so a second call does not stack a second
// agreement.
Ref<class frmEULA> frmEULA() {
  return Window::OpenOrCreate<class frmEULA>();
}

void frmEULA::Layout() {
  Title("End User License Agreement");
  Width(588);
  Height(347);
  MinWidth(64);
  MinHeight(64);
  MaxWidth(32000);
  MaxHeight(32000);
  Placement(2);
  Frame(0);
  // Created hidden: whoever calls the factory decides when to show it.
  Visible(false);
  CloseButton(true);
  MinimizeButton(true);
  MaximizeButton(true);
  Resizeable(true);
  LiveResize(false);
}

void frmEULA::CreateControls() { _CreateControls0(); }

void frmEULA::_CreateControls0() {
  // Every button shares the font, the top edge at 307 and the height of 20. That puts the bottom
  // edge at 327, 20 above the window's bottom at 347, and the buttons sit 20 below the text area,
  // which ends at 14 + 273 = 287.
  auto addButton = [this](const char* name, int left, int width, const char* caption, bool isDefault, int tab,
                          void (frmEULA::*handler)(PushButton&)) {
    auto b = AddNewControl<PushButton>(name);
    b->TextFont("System", 12);
    b->SetBounds(left, 307, width, 20);
    b->SetLocks(false, false, false, false);
    b->TabIndex(tab);
    b->Caption(caption);
    b->Default(isDefault);
    b->Cancel(false);
    // A member-function pointer lets one lambda serve both buttons; the handler receives its own
    // button as the sender.
    b->Action = [this, handler, raw = b.get()] { (this->*handler)(*raw); };
  };
  // Disagree is the button marked default, and it comes first in tab order (0), then Agree (1),
  // then the text (2).
  addButton("btnDisagree", 216, 78, "Disagree", true, 0, &frmEULA::btnDisagree_Action);
  addButton("btnAgree", 318, 75, "Agree", false, 1, &frmEULA::btnAgree_Action);

  // At left 20 and 548 wide, the text area ends at 568, leaving 20 at the right of the 588-wide
  // window.
  auto text = AddNewControl<TextArea>("txtEULA");
  text->TextFont("System", 12);
  text->SetBounds(20, 14, 548, 273);
  text->SetLocks(false, false, false, false);
  text->TabIndex(2);
  text->ReadOnly(true);
  text->ScrollBarVertical(true);
  text->AcceptTabs(false);
  text->Text(kAgreementText);
}

void frmEULA::Event_Open() {
  CatchAll("frmEULA.Events.Open", [&] {
    auto text = txtEULA();
    // Text set at creation still has CR endings; converting them here matches EndOfLine() on the
    // running platform.
    text->Text(ReplaceLineEndings(text->Text(), EndOfLine()));
  });
}

void frmEULA::btnDisagree_Action(PushButton&) {
  // The flag is set before Close, so it is already true while the window closes.
  Globals::m_bQuitting = true;
  Close();
}

void frmEULA::btnAgree_Action(PushButton&) {
  try {
    // The window closes first, so it goes away even if writing the marker fails; the message then
    // explains why it will come back.
    Close();
    auto marker = modApplicationSupport::UserApplicationSupport()->Child(kAgreedMarker);
    // An existing marker is removed first, so the new file holds only the one line.
    if (marker->Exists()) marker->Delete();
    auto out = marker->CreateTextFile();
    out->WriteLine("agreed");
    out->Close();
  } catch (...) {
    // Not reported: the user only needs to know why the window will come back.
    Globals::MessageBox(DecodeBase64(kFailureHeadline), DecodeBase64(kFailureExplanation));
  }
}
