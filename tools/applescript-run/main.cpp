// applescript-run FILE: compiles and runs a script file (UTF-8, or UTF-16 with a
// byte-order mark). Exit 0 on success; otherwise the error number and a one-line
// message on standard error, and exit 1.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/applescript/AppleScriptMBS.h"
#include "platform/applescript/ScriptText.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: applescript-run FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "-43 Can't read " << argv[1] << ".\n";
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  AppleScriptMBS script;
  script.UnicodeText = true;
  script.Compile(applescript::DecodeScriptFile(bytes));
  script.Execute();
  if (script.Lasterror != 0) {
    std::cerr << script.Lasterror << " " << script.LasterrorMessage << "\n";
    return 1;
  }
  return 0;
}
