/*
 * Creates and registers the program's two file types, each with its type and creator codes, and
 * keeps them in module globals. Release clears both references at shutdown.
 */
#include "shell/FileTypes.h"

namespace FileTypes {

Ref<FileType> pPrefsFile;
Ref<FileType> pWordDocument;

void _Initialize() {
  pPrefsFile = New<FileType>();
  pPrefsFile->Name = "Prefs File";
  // The prefs type has no extension.
  pPrefsFile->Extensions = "";
  pPrefsFile->MacType = "pref";
  pPrefsFile->MacCreator = "FLRY";
  FileType::Register(pPrefsFile);

  pWordDocument = New<FileType>();
  pWordDocument->Name = "Word Document";
  pWordDocument->Extensions = ".doc;.docx;.dot;.dotx";
  pWordDocument->MacType = "W8BN";
  pWordDocument->MacCreator = "MSWD";
  FileType::Register(pWordDocument);
}

Ref<FileType> WordDocument() { return pWordDocument; }

void Release() {
  pPrefsFile = nullptr;
  pWordDocument = nullptr;
}

}  // namespace FileTypes
