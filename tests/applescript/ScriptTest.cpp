// The script language: what compiles, what does not and with which number, and the
// errors a run meets before the word processor is needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/applescript/AppleScriptMBS.h"
#include "platform/applescript/ScriptText.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"

namespace {

std::u16string U(const std::string& utf8) { return applescript::Utf16FromUtf8(utf8); }

// Lines joined as the merge joins them (CR), unless told otherwise.
std::string Lines(std::initializer_list<std::string> lines, const std::string& eol = "\r") {
  std::string text;
  for (const auto& l : lines) text += (text.empty() ? "" : eol) + l;
  return text;
}

std::string InWord(const std::string& body) {
  return "tell application \"Microsoft Word\"\r" + body + "\rend tell";
}

int CompileError(const std::string& script) {
  AppleScriptMBS s;
  s.UnicodeText = true;
  s.Compile(U(script));
  return s.Lasterror;
}

struct Outcome {
  int Lasterror;
  std::string LasterrorMessage;
};

Outcome Execute(const std::string& script) {
  AppleScriptMBS s;
  s.UnicodeText = true;
  s.Compile(U(script));
  s.Execute();
  return {s.Lasterror, s.LasterrorMessage};
}

// Every line a merge script is made of, and the other spellings the language allows.
TEST(Compile, AcceptsTheMergeVocabulary) {
  const std::string accepted[] = {
      InWord("activate"),
      InWord("set newPath to \"/tmp/Merged File.doc\""),
      InWord("set newDoc to create new document"),
      InWord("set myPath to \"/a/b.doc\"\ropen myPath"),
      InWord("open \"/a/b.doc\""),
      InWord("set myDoc to document \"b.doc\""),
      InWord("set n to \"b.doc\"\rset myDoc to document n"),
      InWord("tell myDoc\rselect myDoc\rend tell"),
      InWord("tell document \"b.doc\"\ractivate\rend tell"),
      InWord("tell active document\rend tell"),
      InWord("copy object selection\rpaste object selection"),
      InWord("close myDoc saving no\rclose myDoc\rclose active document"),
      InWord("insert page"),
      InWord("toggle portrait page setup of active document"),
      InWord("save as newDoc file name newPath"),
      InWord("set newDoc to active document"),
      InWord("quit saving no\rquit"),
      InWord("tell newDoc\ractivate\rend"),  // `end` alone closes a block too
      "TELL APPLICATION \"microsoft word\"\rACTIVATE\rEnd Tell",  // case does not matter
      "\r\r  tell application \"Microsoft Word\"  \r\tactivate\r\r end tell \r\r",
      "set x to \"outside any tell\"",
      "",
  };
  for (const auto& script : accepted) EXPECT_EQ(CompileError(script), 0) << script;
}

TEST(Compile, RejectsEverythingElseWithItsNumber) {
  struct Case {
    std::string script;
    int number;
  };
  const Case rejected[] = {
      {"tell application \"Microsoft Word\"\ractivate", -2741},          // no end tell
      {"end tell", -2741},                                              // end without tell
      {"activate", -2741},                                              // Word's terms outside its tell
      {"open \"/a.doc\"", -2741},
      {"tell myDoc\rend tell", -2741},                                  // tell an object outside Word
      {"set x to \"unterminated", -2741},
      {"set x to \"bad \\n escape\"", -2741},
      {"set x to 'single'", -2741},
      {"set x \"a\"", -2741},
      {"set document to \"a\"", -2741},                                 // a term is no variable
      {"set 1x to \"a\"", -2741},
      {"set x to", -2741},
      {"set x to \"a\" & \"b\"", -2741},
      {"display dialog \"hi\"", -2741},
      {"do shell script \"rm -rf /\"", -2741},
      {InWord("do shell script \"ls\""), -2741},
      {InWord("copy selection"), -2741},
      {InWord("paste object"), -2741},
      {InWord("close myDoc saving yes"), -2741},                        // it never saves by itself
      {InWord("save as newDoc newPath"), -2741},
      {InWord("save as newDoc file name"), -2741},
      {InWord("toggle portrait page setup of \"x\""), -2741},
      {InWord("insert page 3"), -2740},                                 // extra words after a command
      {InWord("activate now"), -2740},
      {InWord("open \"a\" \"b\""), -2740},
      {InWord("end tell extra"), -2740},
      {"-- a comment", -2741},
      {"tell application \"Microsoft Word\" to activate", -2740},
      {"tell application \"Finder\"\ractivate\rend tell", -10814},      // no other application
      {"tell application \"Terminal\"\rend tell", -10814},
      {"tell application myApp\rend tell", -2741},
  };
  for (const auto& c : rejected) EXPECT_EQ(CompileError(c.script), c.number) << c.script;
}

TEST(Compile, AnyLineEndingAndLineNumbersInMessages) {
  for (std::string eol : {"\r", "\n", "\r\n"}) {
    EXPECT_EQ(CompileError(Lines({"tell application \"Microsoft Word\"", "activate", "end tell"}, eol)), 0);
    AppleScriptMBS s;
    s.Compile(U(Lines({"set a to \"1\"", "", "set b to", "set c to \"3\""}, eol)));
    EXPECT_EQ(s.Lasterror, -2741);
    EXPECT_NE(s.LasterrorMessage.find("line 3"), std::string::npos) << s.LasterrorMessage;
  }
}

// A literal holds any character; only \" and \\ are escapes. The value reaches the
// word processor decoded, as the message of the missing file shows.
TEST(Literals, EscapesAndAnyCharacterReachTheCommand) {
  const std::string name = "/nonexistent/a \"quoted\" back\\slash\rline\nbreak résumé d'été €𝄞.doc";
  std::string escaped;
  for (char c : name) escaped += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  Outcome s = Execute(InWord("set myPath to \"" + escaped + "\"\ropen myPath"));
  EXPECT_EQ(s.Lasterror, -43);
  EXPECT_NE(s.LasterrorMessage.find(name), std::string::npos) << s.LasterrorMessage;
  // The line count goes on after a literal with line breaks in it.
  Outcome t = Execute(InWord("set x to \"a\rb\nc\"\ropen y"));
  EXPECT_EQ(t.Lasterror, -2753);
  EXPECT_NE(t.LasterrorMessage.find("line 5"), std::string::npos) << t.LasterrorMessage;
}

// Tell blocks nest 256 deep; deeper is a compile error with its number and that
// limit, never a crash.
TEST(Compile, TellBlocksNestToAFixedDepth) {
  auto nested = [](int depth) {
    std::string script = "tell application \"Microsoft Word\"\r";
    for (int i = 1; i < depth; ++i) script += "tell d\r";
    for (int i = 0; i < depth; ++i) script += "end tell\r";
    return script;
  };
  EXPECT_EQ(CompileError(nested(256)), 0);
  for (int depth : {257, 20000}) {
    AppleScriptMBS s;
    s.Compile(U(nested(depth)));
    EXPECT_EQ(s.Lasterror, -2760) << depth;
    EXPECT_EQ(s.LasterrorMessage, "line 257: Tell statements are nested too deeply (more than 256).");
  }
}

TEST(Literals, HalfASurrogatePairDoesNotCompile) {
  AppleScriptMBS s;
  s.Compile(u"set x to \"\xD800\"");
  EXPECT_EQ(s.Lasterror, -2741);
  s.Compile(u"set x to \"\xDC7F\"");
  EXPECT_EQ(s.Lasterror, -2741);
}

// A path byte that is not UTF-8 comes as the lone surrogate U+DC80 to U+DCFF and
// reaches the word processor as that byte.
TEST(Literals, ABytePassedAsALoneSurrogateReachesTheCommandUnchanged) {
  AppleScriptMBS s;
  s.Compile(U("tell application \"Microsoft Word\"\rset myPath to \"/nonexistent/caf") + u"\xDCE9" +
            U(".doc\"\ropen myPath\rend tell"));
  s.Execute();
  EXPECT_EQ(s.Lasterror, -43);
  EXPECT_NE(s.LasterrorMessage.find("/nonexistent/caf\xE9.doc"), std::string::npos) << s.LasterrorMessage;
}

// Errors a run meets before it needs the word processor: no office starts for them.
TEST(Run, ErrorsBeforeTheWordProcessorIsNeeded) {
  struct Case {
    std::string script;
    int number;
  };
  const Case cases[] = {
      {InWord("open myPath"), -2753},                                  // variable not defined
      {InWord("set MyPath to \"/nonexistent.doc\"\ropen mypath"), -43},  // names ignore case
      {InWord("set d to \"x\"\rclose d"), -1700},                        // text is no document
      {InWord("copy object selection"), -1728},                        // no document
      {InWord("paste object selection"), -1728},
      {InWord("insert page"), -1728},
      {InWord("set d to active document"), -1728},
      {InWord("set d to document \"nothing open.doc\""), -1728},
      {InWord("toggle portrait page setup of active document"), -1728},
      {"set a to b", -2753},
  };
  for (const auto& c : cases) {
    Outcome s = Execute(c.script);
    EXPECT_EQ(s.Lasterror, c.number) << c.script << " -> " << s.LasterrorMessage;
    EXPECT_FALSE(s.LasterrorMessage.empty());
  }
  EXPECT_EQ(Execute("set a to \"b\"").Lasterror, 0);
}

TEST(Run, ACompileErrorRunsNothing) {
  auto out = std::filesystem::temp_directory_path() / ("compile-error-" + std::to_string(getpid()) + ".doc");
  Outcome s = Execute(InWord("set d to create new document\rsave as d file name \"" + out.string() +
                                "\"\rquit saving no") + "\rnonsense here");
  EXPECT_EQ(s.Lasterror, -2741);
  EXPECT_FALSE(std::filesystem::exists(out));
  AppleScriptMBS none;
  none.Execute();
  EXPECT_EQ(none.Lasterror, -1751);
}

TEST(Run, WordMustBeInTheApplicationsFolder) {
  testing_support::TempFolder empty;
  testing_support::ScopedEnv applications("FOLIARY_APPLICATIONS", empty.path.string());
  EXPECT_EQ(Execute(InWord("activate")).Lasterror, -10814);
  std::filesystem::create_directories(empty.path / "Microsoft Office 2008" / "Microsoft Word.app");
  EXPECT_EQ(CompileError(InWord("activate")), 0);
}

TEST(ScriptFiles, Utf8AndUtf16WithByteOrderMarks) {
  const std::u16string expected = u"set x to \"é€𝄞\"";
  EXPECT_EQ(applescript::DecodeScriptFile("set x to \"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\""), expected);
  EXPECT_EQ(applescript::DecodeScriptFile("\xEF\xBB\xBFset x to \"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\""), expected);
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  for (char16_t c : expected) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8);
    be += static_cast<char>(c & 0xFF);
  }
  EXPECT_EQ(applescript::DecodeScriptFile(le), expected);
  EXPECT_EQ(applescript::DecodeScriptFile(be), expected);
  EXPECT_EQ(applescript::DecodeScriptFile("\xFF"), u"\uFFFD");
}

