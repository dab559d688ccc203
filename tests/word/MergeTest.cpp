// Real merges through scripts of the merge's own form, checked through PDFs of the
// results. Each test is one office run, checked several ways.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/applescript/ScriptText.h"
#include "tests/word/Support.h"

namespace wordtest {
namespace {

// A document of the corpus and texts of its body, in their order; the first one
// opens the document.
struct Input {
  std::string name;
  std::vector<std::string> texts;
};

const std::vector<Input> kManyInputs = {
    {"doc_sample_2p.doc", {"I am a test document", "This is page two", "It’s also in blue"}},
    {"back\\slash.docx", {"Above", "Top left", "Bottom right", "Below"}},  // a table
    {"doc_table_merges.doc", {"A", "G", "K"}},                              // starts with a table
    {"doc_lists.doc", {"Heading Level 1", "Indented three times", "The end!"}},
    {"docx_images.docx", {"Sheet with various pictures"}},
    {"résumé d'été.docx", {"This is a fairly simple word document", "EUR - €", "Molière", "Les Précieuses ridicules"}},
    {"doc_empty.doc", {}},
    {"dotx_resume.dotx", {"OBJECTIVE", "References are available upon request."}},  // content controls
    {"dot_embedded_ole.dot", {"This document contains an embedded file:", "Have fun parsing it"}},
    {"docx_numbering.docx", {"This is a document with numbered lists", "13. Carrying on @ 13", "All done!"}},
    {"doc_pictures.doc", {"Sunset:", "WordArt Object:"}},
    {"docx_minimal.docx", {"Hello Open XML !"}},
    {"dotx_tiny.dotx", {"Test"}},
    {"docx_foot_endnotes.docx", {"Text for testing", "Second column for testing"}},  // its title is a header
    {"docx_hdrftr_types.docx", {"Page 1", "Page 3"}},
    {"docx_landscape_sections.docx", {"Section 1 paragraph.", "Section 5 paragraph."}},  // its first section takes ours
    {"docx_empty.docx", {}},
};

std::vector<std::string> Names(const std::vector<Input>& inputs) {
  std::vector<std::string> names;
  for (const auto& i : inputs) names.push_back(i.name);
  return names;
}

std::vector<fs::path> Paths(const fs::path& folder, const std::vector<Input>& inputs) {
  std::vector<fs::path> paths;
  for (const auto& i : inputs) paths.push_back(folder / i.name);
  return paths;
}

// Finds every input's texts in list order; returns the pages each input starts and
// ends on (-1 for an input without text).
std::vector<std::pair<int, int>> CheckOrder(const Pdf& pdf, const std::vector<Input>& inputs) {
  std::vector<std::pair<int, int>> spans;
  size_t page = 0, at = 0;
  for (const auto& input : inputs) {
    int start = -1;
    for (const auto& text : input.texts) {
      size_t p = page, a = at;
      while (p < pdf.pages.size() && pdf.pages[p].find(text, a) == std::string::npos) ++p, a = 0;
      if (p == pdf.pages.size()) {
        ADD_FAILURE() << input.name << ": \"" << text << "\" missing or out of order";
        continue;
      }
      page = p;
      at = pdf.pages[p].find(text, a) + text.size();
      if (start < 0) start = static_cast<int>(p);
    }
    spans.emplace_back(start, start < 0 ? -1 : static_cast<int>(page));
  }
  return spans;
}

bool IsCfb(const std::string& bytes) { return bytes.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0; }
bool IsZip(const std::string& bytes) { return bytes.rfind("PK\x03\x04", 0) == 0; }

// The package's declared content types (what tells a .dotx from a .docx).
std::string ContentTypes(const fs::path& file) {
  return Capture("unzip -p '" + file.string() + "' '\\[Content_Types\\].xml' 2>/dev/null");
}

class Merge : public ::testing::Test {
 protected:
  void SetUp() override {
    // The office must never touch the user's own profile.
    home_.emplace("HOME", (temp_.path / "home").string());
    fs::create_directories(temp_.path / "home");
  }
  void TearDown() override {
    EXPECT_TRUE(OfficeChildren(getpid()).empty()) << "an office process survived";
    // The UNO runtime may make the standard ~/.config folder; nothing may go into it.
    for (const auto& e : fs::recursive_directory_iterator(temp_.path / "home"))
      EXPECT_EQ(e.path(), temp_.path / "home" / ".config") << "written in HOME: " << e.path();
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
      EXPECT_NE(e.path().filename().string().rfind("foliary-office-" + std::to_string(getpid()) + "-", 0), 0u)
          << "office profile left behind: " << e.path();
  }
  TempFolder temp_;
  std::optional<testing_support::ScopedEnv> home_;
};

TEST_F(Merge, ManyDocumentsWithPageBreaksAsDoc) {
  fs::path in = CopyCorpus(temp_.path / "in", Names(kManyInputs));
  auto before = Fingerprint(in);
  fs::path out = temp_.path / "out" / "Merged File.doc";
  fs::create_directories(out.parent_path());

  Outcome run = RunScript(MergeScript(out, Paths(in, kManyInputs), true, false));
  ASSERT_EQ(run.error, 0) << run.message;
  EXPECT_EQ(Fingerprint(in), before) << "an input changed, or something was left beside them";
  EXPECT_EQ(fs::directory_iterator(out.parent_path())->path(), out) << "only the result is written";
  ASSERT_TRUE(IsCfb(ReadFile(out))) << "not a Word 97-2003 file";

  std::vector<fs::path> pdfs = Paths(in, kManyInputs);
  pdfs.push_back(out);
  ToPdf(pdfs);
  Pdf pdf(out.string() + ".pdf");
  auto spans = CheckOrder(pdf, kManyInputs);

  // Every input after the first starts a new page, with nothing of the one before on it;
  // an empty input is a page of its own.
  int lastPage = -1;
  for (size_t i = 0; i < kManyInputs.size(); ++i) {
    auto [start, end] = spans[i];
    if (start < 0) {
      ++lastPage;
      continue;
    }
    EXPECT_EQ(start, lastPage + 1) << kManyInputs[i].name << " starts on page " << start + 1;
    lastPage = end;
  }
  EXPECT_EQ(static_cast<int>(pdf.pages.size()), lastPage + 1);
  // A document's own page breaks stay, also one before its last paragraph.
  for (auto [first, second] : {std::pair{"Molière", "Les Précieuses ridicules"}, {"Page 2", "Page 3"}}) {
    auto page = [&](const char* text) {
      auto at = std::find_if(pdf.pages.begin(), pdf.pages.end(), [&](const std::string& p) { return p.find(text) != std::string::npos; });
      return at - pdf.pages.begin();
    };
    EXPECT_EQ(page(second), page(first) + 1) << second;
  }
  // Tables stay tables: the cells of a row side by side on one line.
  EXPECT_TRUE(std::regex_search(pdf.pages[spans[1].first], std::regex("Top left +Top right")));
  EXPECT_TRUE(std::regex_search(pdf.pages[spans[2].first], std::regex("\\bA +B\\b")));
  // Pictures: as many as the inputs show on their own.
  int images = 0;
  for (const auto& p : Paths(in, kManyInputs)) images += Pdf(p.string() + ".pdf").images;
  EXPECT_GE(images, 12);
  EXPECT_EQ(pdf.images, images);
  // Each input has as many pages as alone, each of its own size and orientation (the
  // landscape first section of one of them included).
  const auto all = Paths(in, kManyInputs);
  for (size_t i = 0, next = 0; i < kManyInputs.size(); i = next) {
    for (next = i + 1; next < kManyInputs.size() && spans[next].first < 0;) ++next;
    if (spans[i].first < 0) continue;
    const int end = next < kManyInputs.size() ? spans[next].first : static_cast<int>(pdf.sizes.size());
    Pdf alone(all[i].string() + ".pdf");
    const std::vector<std::pair<double, double>> own(pdf.sizes.begin() + spans[i].first, pdf.sizes.begin() + end);
    // (Endnotes gather at the end of the result: alone they take a page of their own.)
    const size_t endnotePages = kManyInputs[i].name == "docx_foot_endnotes.docx" ? 1 : 0;
    EXPECT_EQ(own.size() + endnotePages, alone.sizes.size() + (next - i - 1) + (next == kManyInputs.size() ? endnotePages : 0))
        << kManyInputs[i].name << ": pages";
    for (size_t page = 0; page < std::min(own.size(), alone.sizes.size()); ++page)
      EXPECT_EQ(own[page], alone.sizes[page]) << kManyInputs[i].name << ", its page " << page + 1;
  }
}

TEST_F(Merge, SmallDocumentsLandscapeWithoutBreaksAsDocx) {
  const std::vector<Input> inputs = {{"dotx_tiny.dotx", {"Test"}},
                                     {"docx_minimal.docx", {"Hello Open XML !"}},
                                     {"back\\slash.docx", {"Above", "Top left", "Below"}},
                                     {"doc_table_merges.doc", {"A", "K"}}};
  fs::path in = CopyCorpus(temp_.path / "in", Names(inputs));
  auto before = Fingerprint(in);
  fs::path out = temp_.path / "merged \"landscape\" é.docx";

  Outcome run = RunScript(MergeScript(out, Paths(in, inputs), false, true));
  ASSERT_EQ(run.error, 0) << run.message;
  EXPECT_EQ(Fingerprint(in), before);
  std::string bytes = ReadFile(out);
  ASSERT_TRUE(IsZip(bytes) && bytes.find("word/document.xml") != std::string::npos) << "not a .docx";

  ToPdf({out});
  Pdf pdf(out.string() + ".pdf");
  CheckOrder(pdf, inputs);
  EXPECT_EQ(pdf.pages.size(), 1u) << "a page break nobody asked for";
  ASSERT_FALSE(pdf.sizes.empty());
  for (const auto& [w, h] : pdf.sizes) EXPECT_GT(w, h) << "a page is not landscape";
  // Two documents never share a paragraph.
  for (const auto& line : {"Test", "Hello Open XML !", "Below", "Above"})
    EXPECT_TRUE(std::regex_search(pdf.pages[0], std::regex(std::string("(^|\\n) *") + line + " *\\n")))
        << line << " does not stand alone on its line";
}

TEST_F(Merge, SaveAsWritesTheFormatItsNameAsks) {
  fs::path in = CopyCorpus(temp_.path / "in", {"dotx_tiny.dotx"});
  fs::path out = temp_.path / "out";
  fs::create_directories(out);
  std::u16string script = MergeScript(out / "a.doc", {in / "dotx_tiny.dotx"}, false, false);
  // Save the same document under every name, then into a folder that does not exist.
  // The longest name a folder can hold (255 bytes) saves as well as a short one.
  std::string longest;
  for (int i = 0; i < 82; ++i) longest += "\xE3\x81\x82";  // あ
  longest += "abcd.docx";
  ASSERT_EQ(longest.size(), 255u);
  std::u16string body;
  for (std::string name : {std::string("b.docx"), std::string("c.dot"), std::string("d.dotx"), std::string("e.txt"),
                           longest, std::string("x/f.doc")})
    body += applescript::Utf16FromUtf8("save as newDoc file name \"" + (out / name).string() + "\"\r");
  script.insert(script.find(u"save as newDoc"), body);

  Outcome run = RunScript(script);
  EXPECT_EQ(run.error, -120) << run.message;  // the missing folder stops it...
  EXPECT_FALSE(fs::exists(out / "x")) << "a folder was made";
  EXPECT_FALSE(fs::exists(out / "a.doc"));  // ...before the last save
  EXPECT_TRUE(IsCfb(ReadFile(out / "c.dot")));
  EXPECT_TRUE(IsCfb(ReadFile(out / "e.txt"))) << "other names are saved as Word 97-2003";
  EXPECT_NE(ContentTypes(out / "b.docx").find("document.main+xml"), std::string::npos);
  EXPECT_NE(ContentTypes(out / "d.dotx").find("template.main+xml"), std::string::npos);
  EXPECT_NE(ContentTypes(out / longest).find("document.main+xml"), std::string::npos);
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(out)) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"b.docx", "c.dot", "d.dotx", "e.txt", longest})) << "a temporary file was left";
  // A saved file is as readable as any other new file, not private like a temporary one.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(out / "b.docx").permissions()), 0666 & ~mask);
}

