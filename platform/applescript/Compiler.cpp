// Tokenizer and parser for the statements a merge script is made of.
#include <algorithm>
#include <set>

#include "platform/applescript/Script.h"
#include "platform/settings/Settings.h"
#include "platform/word/WordProcessor.h"

namespace applescript {
namespace {

// The tokenizer's output: words, string literals and line ends, with exactly one EndOfScript at
// the end.
struct Token {
  enum class Kind { Word, String, EndOfLine, EndOfScript };
  Kind kind;
  std::string text;  // a word in lower case (AppleScript ignores case), or a string's value
  // The line the token starts on, used in every error message about it.
  int line;
};

// Encodes one code point as UTF-8: one byte below 0x80, two below 0x800, three below 0x10000, else
// four; e.g. U+00E9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Every compile error leaves through here as a ScriptError whose message starts with "line N: ".
[[noreturn]] void Fail(int number, int line, const std::string& message) {
  throw ScriptError{number, "line " + std::to_string(line) + ": " + message};
}

std::vector<Token> Tokenize(const std::u16string& text) {
  std::vector<Token> tokens;
  int line = 1;
  size_t i = 0;
  auto isWordChar = [](char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == '\r' || c == '\n') {
      // CRLF counts as one line end, a lone CR or LF as one each; blank lines give several
      // EndOfLine tokens in a row, which Block skips.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      tokens.push_back({Token::Kind::EndOfLine, {}, line++});
    } else if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '"') {
      // A literal may hold any character, line breaks included; only \" and \\ escape.
      int start = line;
      std::string value;
      for (++i;; ++i) {
        if (i >= text.size()) Fail(errors::kExpected, start, "Expected \"\"\" but found end of script.");
        char16_t d = text[i];
        if (d == '"') break;
        if (d == '\\') {
          if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\'))
            Fail(errors::kExpected, line, "Expected \"\\\"\" or \"\\\\\" after a backslash in a string.");
          // The character after the backslash is kept as it is, a quote or a backslash.
          d = text[++i];
        }
        // Line breaks inside the literal still advance the count for later tokens.
        if (d == '\r' || d == '\n') ++line;
        char32_t code = d;
        if (d >= 0xD800 && d <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
          // A high surrogate followed by a low one combine, e.g. D83D DE00 gives 0x10000 + (0x3D
          // << 10) + 0x200 = 0x1F600.
          code = 0x10000 + ((d - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (d >= 0xDC80 && d <= 0xDCFF) {
          value += static_cast<char>(d - 0xDC00);  // a byte of a path that is not UTF-8, kept as it is
          continue;
        } else if (d >= 0xD800 && d <= 0xDFFF) {
          Fail(errors::kExpected, line, "Expected a character but found half of a UTF-16 pair.");
        }
        AppendUtf8(value, code);
      }
      ++i;
      tokens.push_back({Token::Kind::String, value, start});
    } else if (isWordChar(c)) {
      std::string word;
      while (i < text.size() && isWordChar(text[i])) word += static_cast<char>(std::tolower(text[i++]));
      tokens.push_back({Token::Kind::Word, word, line});
    } else {
      // Any other character outside a literal, such as a comma or parenthesis, stops the compile.
      Fail(errors::kExpected, line, "Expected expression but found unknown token.");
    }
  }
  tokens.push_back({Token::Kind::EndOfScript, {}, line});
  return tokens;
}

// Words of the language and of the word processor's terminology: never variables.
const std::set<std::string>& ReservedWords() {
  // Words listed here can never be variable names, even those no statement uses, such as if or
  // repeat.
  static const std::set<std::string> words = {
      "tell", "end", "set", "to", "application", "document", "active", "create", "new", "open",
      "select", "copy", "object", "selection", "paste", "close", "saving", "no", "yes", "ask",
      "save", "as", "file", "name", "insert", "page", "toggle", "portrait", "setup", "of", "quit",
      "activate", "it", "me", "my", "the", "true", "false", "return", "if", "then", "else", "repeat"};
  return words;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Program Parse() {
    Program program;
    // The whole script is one block that ends only at end of script; a stray end at this level is
    // an error.
    program.statements = Block(false, false);
    return program;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  // Never moves past the last token, so reading beyond the end keeps returning EndOfScript instead
  // of leaving the vector.
  const Token& Next() { return tokens_[pos_ == tokens_.size() - 1 ? pos_ : pos_++]; }
  bool At(const char* word) const { return Peek().kind == Token::Kind::Word && Peek().text == word; }

  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Token::Kind::Word: return "\"" + t.text + "\"";
      // A string is described by its delimiter, not its value.
      case Token::Kind::String: return "\"\"\"";
      case Token::Kind::EndOfLine: return "end of line";
      case Token::Kind::EndOfScript: return "end of script";
    }
    return {};
  }

  [[noreturn]] void Expected(const std::string& what) const {
    Fail(errors::kExpected, Peek().line, "Expected " + what + " but found " + Describe(Peek()) + ".");
  }

  void Expect(const char* word) {
    if (!At(word)) Expected(std::string("\"") + word + "\"");
    Next();
  }

  // A statement ends at its line's end; anything more cannot follow it.
  void EndOfStatement() {
    const Token& t = Peek();
    if (t.kind == Token::Kind::EndOfLine || t.kind == Token::Kind::EndOfScript) return;
    Fail(errors::kSyntax, t.line, "A " + std::string(t.kind == Token::Kind::String ? "string" : "word") + " " +
                                      Describe(t) + " can't go after this statement.");
  }

  // Blocks are parsed (and later run) recursively: the tell blocks' depth is bounded,
  // so that no script can exhaust the stack. The script itself is no tell block.
  static constexpr int kMaxTellDepth = 256;

  std::vector<Statement> Block(bool inWord, bool closedByEnd) {
    // Only blocks closed by end count toward the depth, e.g. the 257th nested tell fails.
    if (closedByEnd && ++depth_ > kMaxTellDepth)
      Fail(errors::kNestedTooDeeply, Peek().line,
           "Tell statements are nested too deeply (more than " + std::to_string(kMaxTellDepth) + ").");
    std::vector<Statement> statements;
    for (;;) {
      while (Peek().kind == Token::Kind::EndOfLine) Next();
      if (Peek().kind == Token::Kind::EndOfScript) {
        if (closedByEnd) Expected("\"end\"");
        return statements;
      }
      if (At("end")) {
        if (!closedByEnd) Expected("end of script");
        Next();
        // Both end and end tell close a block; which kind of block it was is not checked.
        if (At("tell")) Next();
        EndOfStatement();
        // Reached only when closedByEnd, matching the increment at the top.
        --depth_;
        return statements;
      }
      statements.push_back(Line(inWord));
      EndOfStatement();
    }
  }

  std::string VariableName() {
    // Reserved words and words starting with a digit are refused, e.g. file or 2x.
    if (Peek().kind != Token::Kind::Word || ReservedWords().count(Peek().text) ||
        std::isdigit(static_cast<unsigned char>(Peek().text[0])))
      Expected("variable name");
    return Next().text;
  }

  // A text: a string literal or a variable.
  Expr Value() {
    if (Peek().kind == Token::Kind::String) return Expr{Expr::Kind::String, Next().text};
    return Expr{Expr::Kind::Variable, VariableName()};
  }

  // A document: a variable, `document "name"`, `document var` or `active document`.
  Expr Object() {
    if (At("document")) {
      Next();
      Expr name = Value();
      // document x keeps the name with a flag that it is a variable, to be looked up when run;
      // document "x" keeps the literal.
      return Expr{Expr::Kind::DocumentNamed, name.text, name.kind == Expr::Kind::Variable};
    }
    if (At("active")) {
      Next();
      Expect("document");
      return Expr{Expr::Kind::ActiveDocument, {}};
    }
    // A bare string is no object; only document followed by a string names one.
    if (Peek().kind == Token::Kind::String) Expected("object");
    return Value();
  }

  Expr Expression(bool inWord) {
    if (Peek().kind == Token::Kind::String) return Value();
    // create new document, document and active document are expressions only inside a tell
    // application block.
    if (inWord && At("create")) {
      Next();
      Expect("new");
      Expect("document");
      return Expr{Expr::Kind::CreateNewDocument, {}};
    }
    if (inWord && (At("document") || At("active"))) return Object();
    // Besides those forms, only a word that is not reserved, read as a variable, is left.
    if (Peek().kind != Token::Kind::Word || ReservedWords().count(Peek().text)) Expected("expression");
    return Value();
  }

  Statement Line(bool inWord) {
    Statement s{};
    s.line = Peek().line;
    if (At("tell")) {
      Next();
      if (At("application")) {
        Next();
        if (Peek().kind != Token::Kind::String) Expected("application name");
        s.op = Op::TellApplication;
        // The name is checked and the application located now, so a missing word processor fails
        // the compile rather than the run.
        s.application = Application(Next());
        EndOfStatement();
        // The body is parsed with inWord true, which allows the word processor's commands within
        // it.
        s.body = Block(true, true);
        return s;
      }
      // Outside tell application, tell must name an application; tell object is valid only inside
      // one.
      if (!inWord) Expected("\"application\"");
      s.op = Op::TellObject;
      s.first = Object();
      EndOfStatement();
      s.body = Block(inWord, true);
      return s;
    }
    if (At("set")) {
      Next();
      s.op = Op::Set;
      s.variable = VariableName();
      Expect("to");
      s.first = Expression(inWord);
      return s;
    }
    // Apart from tell and set, every statement is a command valid only inside tell application.
    if (!inWord || Peek().kind != Token::Kind::Word) Expected("command");
    std::string verb = Next().text;
    if (verb == "activate") {
      s.op = Op::Activate;
    } else if (verb == "create") {
      Expect("new");
      Expect("document");
      s.op = Op::CreateNewDocument;
    } else if (verb == "open") {
      s.op = Op::Open;
      s.first = Value();
    } else if (verb == "select") {
      s.op = Op::Select;
      s.first = Object();
    } else if (verb == "copy" || verb == "paste") {
      Expect("object");
      Expect("selection");
      s.op = verb == "copy" ? Op::Copy : Op::Paste;
    } else if (verb == "close") {
      s.op = Op::Close;
      s.first = Object();
      // saving no is optional after close and quit; saving yes or ask fail at Expect("no").
      SavingNo();
    } else if (verb == "save") {
      Expect("as");
      s.op = Op::SaveAs;
      s.first = Object();
      Expect("file");
      Expect("name");
      s.second = Value();
    } else if (verb == "insert") {
      Expect("page");
      s.op = Op::InsertPage;
    } else if (verb == "toggle") {
      Expect("portrait");
      Expect("page");
      Expect("setup");
      Expect("of");
      s.op = Op::TogglePortrait;
      s.first = Object();
    } else if (verb == "quit") {
      s.op = Op::Quit;
      SavingNo();
    } else {
      // Steps back to the unknown verb so the error names it rather than the token after it.
      --pos_;
      Expected("command");
    }
    return s;
  }

  // The word processor never saves a document as a side effect: `saving no` is the
  // only form there is.
  void SavingNo() {
    if (!At("saving")) return;
    Next();
    Expect("no");
  }

  static std::filesystem::path Application(const Token& name) {
    std::string lower = name.text;
    // Compared in lower case, so any capitalisation of the one accepted name passes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower != "microsoft word")
      Fail(word::errors::kAppNotFound, name.line, "Can't find application \"" + name.text + "\".");
    try {
      return word::FindWordApplication(settings::ApplicationsFolder());
    } catch (const word::Error& e) {
      // The locator's error keeps its number and message, tied to the line of the name.
      Fail(e.Number(), name.line, e.what());
    }
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// Tokenizes the whole text first, then parses it; an error from either arrives as a ScriptError.
Program Compile(const std::u16string& text) { return Parser(Tokenize(text)).Parse(); }

}  // namespace applescript
