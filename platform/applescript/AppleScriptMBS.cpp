#include "platform/applescript/AppleScriptMBS.h"

#include <exception>

#include "platform/applescript/Script.h"

AppleScriptMBS::AppleScriptMBS() = default;
AppleScriptMBS::~AppleScriptMBS() = default;

void AppleScriptMBS::Compile(const std::u16string& text) {
  program_.reset();
  Lasterror = 0;
  LasterrorMessage.clear();
  try {
    program_ = std::make_unique<applescript::Program>(applescript::Compile(text));
  } catch (const applescript::ScriptError& e) {
    Lasterror = e.number;
    LasterrorMessage = e.message;
  }
}

void AppleScriptMBS::Execute() {
  if (!program_) {
    // A failed compile keeps its own error; nothing runs.
    if (Lasterror == 0) {
      Lasterror = applescript::errors::kNothingCompiled;
      LasterrorMessage = "No script has been compiled.";
    }
    return;
  }
  Lasterror = 0;
  LasterrorMessage.clear();
  try {
    applescript::Run(*program_);
  } catch (const applescript::ScriptError& e) {
    Lasterror = e.number;
    LasterrorMessage = e.message;
  } catch (const std::exception& e) {
    Lasterror = -2700;  // AppleScript's "unknown error"
    LasterrorMessage = e.what();
  } catch (...) {
    // Not even a standard exception (one of the office's own): still an error
    // number, never an exception out of the runner.
    Lasterror = -2700;
    LasterrorMessage = "Unknown error.";
  }
}