// The merged document is a new one, the user's to edit, also where the first document
// restricts editing (read only by password, or only its forms); nothing else of it goes.
TEST_F(Merge, TheResultIsFreeToEditWhateverTheFirstDocumentRestricted) {
  fs::path in = temp_.path / "in";
  fs::create_directories(in);
  CopyCorpus(in, {"docx_minimal.docx"});
  const std::string body = "<w:p><w:r><w:t>Restricted words.</w:t></w:r></w:p>";
  WriteDocx(in / "read-only.docx", body, {},
            "<w:writeProtection w:recommended=\"1\"/><w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>");
  WriteDocx(in / "forms.docx", body, {}, "<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\"/>");
  for (const char* first : {"read-only.docx", "forms.docx"}) {
    fs::path out = temp_.path / (std::string("merged-") + first);
    Outcome run = RunScript(MergeScript(out, {in / first, in / "docx_minimal.docx"}, true, false));
    ASSERT_EQ(run.error, 0) << run.message;
    const std::string settings = Capture("unzip -p '" + out.string() + "' word/settings.xml 2>/dev/null");
    EXPECT_EQ(settings.find("documentProtection"), std::string::npos) << first << ": " << settings;
    EXPECT_EQ(settings.find("writeProtection"), std::string::npos) << first << ": " << settings;
    ToPdf({out});
    Pdf pdf(out.string() + ".pdf");
    ASSERT_EQ(pdf.pages.size(), 2u) << first;
    EXPECT_NE(pdf.pages[0].find("Restricted words."), std::string::npos) << first;
    EXPECT_NE(pdf.pages[1].find("Hello Open XML"), std::string::npos) << first;
  }
}

