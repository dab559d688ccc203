#pragma once
// The compiled form of a script and the two steps on it. Internal to the runner.
#include <filesystem>
#include <string>
#include <vector>

namespace applescript {

// Error numbers of the language itself (the word processor's are in WordProcessor.h).
namespace errors {
constexpr int kSyntax = -2740;             // "A … can't go after this …"
constexpr int kExpected = -2741;           // "Expected … but found …"
constexpr int kUndefinedVariable = -2753;  // "The variable … is not defined."
constexpr int kNestedTooDeeply = -2760;    // "Tell statements are nested too deeply."
constexpr int kNothingCompiled = -1751;    // Execute without a compiled script
}  // namespace errors

struct ScriptError {
  int number;
  std::string message;
};

struct Expr {
  enum class Kind { String, Variable, DocumentNamed, ActiveDocument, CreateNewDocument };
  Kind kind = Kind::String;
  std::string text;          // the string, or the variable's name (lower case)
  bool nameIsVariable = false;  // DocumentNamed: `document myName` rather than `document "x"`
};

enum class Op {
  TellApplication, TellObject, Set,
  Activate, CreateNewDocument, Open, Select, Copy, Paste, Close, SaveAs, InsertPage,
  TogglePortrait, Quit
};

struct Statement {
  Op op;
  int line = 0;
  std::string variable;  // Set
  Expr first, second;    // the command's object and its parameter
  std::vector<Statement> body;      // tell blocks
  std::filesystem::path application;  // TellApplication: the bundle found at compile time
};

struct Program {
  std::vector<Statement> statements;
};

// Throws ScriptError; nothing runs while compiling.
Program Compile(const std::u16string& text);
// Throws ScriptError at the first failing statement.
void Run(const Program& program);

}  // namespace applescript
