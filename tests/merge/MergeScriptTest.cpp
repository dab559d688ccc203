/*
 * Checks the word-processor script that MergeScript builds, one command per line: a four-line
 * header, twelve lines that open, copy, close and paste each document, an optional "insert page"
 * after each document but the last, an optional landscape toggle, and a ten-line trailer that
 * saves, closes, copies from a blank document and quits. The tests fix the line counts for each
 * option, the whole 40-line script for two documents, Text() as those lines joined by CR alone,
 * and backslash escaping inside the quoted values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "merge/MergeScript.h"

namespace {

// Documents are named doc1.docx to docN.docx under /home/u, and the break flag is passed only for
// i < n, so the last document never gets a page break after it.
MergeScript Build(int n, bool breaks, bool landscape) {
  MergeScript s("/home/u/Desktop/Merged File.doc");
  for (int i = 1; i <= n; ++i) {
    std::string name = "doc" + std::to_string(i) + ".docx";
    s.AddDocument("/home/u/" + name, name, breaks && i < n);
  }
  s.Finish(landscape);
  return s;
}

// Counts lines equal to the whole string, so "insert page" inside a longer line would not be
// counted.
long Count(const MergeScript& s, const std::string& line) {
  return std::count(s.Lines().begin(), s.Lines().end(), line);
}

}  // namespace

// Each count is 26 + 12 per document after the first, plus one per break and one for landscape:
// five documents with breaks give 26 + 48 + 4 = 78.
TEST(MergeScript, LineCounts) {
  struct Case {
    int n;
    bool breaks, landscape;
    size_t lines;
    long pageBreaks;
  } cases[] = {
      {1, false, false, 26, 0}, {1, true, false, 26, 0}, {2, false, false, 38, 0},
      {2, true, false, 39, 1},  {2, true, true, 40, 1},  {5, true, false, 78, 4},
  };
  // The streamed values name the failing case, since the loop has no SCOPED_TRACE.
  for (const auto& c : cases) {
    auto s = Build(c.n, c.breaks, c.landscape);
    EXPECT_EQ(s.Lines().size(), c.lines) << c.n << c.breaks << c.landscape;
    EXPECT_EQ(Count(s, "insert page"), c.pageBreaks);
    EXPECT_EQ(Count(s, "toggle portrait page setup of active document"), c.landscape ? 1 : 0);
  }
}

TEST(MergeScript, TheWholeScriptForTwoDocumentsWithBothOptions) {
  const std::vector<std::string> expected = {
      "tell application \"Microsoft Word\"",
      "activate",
      "set newPath to \"/home/u/Desktop/Merged File.doc\"",
      "set newDoc to create new document",
      "set myPath to \"/home/u/doc1.docx\"",
      "open myPath",
      "set myDoc to document \"doc1.docx\"",
      "tell myDoc",
      "select myDoc",
      "end tell",
      "copy object selection",
      "close myDoc saving no",
      "tell newDoc",
      "activate",
      "end tell",
      "paste object selection",
      "insert page",
      "set myPath to \"/home/u/doc2.docx\"",
      "open myPath",
      "set myDoc to document \"doc2.docx\"",
      "tell myDoc",
      "select myDoc",
      "end tell",
      "copy object selection",
      "close myDoc saving no",
      "tell newDoc",
      "activate",
      "end tell",
      "paste object selection",
      "toggle portrait page setup of active document",
      "save as newDoc file name newPath",
      "set newDoc to active document",
      "close newDoc",
      "set newDoc to create new document",
      "tell newDoc",
      "select newDoc",
      "end tell",
      "copy object selection",
      "quit saving no",
      "end tell",
  };
  auto s = Build(2, true, true);
  EXPECT_EQ(s.Lines(), expected);
  std::string text = s.Text();
  // Forty lines joined by CR give 39 separators and no CR after the last line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 39);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.back(), '\r');
}

TEST(MergeScript, ValuesAreEscapedAsStringLiteralBodies) {
  MergeScript s("/tmp/out \"x\".doc");
  s.AddDocument("/data/back\\slash.docx", "back\\slash.docx", false);
  s.AddDocument("/data/résumé d'été.docx", "résumé d'été.docx", false);
  s.Finish(false);
  EXPECT_EQ(s.Lines()[2], "set newPath to \"/tmp/out \\\"x\\\".doc\"");
  EXPECT_EQ(s.Lines()[4], "set myPath to \"/data/back\\\\slash.docx\"");
  EXPECT_EQ(s.Lines()[6], "set myDoc to document \"back\\\\slash.docx\"");
  EXPECT_EQ(s.Lines()[16], "set myPath to \"/data/résumé d'été.docx\"");
  EXPECT_EQ(s.Lines()[18], "set myDoc to document \"résumé d'été.docx\"");
}