// The saved document states its own statistics, as the office counts them: its pages
// and words, not those of a part of it.
TEST_F(Merge, TheResultCountsItsPagesAndWords) {
  fs::path in = CopyCorpus(temp_.path / "in", {"doc_sample_2p.doc", "back\\slash.docx"});
  fs::path out = temp_.path / "merged.docx";
  std::vector<fs::path> docs;
  for (int i = 0; i < 6; ++i) docs.push_back(in / (i % 2 ? "back\\slash.docx" : "doc_sample_2p.doc"));
  Outcome run = RunScript(MergeScript(out, docs, true, false));
  ASSERT_EQ(run.error, 0) << run.message;
  const std::string app = Capture("unzip -p '" + out.string() + "' docProps/app.xml 2>/dev/null");
  std::smatch pages, words;
  ASSERT_TRUE(std::regex_search(app, pages, std::regex("<Pages>([0-9]+)</Pages>"))) << app;
  ASSERT_TRUE(std::regex_search(app, words, std::regex("<Words>([0-9]+)</Words>"))) << app;
  ToPdf({out});
  Pdf pdf(out.string() + ".pdf");
  EXPECT_EQ(std::stoul(pages[1]), pdf.pages.size());
  size_t shown = 0;
  for (const auto& page : pdf.pages) {
    std::istringstream tokens(page);
    for (std::string token; tokens >> token;) shown += token.find_first_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos;
  }
  EXPECT_NEAR(std::stod(words[1]), static_cast<double>(shown), shown * 0.1) << app;
}

