#pragma once
// The scriptable word processor: the commands a merge script sends to "Microsoft Word",
// carried out by a private, headless LibreOffice. No UNO type appears here.
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace word {

// A failed command: an AppleScript error number and a one-line message.
class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& message) : std::runtime_error(message), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

// Error numbers (AppleScript's own where one fits).
namespace errors {
constexpr int kFileNotFound = -43;          // fnfErr
constexpr int kFolderNotFound = -120;       // dirNFErr
constexpr int kIO = -36;                    // ioErr
constexpr int kPermission = -54;            // permErr: the file cannot be read
constexpr int kMemoryFull = -108;           // memFullErr: the office ran out of memory
constexpr int kWritePermission = -61;       // wrPermErr: the target cannot be written
constexpr int kConnectionInvalid = -609;    // the office went away
constexpr int kWrongType = -1700;           // can't make some data into the expected type
constexpr int kNotWordDocument = -1702;     // not a Word document, or damaged
constexpr int kTimeout = -1712;             // a command ran out of time
constexpr int kCantGet = -1728;             // no such document / nothing to paste
constexpr int kPasswordProtected = -10004;  // encrypted document: nothing is asked
constexpr int kCantLaunch = -10810;         // the office did not start
constexpr int kAppNotFound = -10814;        // no word processor in the Applications folder
}  // namespace errors

struct Options {
  // LibreOffice's program folder (soffice.bin, fundamentalrc, types.rdb).
  std::filesystem::path program = "/usr/lib/libreoffice/program";
  // Start-up (including the first-run restart) is bounded.
  std::chrono::milliseconds startTimeout{30000};
  // A command ends once the office has made no progress for commandTimeout: a busy
  // office may take as long as it needs, up to commandLimit.
  std::chrono::milliseconds commandTimeout{30000};
  std::chrono::milliseconds commandLimit{std::chrono::minutes(15)};
  // Shutdown: after this the office is killed.
  std::chrono::milliseconds quitTimeout{10000};
  // The office's address space in bytes; 0: half the machine's memory.
  unsigned long long memoryLimit = 0;
};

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
