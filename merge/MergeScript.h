#pragma once
// The script that has the word processor merge the documents: one new document,
// each listed document opened, its content copied and pasted at the end, then
// saved at the output path. Built line by line, so that the window can show its
// progress per document; needs no window.
#include <string>
#include <vector>

class MergeScript {
 public:
  // Lines 1 to 4: the word processor, and a new document to be saved at outputPath.
  explicit MergeScript(const std::string& outputPath);
  // The lines for one document; a page break follows it when pageBreakAfter.
  void AddDocument(const std::string& absolutePath, const std::string& name, bool pageBreakAfter);
  // The closing lines: landscape when asked, save, and quit.
  void Finish(bool landscape);

  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines joined by CR, with no line end after the last.
  std::string Text() const;

  // A value as the body of a script string literal: backslashes and double quotes
  // get a backslash in front of them.
  static std::string Escape(const std::string& text);

 private:
  void Append(const char* base64Line);
  std::vector<std::string> lines_;
};
