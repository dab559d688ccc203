/*
 * Turns a caught RuntimeException into a text report, posts it to the crash-log URL, and appends
 * it to the message-log window. BuildReport combines a first line chosen by the exception's class
 * with the stack frames, demangling those it can. LogMessage adds the application name and version
 * to the upload. ExceptionReport drives both, and any failure while reporting ends the program.
 */
#include "diagnostics/DebugGlobals.h"

#include <cxxabi.h>

#include <cstdlib>

#include "diagnostics/winDebug.h"
#include "platform/framework/Application.h"
#include "platform/framework/Dictionary.h"
#include "platform/framework/HTTPSocket.h"
#include "platform/settings/Settings.h"

namespace DebugGlobals {

namespace {

// The pointer cast gives null unless e is a T or derived from it.
template <class T>
bool Is(const RuntimeException& e) {
  return dynamic_cast<const T*>(&e) != nullptr;
}

}  // namespace

std::string FirstLine(const RuntimeException& e, const std::string& location) {
  // Tested in this order; a derived class takes the text of the first class it belongs to.
  // Misspellings and all ("Excption", "IllegaCast", "Notrunning", "A Unsupported"), as reports have always read.
  if (Is<TypeMismatchException>(e)) return "A TypeMismatchExcption was raised in " + location;
  if (Is<NilObjectException>(e)) return "A NilObjectException was raised in " + location;
  if (Is<IllegalCastException>(e)) return "An IllegaCastException was raised in " + location;
  if (Is<OutOfBoundsException>(e)) return "An OutOfBoundsException was raised in " + location;
  if (Is<StackOverflowException>(e)) return "A StackOverflowException was raised in " + location;
  if (Is<OutOfMemoryException>(e)) return "An OutOfMemoryException was raised in " + location;
  if (Is<InvalidParentException>(e)) return "An InvalidParentException was raised in " + location;
  if (Is<KeyNotFoundException>(e)) return "A KeyNotFoundException was raised in " + location;
  if (Is<ShellNotRunningException>(e)) return "A ShellNotrunningException was raised in " + location;
  if (Is<ShellNotAvailableException>(e)) return "A ShellNotAvailableException was raised in " + location;
  if (Is<UnsupportedFormatException>(e)) return "A UnsupportedFormatException was raised in " + location;
  // An EndException gets an empty first line, so its report begins with the line break before
  // "Stack:".
  if (Is<EndException>(e)) return "";
  return "An unknown exception was raised in " + location;
}

std::string CPPDemangle(const std::string& frame) {
  int status = 0;
  // With a null buffer the demangler allocates the result itself, which is why it is released with
  // free.
  char* out = abi::__cxa_demangle(frame.c_str(), nullptr, nullptr, &status);
  // A nonzero status means the text is not a mangled name the demangler accepts; the caller then
  // keeps the raw frame.
  if (status != 0 || !out) return "";
  std::string result(out);
  std::free(out);
  return result;
}

std::vector<std::string> GetErrorStack(const RuntimeException& e) {
  std::vector<std::string> frames;
  for (const auto& frame : e.Stack) {
    std::string d = CPPDemangle(frame);
    // Frames are kept in stack order, each demangled where possible or left as recorded.
    frames.push_back(d.empty() ? frame : d);
  }
  return frames;
}

std::string BuildReport(const RuntimeException& e, const std::string& location) {
  return FirstLine(e, location) + EndOfLine() + "Stack:" + EndOfLine() + Join(GetErrorStack(e), EndOfLine());
}

std::string VersionText() {
  auto app = Application::Registered();
  std::string v = Str(app->MajorVersion) + "." + Str(app->MinorVersion) + "." + Str(app->BugVersion) + "." +
                  Str(app->NonReleaseVersion);
  // Stage codes 0 to 3 add a label; any other code leaves the four numbers bare.
  switch (app->StageCode) {
    case 0: return v + "(Development)";
    case 1: return v + "(Alpha)";
    case 2: return v + "(Beta)";
    case 3: return v + "(Final)";
    default: return v;
  }
}

void LogMessage(const std::string& report) {
  Dictionary form;
  // The name and version are read outside the try. An exception from them goes straight to the
  // caller and writes no log entry.
  std::string appName = Application::Registered()->ExecutableFile()->Name();
  std::string version = VersionText();
  try {
    form.Value("app", appName);
    form.Value("version", version);
    form.Value("stack", report);
    HTTPSocket socket;
    socket.SetFormData(form);
    socket.Post(settings::CrashLogURL());
  } catch (...) {
    // The entry is written whatever became of the upload; the failure goes on up.
    winDebug()->Append(report);
    // The rethrown failure reaches ExceptionReport, which quits.
    throw;
  }
  winDebug()->Append(report);
}

void ExceptionReport(const RuntimeException& e, const std::string& location) {
  try {
    LogMessage(BuildReport(e, location));
  } catch (...) {
    // Reached by any failure in building, uploading or logging the report. Quitting here means no
    // exception leaves a CatchAll handler.
    Quit(0);
  }
}

}  // namespace DebugGlobals
