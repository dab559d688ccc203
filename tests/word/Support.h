#pragma once
// What the word processor's tests share: merge scripts, a folder of inputs,
// conversion of results to PDF and reading them back, and the office processes.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wordtest {

namespace fs = std::filesystem;

// The merge script for these documents, line for line as the merge writes it.
std::u16string MergeScript(const fs::path& output, const std::vector<fs::path>& documents, bool pageBreaks,
                           bool landscape);

struct Outcome {
  int error;
  std::string message;
};
Outcome RunScript(const std::u16string& script);

// A private folder, removed with the object.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  fs::path path;
};

// Copies of corpus documents in a writable folder, so that a lock file or any other
// trace the office might leave there would show.
fs::path CopyCorpus(const fs::path& folder, const std::vector<std::string>& names);
// The same for the documents of tests/data/fixtures (made by make-fixtures.py there).
fs::path CopyFixtures(const fs::path& folder, const std::vector<std::string>& names);
// Every file of a folder with a digest of its content.
std::map<std::string, size_t> Fingerprint(const fs::path& folder);

// Converts documents to PDF with one private office: a.docx -> a.docx.pdf beside it.
void ToPdf(const std::vector<fs::path>& documents);

struct Pdf {
  explicit Pdf(const fs::path& file);
  std::vector<std::string> pages;  // pdftotext -layout, one text per page
  std::vector<std::pair<double, double>> sizes;  // width, height of every page
  int images = 0;                  // pdfimages -list
};

// What a document holds, read back through a private office.
struct Contents {
  int tables = 0, indexes = 0, footnotes = 0;
  std::vector<std::pair<std::string, std::string>> redlines;    // type, author
  std::vector<std::pair<std::string, std::string>> paragraphs;  // list label, text
  std::string text;                                             // every paragraph, LF after each
};
Contents Inspect(const fs::path& document);

// soffice.bin processes whose parent is the given process.
std::vector<pid_t> OfficeChildren(pid_t parent);
std::string ReadFile(const fs::path& file);
std::string Capture(const std::string& command);

}  // namespace wordtest
