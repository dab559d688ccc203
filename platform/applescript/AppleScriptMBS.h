#pragma once
// The script runner: compiles and runs the small part of AppleScript that drives
// the word processor ("Microsoft Word"). Plain C++; no Qt, no UNO.
//
//   AppleScriptMBS script;
//   script.UnicodeText = true;
//   script.Compile(u"tell application \"Microsoft Word\"\r...\rend tell");
//   script.Execute();              // synchronous
//   if (script.Lasterror != 0) ... // an AppleScript error number
#include <memory>
#include <string>

namespace applescript {
struct Program;
}

class AppleScriptMBS {
 public:
  AppleScriptMBS();
  ~AppleScriptMBS();
  AppleScriptMBS(const AppleScriptMBS&) = delete;
  AppleScriptMBS& operator=(const AppleScriptMBS&) = delete;

  // Kept for callers that set it; the text is UTF-16 either way.
  bool UnicodeText = false;

  // Compiles the script (lines separated by CR, LF or CRLF). A script that does not
  // compile sets Lasterror (e.g. -2741) and leaves nothing to execute.
  void Compile(const std::u16string& text);

  // Runs the compiled script to its end or to its first error, then returns. Whatever
  // happens, the word processor it started has ended when this returns.
  void Execute();

  // 0 after success, else the error number of the compile or the run.
  int Lasterror = 0;
  // A one-line description of that error (UTF-8), empty after success.
  std::string LasterrorMessage;

 private:
  std::unique_ptr<applescript::Program> program_;
};
