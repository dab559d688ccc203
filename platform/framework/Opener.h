#pragma once
// Opening a document as a double click in a file manager would: in the program the
// user associates with its type (xdg-mime's default), the type known by the file's
// name alone (its content is never sniffed); else in the office the word processor
// runs on, which this program needs anyway.
#include <string>
#include <vector>

namespace opener {

// The command that opens path (program first, as an absolute path); empty when
// neither the associated program nor the office is there.
std::vector<std::string> CommandFor(const std::string& path);

// Starts that command on its own, not waited for; false when nothing was started.
bool Open(const std::string& path);

// The arguments of a desktop entry's Exec value, its field codes filled in for one
// file (appended when the value has no place for it).
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& path, const std::string& name,
                                       const std::string& icon, const std::string& entryFile);

}  // namespace opener