// A bad input stops the merge with its own number; the documents before it are
// not saved, nothing is written, and the office ends.
TEST_F(Merge, BadInputsStopTheScript) {
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {{"enc_rc4_pw-tika.doc", -10004},
                        {"enc_agile_sha512.docx", -10004},  // the encryption the office reads
                        {"enc_agile_sha256.docx", -10004},  // and one it can't read
                        {"bad_truncated.docx", -1702},
                        {"bad_zero_bytes.docx", -1702},
                        {"notword_rtf.doc", -1702},
                        {"missing.doc", -43}};
  fs::path in = CopyCorpus(temp_.path / "in", {"dotx_tiny.dotx", "enc_rc4_pw-tika.doc", "bad_truncated.docx",
                                               "bad_zero_bytes.docx", "notword_rtf.doc"});
  WriteEncryptedDocx(in / "enc_agile_sha512.docx", 256, "SHA512");
  WriteEncryptedDocx(in / "enc_agile_sha256.docx", 256, "SHA256");
  auto before = Fingerprint(in);
  for (const auto& c : cases) {
    fs::path out = temp_.path / "out.doc";
    Outcome run = RunScript(MergeScript(out, {in / "dotx_tiny.dotx", in / c.name, in / "dotx_tiny.dotx"}, true, false));
    EXPECT_EQ(run.error, c.error) << c.name << ": " << run.message;
    EXPECT_NE(run.message.find(c.name), std::string::npos) << run.message;
    EXPECT_FALSE(fs::exists(out)) << c.name;
    EXPECT_TRUE(OfficeChildren(getpid()).empty()) << c.name;
  }
  EXPECT_EQ(Fingerprint(in), before);
}

