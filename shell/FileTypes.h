#pragma once
// The program's two file types: "Word Document" and "Prefs File".
#include "platform/framework/FileType.h"

namespace FileTypes {
extern Ref<FileType> pPrefsFile;
extern Ref<FileType> pWordDocument;
// Builds and registers both types; called once, before the application object exists.
void _Initialize();
Ref<FileType> WordDocument();
// Lets go of both types when the program ends.
void Release();
}  // namespace FileTypes