// Only the shortest form of a character is UTF-8. Everything else, overlong forms of
// '"' and '/' above all, becomes U+FFFD: one for each malformed sequence.
TEST(ScriptFiles, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", u"\u007F\u0080\u07FF\u0800\uFFFF"},  // the edges
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
      {"a\xC0\xA2" "b", u"a\uFFFD\uFFFDb"},         // overlong '"'
      {"\xC0\xAF\xC1\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong '/' and DEL
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},         // overlong '/' in three bytes
      {"\xF0\x80\x80\xA2", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // and in four
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},         // overlong U+07FF
      {"\xED\xA0\x80\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // surrogates
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF5\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},         // bytes UTF-8 never has
      {"\x80\xBF", u"\uFFFD\uFFFD"},                   // stray continuation bytes
      {"\xE2\x82\"", u"\uFFFD\""},                    // cut short by a quote
      {"\xF0\x9D\x84", u"\uFFFD"},                    // cut short by the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(applescript::Utf16FromUtf8(c.bytes), c.text) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(applescript::DecodeScriptFile(c.bytes), c.text) << ::testing::PrintToString(c.bytes);
  }
}

TEST(ScriptFiles, MalformedUtf16BecomesReplacementCharacters) {
  struct Case {
    std::u16string units;
    std::u16string text;
  };
  const Case cases[] = {
      {u"a\xD834\xDD1E" u"b", u"a\U0001D11Eb"},
      {u"a\xD834" u"b", u"a\uFFFDb"},  // high half alone
      {u"a\xDD1E" u"b", u"a\uFFFDb"},  // low half alone
      {u"\xDD1E\xD834", u"\uFFFD\uFFFD"},  // in the wrong order
      {u"a\xD834", u"a\uFFFD"},       // cut short
  };
  for (const auto& c : cases) {
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char16_t u : c.units) {
      le += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      be += {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    }
    EXPECT_EQ(applescript::DecodeScriptFile(le), c.text);
    EXPECT_EQ(applescript::DecodeScriptFile(be), c.text);
  }
  EXPECT_EQ(applescript::DecodeScriptFile(std::string("\xFF\xFE" "a\0b", 5)), u"a\uFFFD");  // an odd last byte
}

}  // namespace
