#pragma once
// What every layer of the word processor shares: the failed command with its error
// number, and the settings of the office behind it. No UNO type appears here.
#include <chrono>
#include <filesystem>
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
constexpr int kCommandFailed = -10000;      // the office refused a command (Apple event handler failed)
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
  // The office's address space in bytes; 0: the default (see MemoryLimit).
  unsigned long long memoryLimit = 0;
};

}  // namespace word
