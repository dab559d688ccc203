/*
 * Builds a fixed-size about window with an icon canvas and three centred labels. On open, the
 * version label is filled in from the registered application's four version numbers. The canvas
 * paints the icon cut out by its mask. The factory returns the open window or a new one, which
 * Layout makes visible at once.
 */
#include "shell/winAbout.h"

#include "platform/framework/Application.h"
#include "shell/Pictures.h"

const char* const winAbout::kRightsNotice =
    "Copyright \xC2\xA9 2009 - 2026 by\r"
    "Marrowfell.\r"
    "All rights reserved.";

Ref<class winAbout> winAbout() {
  return Window::OpenOrCreate<class winAbout>();
}

void winAbout::Layout() {
  Title("About Foliary");
  Width(285);
  Height(190);
  MinWidth(64);
  MinHeight(64);
  MaxWidth(32000);
  MaxHeight(32000);
  Placement(2);
  Frame(0);
  // Unlike the agreement window, this one is shown as soon as it is created.
  Visible(true);
  CloseButton(true);
  MinimizeButton(false);
  MaximizeButton(false);
  Resizeable(false);
}

void winAbout::CreateControls() { _CreateControls0(); }

void winAbout::_CreateControls0() {
  auto icon = AddNewControl<Canvas>("cvsIcon");
  icon->SetBounds(110, 14, 64, 64);
  icon->SetLocks(true, true, false, false);
  // The canvas's paint event forwards to cvsIcon_Paint, passing the canvas itself as the sender.
  icon->Paint = [this, c = icon.get()](Graphics& g) { cvsIcon_Paint(*c, g); };

  struct LabelLayout {
    const char* name;
    int left, top, width, height;
    const char* font;
    bool bold, multiline;
    const char* text;
  };
  // Each row is centred on x = 142, close to half of the 285-wide window: 92 + 100/2, 67 + 150/2
  // and 42 + 200/2 all give 142, as does the icon at 110 + 64/2.
  const LabelLayout labels[] = {
      {"lblApp", 92, 87, 100, 20, "System", true, false, "Foliary"},
      {"lblVersion", 67, 111, 150, 20, "SmallSystem", false, false, ""},
      {"lblCopyright", 42, 136, 200, 45, "SmallSystem", false, true, kRightsNotice},
  };
  for (const auto& row : labels) {
    auto label = AddNewControl<Label>(row.name);
    label->TextFont(row.font, 0, row.bold);
    label->SetBounds(row.left, row.top, row.width, row.height);
    label->SetLocks(true, true, false, false);
    label->TextAlign(1);
    label->Multiline(row.multiline);
    label->TextColor(RGB(0, 0, 0));
    label->Text(row.text);
  }
}

void winAbout::Event_Open() {
  auto app = Application::Registered();
  // Major 2, minor 1, bug 0 and non-release 5, for example, give "Version 2.1.0 (5)".
  lblVersion()->Text("Version " + Str(app->MajorVersion) + "." + Str(app->MinorVersion) + "." +
                     Str(app->BugVersion) + " (" + Str(app->NonReleaseVersion) + ")");
}

void winAbout::cvsIcon_Paint(Canvas&, Graphics& g) { DrawIcon(g, abouticon(), abouticonmask()); }

void winAbout::DrawIcon(Graphics& g, const Ref<Picture>& icon, const Ref<Picture>& mask) {
  if (!icon) return;
  // 64 by 64, the canvas's size; the icon is drawn into it first so the mask can then be applied
  // to it.
  auto composed = New<Picture>(64, 64, 32);
  composed->Graphics()->DrawPicture(icon, 0, 0);
  // Asking for the mask creates it (all opaque) when there is none yet.
  auto cutout = composed->Mask();
  // The mask is drawn into the composed picture's own mask, so its pixels decide which parts of
  // the icon show.
  if (mask) cutout->Graphics()->DrawPicture(mask, 0, 0);
  g.DrawPicture(composed, 0, 0);
}
