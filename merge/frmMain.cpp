#include "merge/frmMain.h"

#include "shell/MenuBar1.h"

// A bare window until the document list lands.
void frmMain::Layout() {
  MenuBar(MenuBar1());
  Title("Foliary");
  Width(475);
  Height(371);
  Visible(false);
}

void frmMain::RefillListbox() {}
