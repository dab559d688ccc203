#pragma once
// The safety net for unexpected exceptions: the report, the message log and the
// crash-log upload.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/Core.h"

namespace DebugGlobals {

// Builds the report for a caught exception, posts it to the crash-log endpoint and
// writes it into the message-log window. A failure while reporting quits the program.
void ExceptionReport(const RuntimeException& e, const std::string& location);

// The report text: the first line for the exception's class, "Stack:", the frames.
std::string BuildReport(const RuntimeException& e, const std::string& location);
std::string FirstLine(const RuntimeException& e, const std::string& location);
std::vector<std::string> GetErrorStack(const RuntimeException& e);
// The demangled frame, or the empty text when the demangler refuses it.
std::string CPPDemangle(const std::string& frame);
// "1.2.0.3(Beta)": the application's four version numbers and its stage.
std::string VersionText();
void LogMessage(const std::string& report);

}  // namespace DebugGlobals

// The catch-all that ends every working handler: runs body; an exception from it
// is reported under the handler's location label and the handler returns normally,
// with fallback as its result.
template <class Body>
void CatchAll(const char* location, Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    DebugGlobals::ExceptionReport(*CurrentException(), location);
  }
}

template <class R, class Body>
R CatchAll(const char* location, R fallback, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    DebugGlobals::ExceptionReport(*CurrentException(), location);
    return fallback;
  }
}
