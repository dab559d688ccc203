#pragma once
// What the word processor's tests share: merge scripts, a folder of inputs,
// conversion of results to PDF and reading them back, and the office processes.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"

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

using testing_support::TempFolder;

// Copies of corpus documents in a writable folder, so that a lock file or any other
// trace the office might leave there would show.
fs::path CopyCorpus(const fs::path& folder, const std::vector<std::string>& names);
// The same for the documents of tests/data/fixtures (made by make-fixtures.py there).
fs::path CopyFixtures(const fs::path& folder, const std::vector<std::string>& names);
// Everything in a folder, its subfolders too, with a digest of what it is: a file's
// content, a link's target, a folder, or something else.
std::map<std::string, size_t> Fingerprint(const fs::path& folder);

// Converts documents to PDF with one private office: a.docx -> a.docx.pdf beside it.
void ToPdf(const std::vector<fs::path>& documents);

struct Pdf {
  explicit Pdf(const fs::path& file);
  std::vector<std::string> pages;  // pdftotext -layout, one text per page
  std::vector<std::pair<double, double>> sizes;  // width, height of every page
  int images = 0;                  // pdfimages -list
  // Each page's fonts as "family size" (pdftohtml), the subset prefix taken off.
  std::vector<std::set<std::string>> fonts;
};

// What a document holds, read back through a private office.
struct Contents {
  int tables = 0, indexes = 0, footnotes = 0, comments = 0, charts = 0;
  std::vector<std::pair<std::string, std::string>> redlines;    // type, author
  std::vector<std::string> changedTexts;                        // the text of each of those
  std::vector<std::pair<std::string, std::string>> paragraphs;  // list label, text
  std::string text;                                             // every paragraph, LF after each
  std::vector<std::string> tableCells;                          // the body's tables: cell texts joined by |
  std::vector<int> tableBorders;                                // the width of each one's first cell's top border
  std::vector<unsigned> shapeFills;                             // RGB of each drawn shape filled with a colour
  std::map<std::string, std::string> bookmarks;                 // name, text
};
Contents Inspect(const fs::path& document);

// A word processor bundle of its own, with these office.conf lines, made the one
// that scripts find (FOLIARY_APPLICATIONS) for the object's life.
struct WordBundle {
  WordBundle(const fs::path& folder, const std::string& conf);
  testing_support::ScopedEnv applications;
};

// Documents made for a test. A zip archive of (name, content) entries, deflated.
void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries);
// A .docx whose body is the given WordprocessingML, with extra relationships of the
// document part (Relationship elements) and an optional settings part.
void WriteDocx(const fs::path& file, const std::string& body, const std::string& relationships = {},
               const std::string& settings = {}, const std::string& settingsRelationships = {});
// A .docx of that many short paragraphs: small on disk, large in the office.
void WriteParagraphs(const fs::path& file, int paragraphs);
// An encrypted Word 2007 document as Word writes it (a compound file holding
// EncryptionInfo and EncryptedPackage), agile encryption with these key bits and
// hash; the encrypted bytes are noise, which no password opens.
void WriteEncryptedDocx(const fs::path& file, int keyBits, const std::string& hash);

using testing_support::OfficeChildren;
using testing_support::Capture;
using testing_support::QuoteForShell;
using testing_support::ReadFile;

}  // namespace wordtest