// Documents that begin or end with something other than a paragraph of text, each
// between two plain ones: all of each comes through, in order, tables and pictures
// included. Texts whose place on the page floats (frames, text boxes) are looked for
// anywhere.
struct Shape {
  Input input;
  std::vector<std::string> floating;
  int tables, pictures, indexes;
};
const std::vector<Shape> kShapes = {
    {{"table-first.docx", {"Alpha north", "Beta north", "Delta south", "Text after the first table.",
                           "The last line of table-first."}}, {}, 1, 1, 0},
    {{"table-first.doc", {"Alpha north", "Delta south", "The last line of table-first."}}, {}, 1, 1, 0},
    {{"table-last.docx", {"The first line of table-last.", "Gamma west", "Gamma east", "Omega east"}}, {}, 1, 1, 0},
    {{"table-only.docx", {"Nested one", "Outer third"}}, {"Nested two", "Outer first", "Outer second"}, 2, 1, 0},
    {{"toc-first.docx", {"Contents", "Preface", "Findings", "Closing words", "Preface body text.",
                         "The last line of toc-first."}}, {}, 0, 0, 1},
    {{"cover-first.docx", {"Cover title of the report", "Cover subtitle", "Report body begins here.",
                           "A plain text control", "The last line of cover-first."}}, {"Cover text box"}, 0, 1, 0},
    {{"frame-first.docx", {"Paragraph beside the frame.", "The last line of frame-first."}},
     {"Framed words first", "Drawn box words"}, 0, 0, 0},
    {{"section-table-first.docx", {"Sect cell one", "Sect cell two", "Column words after the table.",
                                   "Single column words.", "The last line of section-table-first."}}, {}, 1, 0, 0},
    {{"break-first.docx", {"Words after a page break.", "Second section words."}}, {}, 0, 0, 0},
    {{"flat-xml.doc", {"Overview", "Details", "Overview words of the flat file.", "Flat cell one", "Flat cell two",
                       "The last line of flat-xml."}}, {}, 1, 0, 0},  // Word 2003 XML
};

TEST_F(Merge, EveryShapeOfBodyComesWhole) {
  const Input before{"dotx_tiny.dotx", {"Test"}}, after{"docx_minimal.docx", {"Hello Open XML !"}};
  fs::path in = CopyCorpus(temp_.path / "in", {before.name, after.name});
  std::vector<Input> order;
  std::vector<std::string> fixtures;
  int tables = 0, pictures = 0, indexes = 0;
  for (const auto& shape : kShapes) {
    order.insert(order.end(), {before, shape.input, after});
    fixtures.push_back(shape.input.name);
    tables += shape.tables;
    pictures += shape.pictures;
    indexes += shape.indexes;
  }
  CopyFixtures(in, fixtures);
  auto inputs = Fingerprint(in);
  fs::path out = temp_.path / "merged.doc";

  Outcome run = RunScript(MergeScript(out, Paths(in, order), false, false));
  ASSERT_EQ(run.error, 0) << run.message;
  EXPECT_EQ(Fingerprint(in), inputs) << "an input changed";
  ToPdf({out});
  Pdf pdf(out.string() + ".pdf");
  CheckOrder(pdf, order);
  std::string all;
  for (const auto& page : pdf.pages) all += page;
  for (const auto& shape : kShapes)
    for (const auto& text : shape.floating) EXPECT_NE(all.find(text), std::string::npos) << text << " is missing";
  EXPECT_EQ(pdf.images, pictures);
  Contents result = Inspect(out);
  EXPECT_EQ(result.tables, tables);
  EXPECT_EQ(result.indexes, indexes) << "a table of contents did not stay one";
}

