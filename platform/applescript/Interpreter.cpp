// Runs a compiled script against the word processor.
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "platform/applescript/Script.h"
#include "platform/word/WordProcessor.h"

namespace applescript {
namespace {

// Wraps a document id so Value can hold a document beside text; Text and Document throw kWrongType
// when given the other alternative.
struct DocumentRef {
  word::DocumentId id;
};
using Value = std::variant<std::string, DocumentRef>;

// Walks statements in order, keeping the word processor, the variables and a stack of tell targets
// across nested blocks; tell bodies recurse through Run.
class Interpreter {
 public:
  // Also runs each tell body, so line_ is the innermost statement's line; a word::Error from any
  // depth becomes one ScriptError with that line, which outer levels let through unchanged since
  // ScriptError is not a word::Error.
  void Run(const std::vector<Statement>& statements) {
    for (const auto& s : statements) {
      line_ = s.line;
      try {
        Do(s);
      } catch (const word::Error& e) {
        throw ScriptError{e.Number(), "line " + std::to_string(line_) + ": " + e.what()};
      }
    }
  }

  // Ends the word processor, whatever state the script left it in.
  void End() { word_.reset(); }

 private:
  void Do(const Statement& s) {
    switch (s.op) {
      case Op::TellApplication: {
        // Only the first tell application creates the word processor; later tell blocks reuse it,
        // whatever application they name.
        if (!word_) word_ = std::make_unique<word::WordProcessor>(word::ReadOptions(s.application));
        // nullopt makes the application the target, so Activate in this block activates the
        // application rather than a document.
        targets_.push_back(std::nullopt);
        Run(s.body);
        targets_.pop_back();
        return;
      }
      case Op::TellObject: {
        // The object must evaluate to a document; text throws kWrongType before anything is
        // pushed.
        targets_.push_back(Document(Evaluate(s.first)));
        Run(s.body);
        targets_.pop_back();
        return;
      }
      case Op::Set: variables_[s.variable] = Evaluate(s.first); return;
      case Op::Activate:
        // Only the innermost tell counts: inside a document's block that document is activated,
        // otherwise the application.
        if (!targets_.empty() && targets_.back()) {
          Word().ActivateDocument(*targets_.back());
        } else {
          Word().Activate();
        }
        return;
      case Op::CreateNewDocument: Word().CreateNewDocument(); return;
      case Op::Open: Word().Open(Text(Evaluate(s.first))); return;
      case Op::Select: Word().SelectAll(Document(Evaluate(s.first))); return;
      case Op::Copy: Word().CopySelection(); return;
      case Op::Paste: Word().PasteSelection(); return;
      case Op::Close: Word().Close(Document(Evaluate(s.first))); return;
      case Op::SaveAs: {
        // The document is evaluated before the file name, so when both are wrong the document's
        // error is reported.
        word::DocumentId doc = Document(Evaluate(s.first));
        Word().SaveAs(doc, Text(Evaluate(s.second)));
        return;
      }
      case Op::InsertPage: Word().InsertPageBreak(); return;
      case Op::TogglePortrait: Word().TogglePortrait(Document(Evaluate(s.first))); return;
      case Op::Quit: Word().Quit(); return;
    }
  }

  // Precondition: an enclosing TellApplication has created word_; nothing here checks it.
  word::WordProcessor& Word() { return *word_; }  // compiled only inside `tell application`

  Value Evaluate(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::String: return e.text;
      case Expr::Kind::Variable: return Variable(e.text);
      case Expr::Kind::DocumentNamed:
        // `document myName` reads the variable, which must hold text; `document "x"` uses the
        // literal.
        return DocumentRef{Word().DocumentNamed(e.nameIsVariable ? Text(Variable(e.text)) : e.text)};
      case Expr::Kind::ActiveDocument: return DocumentRef{Word().ActiveDocument()};
      // Creates a document each time it is evaluated, e.g. every time a Set holding it runs.
      case Expr::Kind::CreateNewDocument: return DocumentRef{Word().CreateNewDocument()};
    }
    return std::string();
  }

  // Throws ScriptError with the line directly, so Run passes it on without wrapping.
  Value Variable(const std::string& name) {
    auto it = variables_.find(name);
    if (it == variables_.end())
      throw ScriptError{errors::kUndefinedVariable, "line " + std::to_string(line_) + ": The variable " + name + " is not defined."};
    return it->second;
  }

  std::string Text(const Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    throw word::Error(word::errors::kWrongType, "Can't make a document into type text.");
  }

  word::DocumentId Document(const Value& v) {
    if (auto d = std::get_if<DocumentRef>(&v)) return d->id;
    // std::get cannot fail here: Value has two alternatives and the DocumentRef one returned
    // above.
    throw word::Error(word::errors::kWrongType, "Can't make \"" + std::get<std::string>(v) + "\" into type document.");
  }

  std::unique_ptr<word::WordProcessor> word_;
  std::map<std::string, Value> variables_;
  std::vector<std::optional<word::DocumentId>> targets_;  // tell blocks; nullopt: the application
  int line_ = 0;
};

}  // namespace

// End runs on both paths, so the word processor is released even when a statement fails; the
// exception is then rethrown unchanged.
void Run(const Program& program) {
  Interpreter interpreter;
  try {
    interpreter.Run(program.statements);
  } catch (...) {
    interpreter.End();
    throw;
  }
  interpreter.End();
}

}  // namespace applescript
