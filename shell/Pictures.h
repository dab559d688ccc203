#pragma once
// The program's pictures, each loaded from the bundle's Resources folder on first
// use and kept for the run. A picture that does not load yields nil and is tried
// again at the next call.
#include "platform/framework/Picture.h"

Ref<Picture> abouticon();
Ref<Picture> abouticonmask();
Ref<Picture> Delete();
Ref<Picture> DeleteAll();
Ref<Picture> Open();
Ref<Picture> checked();  // white drawn transparent
Ref<Picture> Landscape();
Ref<Picture> LibrarySelection();
Ref<Picture> LibrarySelectionGray();
Ref<Picture> Up();    // the descending sort
Ref<Picture> Down();  // the ascending sort
Ref<Picture> Save();
Ref<Picture> Settings();
Ref<Picture> Insert();

// Forgets every loaded picture (tests).
void ResetPictureCachesForTesting();
