#pragma once
// The scriptable word processor: the commands a merge script sends to "Microsoft Word",
// carried out by a private, headless LibreOffice. No UNO type appears here.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/word/Errors.h"

namespace word {

// Reads <bundle>/Contents/Resources/office.conf (key=value lines: program,
// start-timeout and command-timeout in seconds, memory-limit in megabytes); missing
// keys keep their defaults.
Options ReadOptions(const std::filesystem::path& appBundle);

// The application bundle in the Applications folder, or an Error (-10814).
std::filesystem::path FindWordApplication(const std::filesystem::path& applications);

using DocumentId = int;

// One session of the word processor. The office starts at the first command that
// needs it and always ends with this object (or at Quit). All paths are UTF-8.
class WordProcessor {
 public:
  explicit WordProcessor(Options options);
  ~WordProcessor();
  WordProcessor(const WordProcessor&) = delete;
  WordProcessor& operator=(const WordProcessor&) = delete;

  void Activate();
  DocumentId CreateNewDocument();
  // Opens a Word document hidden and read-only; it becomes the active document.
  DocumentId Open(const std::string& path);
  // The open document of that file name (the most recently opened one).
  DocumentId DocumentNamed(const std::string& name);
  DocumentId ActiveDocument();
  void ActivateDocument(DocumentId doc);
  // The document's whole content becomes its selection.
  void SelectAll(DocumentId doc);
  // Copies the active document's selection, within the office.
  void CopySelection();
  // Pastes at the active document's insertion point (its end), in a paragraph of its own.
  void PasteSelection();
  void InsertPageBreak();
  void TogglePortrait(DocumentId doc);
  // Writes the document in the format the path's extension names, atomically.
  void SaveAs(DocumentId doc, const std::string& path);
  void Close(DocumentId doc);
  // Closes every document unsaved and ends the office.
  void Quit();
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace word