// Pending insertions and deletions stay pending, by their authors, in both formats;
// the footnotes and comments come along as before.
TEST_F(Merge, TrackedChangesStayTracked) {
  fs::path in = CopyFixtures(temp_.path / "in", {"tracked.docx", "tracked.doc"});
  CopyCorpus(in, {"dotx_tiny.dotx"});
  for (const char* name : {"merged.doc", "merged.docx"}) {
    fs::path out = temp_.path / name;
    Outcome run = RunScript(MergeScript(out, {in / "dotx_tiny.dotx", in / "tracked.docx", in / "tracked.doc"}, true, false));
    ASSERT_EQ(run.error, 0) << run.message;
    Contents result = Inspect(out);
    std::multiset<std::pair<std::string, std::string>> changes(result.redlines.begin(), result.redlines.end());
    EXPECT_EQ(changes.count({"Insert", "Ada Inserter"}), 4u) << name;
    EXPECT_EQ(changes.count({"Delete", "Bob Deleter"}), 4u) << name;
    EXPECT_EQ(changes.size(), 8u) << name;
    // The deleted words are there to be seen (and accepted or rejected), in place.
    std::regex pending("Revisions start\\. Inserted words stay pending\\. Plain words\\. Deleted words stay pending\\. "
                       "More plain words\\.\\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(result.text.begin(), result.text.end(), pending), std::sregex_iterator()), 2)
        << name << ":\n" << result.text;
    EXPECT_EQ(result.text.find("\xE2\x80\x8B"), std::string::npos) << "a marker was left behind";
    EXPECT_EQ(result.footnotes, 2) << name;
    EXPECT_EQ(result.comments, 2) << name;
  }
}

// A document reviewed at length keeps every pending change, in its place.
TEST_F(Merge, ManyTrackedChangesAllStay) {
  fs::path in = CopyFixtures(temp_.path / "in", {"tracked-many.docx"});
  CopyCorpus(in, {"docx_minimal.docx"});
  fs::path out = temp_.path / "merged.docx";
  Outcome run = RunScript(MergeScript(out, {in / "docx_minimal.docx", in / "tracked-many.docx"}, false, false));
  ASSERT_EQ(run.error, 0) << run.message;
  Contents result = Inspect(out);
  std::multiset<std::pair<std::string, std::string>> changes(result.redlines.begin(), result.redlines.end());
  EXPECT_EQ(changes.count({"Insert", "Ada Inserter"}), 150u);
  EXPECT_EQ(changes.count({"Delete", "Bob Deleter"}), 150u);
  EXPECT_NE(result.text.find("Line 149. Inserted 149. Deleted 149. \n"), std::string::npos) << result.text;
}

// Deletions with no text of their own: a paragraph's end (two paragraphs joined)
// stays pending; a deleted picture, which the copy leaves out, holds nothing up.
TEST_F(Merge, DeletionsWithoutTextOfTheirOwnMergeToo) {
  fs::path in = CopyFixtures(temp_.path / "in", {"tracked-marks.docx"});
  CopyCorpus(in, {"docx_minimal.docx"});
  for (const char* name : {"merged.docx", "merged.doc"}) {
    fs::path out = temp_.path / name;
    Outcome run = RunScript(
        MergeScript(out, {in / "docx_minimal.docx", in / "tracked-marks.docx", in / "docx_minimal.docx"}, false, false));
    ASSERT_EQ(run.error, 0) << name << ": " << run.message;
    Contents result = Inspect(out);
    EXPECT_EQ(result.redlines, (std::vector<std::pair<std::string, std::string>>{{"Delete", "Bob Deleter"}})) << name;
    EXPECT_NE(result.text.find("Hello Open XML !\nJoined first half.\nJoined second half.\n"
                               "Around a deleted picture:  after it.\nThe last line of tracked-marks.\nHello Open XML !"),
              std::string::npos)
        << name << ":\n" << result.text;
    EXPECT_EQ(result.text.find("\xE2\x80\x8B"), std::string::npos) << "a marker was left behind";
  }
}

// Numbered headings keep their numbers after a document without them, each document's
// lists count on their own, and a list restarted at 3 keeps that start. (Written as
// Word 97-2003, the office numbers the items after a restarted one from 1: that is
// its .doc writer, the same for a single document, and left out here.)
TEST_F(Merge, NumbersStayEachDocumentsOwn) {
  fs::path in = CopyFixtures(temp_.path / "in", {"headings-numbered.docx", "headings-numbered.doc", "lists.docx"});
  CopyCorpus(in, {"docx_minimal.docx"});
  const std::vector<std::pair<std::string, std::string>> headings = {
      {"1.", "Introduction"}, {"1.1.", "Scope"}, {"2.", "Method"}, {"2.1.", "Filtering"}, {"2.2.", "Sampling"}};
  const std::vector<std::pair<std::string, std::string>> lists = {
      {"1.", "Apple"}, {"2.", "Banana"}, {"3.", "Cherry"}, {"3.", "Date"}, {"4.", "Elderberry"}};
  std::vector<std::pair<std::string, std::string>> expected;
  for (const auto* part : {&headings, &headings, &lists, &lists}) expected.insert(expected.end(), part->begin(), part->end());
  for (const char* name : {"merged.docx", "merged.doc"}) {
    fs::path out = temp_.path / name;
    Outcome run = RunScript(MergeScript(out, {in / "docx_minimal.docx", in / "headings-numbered.docx",
                                              in / "headings-numbered.doc", in / "lists.docx", in / "lists.docx"},
                                        false, false));
    ASSERT_EQ(run.error, 0) << run.message;
    const bool doc = fs::path(name).extension() == ".doc";
    std::vector<std::pair<std::string, std::string>> numbered, want;
    for (const auto& p : Inspect(out).paragraphs)
      if (!p.first.empty() && !(doc && p.second == "Elderberry")) numbered.push_back(p);
    for (const auto& p : expected)
      if (!(doc && p.second == "Elderberry")) want.push_back(p);
    EXPECT_EQ(numbered, want) << name;
  }
}

// A document's last paragraph, table or heading numbers end with it, wherever it
// stands: what follows a list item, a numbered heading or a last table is no part of
// them, and headings without numbers stay without.
TEST_F(Merge, DocumentsEndWhereTheyEnd) {
  using Paragraphs = std::vector<std::pair<std::string, std::string>>;
  const std::string plain = "docx_minimal.docx";
  const Paragraphs hello = {{"", "Hello Open XML !"}};
  const std::vector<std::pair<std::string, Paragraphs>> inputs = {
      {plain, hello},
      {"list-last.docx", {{"", "Fruit:"}, {"1.", "Apple"}, {"2.", "Banana"}}},
      {plain, hello},
      {"heading-last.doc", {{"1.", "Intro"}, {"", "Text."}, {"2.", "Ending heading"}}},
      {plain, hello},
      {"heading-last.docx", {{"1.", "Intro"}, {"", "Text."}, {"2.", "Ending heading"}}},
      {plain, hello},
      {"table-end.docx", {{"", "Before the table."}}},
      {plain, hello},
      {"headings-off.doc", {{"1.", "One"}, {"", "Unnumbered"}, {"2.", "Two"}, {"2.1.", "Two one"}, {"3.", "Three"},
                            {"", "The last line of headings-off."}}},
      {"headings-off.docx", {{"1.", "One"}, {"", "Unnumbered"}, {"2.", "Two"}, {"2.1.", "Two one"}, {"3.", "Three"},
                             {"", "The last line of headings-off."}}},
      {"list-last.docx", {{"", "Fruit:"}, {"1.", "Apple"}, {"2.", "Banana"}}},
      {"table-end.docx", {{"", "Before the table."}}},
      {plain, hello}};
  fs::path in = CopyFixtures(temp_.path / "in", {"list-last.docx", "heading-last.doc", "heading-last.docx",
                                                 "table-end.docx", "headings-off.doc", "headings-off.docx"});
  CopyCorpus(in, {plain});
  std::vector<fs::path> paths;
  Paragraphs expected;
  for (const auto& [name, paragraphs] : inputs) {
    paths.push_back(in / name);
    expected.insert(expected.end(), paragraphs.begin(), paragraphs.end());
  }
  for (const auto& [name, breaks] : {std::pair{"merged.docx", false}, {"merged.doc", true}}) {
    fs::path out = temp_.path / name;
    Outcome run = RunScript(MergeScript(out, paths, breaks, false));
    ASSERT_EQ(run.error, 0) << run.message;
    Contents result = Inspect(out);
    Paragraphs shown;  // (an empty paragraph after a last table is Word's own)
    for (const auto& p : result.paragraphs)
      if (!p.first.empty() || !p.second.empty()) shown.push_back(p);
    EXPECT_EQ(shown, expected) << name;
    EXPECT_EQ(result.tableCells, (std::vector<std::string>(2, "Gamma west|Gamma east|Omega west|Omega east"))) << name;
  }
}

// Pending changes of every kind come through as changes, in their places: format
// changes too, and changes beside the document's own bookmarks and zero-width spaces,
// which stay the document's own. (Written as Word 97-2003, the office keeps no
// paragraph format change, also for the document alone.)
TEST_F(Merge, EveryKindOfPendingChangeStays) {
  fs::path in = CopyFixtures(temp_.path / "in", {"tracked-format.docx", "tracked-names.docx", "tracked-edges.docx"});
  CopyCorpus(in, {"docx_minimal.docx"});
  using Change = std::tuple<std::string, std::string, std::string>;  // type, author, text
  const std::vector<Change> all = {
      {"Format", "Cat Formatter", "Bolded words."},
      {"ParagraphFormat", "Dan Paragrapher", "A centred paragraph."},
      {"Insert", "Ada Inserter", "Inserted words."},
      {"Delete", "Bob Deleter", "Gone words. "},
      {"Delete", "Bob Deleter", "A deleted paragraph."},
      {"Delete", "Bob Deleter", "Start gone. "},
      {"Delete", "Bob Deleter", "old"},
      {"Insert", "Ada Inserter", "new"},
      {"Insert", "Ada Inserter", "fresh"},
      {"Delete", "Bob Deleter", "stale"},
      {"Delete", "Bob Deleter", "one "},
      {"Delete", "Eve Deleter", "two "},
      {"Delete", "Bob Deleter", "\n"}};
  const std::string text =
      "Hello Open XML !\nPlain start. Bolded words. Plain end.\nA centred paragraph.\nInserted words.\n"
      "The last line of tracked-format.\nKept\u200B words. Gone words. After.\nA deleted paragraph.\n"
      "\u200BZero width first.\nThe last line of tracked-names.\n"
      "Start gone. Replace oldnew and freshstale then one two end.\nJoined first.\nJoined second.\n"
      "The last line of tracked-edges.\nHello Open XML !\n";
  for (const char* name : {"merged.docx", "merged.doc"}) {
    fs::path out = temp_.path / name;
    Outcome run = RunScript(MergeScript(out, {in / "docx_minimal.docx", in / "tracked-format.docx",
                                              in / "tracked-names.docx", in / "tracked-edges.docx", in / "docx_minimal.docx"},
                                        false, false));
    ASSERT_EQ(run.error, 0) << run.message;
    Contents result = Inspect(out);
    std::vector<Change> changes, expected;
    for (size_t i = 0; i < result.redlines.size(); ++i)
      changes.emplace_back(result.redlines[i].first, result.redlines[i].second, result.changedTexts[i]);
    for (const auto& change : all)
      if (std::get<0>(change) != "ParagraphFormat" || fs::path(name).extension() == ".docx") expected.push_back(change);
    EXPECT_EQ(changes, expected) << name;
    EXPECT_EQ(result.text, text) << name;
    EXPECT_EQ(result.bookmarks, (std::map<std::string, std::string>{{"_FoliaryRevision1", "Kept\u200B words. "},
                                                                    {"_FoliaryRevision2", "\u200BZero width first."}}))
        << name;
  }
}

// What a document's body leans on outside it comes along: a chart stays a chart,
// a theme's colours and a table style's borders stay (they went black and missing in
// .docx output; a document of another theme keeps its colours too), a table of
// contents keeps its page numbers, and dates of the document's own stay its own.
TEST_F(Merge, WhatABodyLeansOnComesAlong) {
  const std::vector<std::string> fixtures = {"chart.docx", "themed.docx", "toc-pages.docx", "dates.docx",
                                             "themed-blue.docx"};
  fs::path in = CopyFixtures(temp_.path / "in", fixtures);
  CopyCorpus(in, {"docx_minimal.docx"});
  std::vector<fs::path> paths = {in / "docx_minimal.docx"};
  for (const auto& f : fixtures) paths.push_back(in / f);
  for (const char* name : {"merged.docx", "merged.doc"}) {
    fs::path out = temp_.path / name;
    Outcome run = RunScript(MergeScript(out, paths, false, false));
    ASSERT_EQ(run.error, 0) << run.message;
    Contents result = Inspect(out);
    EXPECT_EQ(result.charts, 1) << name;
    for (unsigned colour : {0xC0392Bu, 0x2980B9u})
      EXPECT_NE(std::find(result.shapeFills.begin(), result.shapeFills.end(), colour), result.shapeFills.end())
          << name << ": a shape lost its theme colour " << std::hex << colour;
    EXPECT_EQ(std::count(result.shapeFills.begin(), result.shapeFills.end(), 0u), 0) << name << ": a black shape";
    ASSERT_EQ(result.tableBorders.size(), 1u) << name;
    EXPECT_GT(result.tableBorders[0], 0) << name << ": the table lost its borders";
    ToPdf({out});
    Pdf pdf(out.string() + ".pdf");
    std::string all;
    for (const auto& page : pdf.pages) all += page;
    EXPECT_TRUE(std::regex_search(all, std::regex("Northward +Southward +Eastward"))) << name << ": no chart";
    for (const char* entry : {"Alpha chapter", "Alpha one", "Alpha two", "Beta chapter", "Beta one"})
      EXPECT_TRUE(std::regex_search(all, std::regex(std::string(entry) + " ?\\.{3,} ?[0-9]+ *\\n")))
          << name << ": " << entry << " lost its page number";
    EXPECT_NE(all.find("Saved in a box: 5 May 2023"), std::string::npos) << name;
    EXPECT_NE(all.find("Printed: 6 May 2023"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace wordtest
