// Each document of a merge looks in the result as it does alone: its fonts and
// spacing, its paper, orientation, margins, headers and footers, and so its pages.
// Checked on PDFs of the result beside PDFs of each document alone, page by page.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/word/Support.h"

namespace wordtest {
namespace {

std::string Squeezed(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex("\\s+"), " "), std::regex("^ | $"), "");
}

class Pages : public ::testing::TestWithParam<const char*> {
 protected:
  // Merges fixtures (copied into the test's folder) to "result<extension>" and makes PDFs
  // of the result and of every input.
  Pdf MergeToPdf(const std::vector<std::string>& names, bool pageBreaks, bool landscape) {
    fs::path in = CopyFixtures(temp_.path / "in", names);
    std::vector<fs::path> inputs;
    for (const auto& name : names) inputs.push_back(in / name);
    fs::path out = temp_.path / (std::string("result") + GetParam());
    Outcome run = RunScript(MergeScript(out, inputs, pageBreaks, landscape));
    EXPECT_EQ(run.error, 0) << run.message;
    inputs.push_back(out);
    ToPdf(inputs);
    for (const auto& name : names) alone_.emplace(name, Pdf(in / (name + ".pdf")));
    return Pdf(out.string() + ".pdf");
  }

  // The result's pages from `first` on are the document's own pages, as alone: as many,
  // each of its size and orientation, with its text (headers and footers included; page
  // numbers aside where they run on from the document before) and its fonts. Returns
  // the page after them.
  size_t ExpectOwnPages(const Pdf& result, size_t first, const std::string& name, bool fonts,
                        bool numbersRunOn = false) {
    auto text = [&](const std::string& page) {
      return numbersRunOn ? std::regex_replace(Squeezed(page), std::regex("[0-9]+"), "#") : Squeezed(page);
    };
    const Pdf& alone = alone_.at(name);
    EXPECT_LE(first + alone.pages.size(), result.pages.size()) << name << " has pages missing";
    for (size_t i = 0; i < alone.pages.size() && first + i < result.pages.size(); ++i) {
      EXPECT_EQ(result.sizes[first + i], alone.sizes[i]) << name << ", its page " << i + 1;
      EXPECT_EQ(text(result.pages[first + i]), text(alone.pages[i])) << name << ", its page " << i + 1;
      if (fonts) {
        EXPECT_EQ(result.fonts[first + i], alone.fonts[i]) << name << ", its page " << i + 1;
      }
    }
    return first + alone.pages.size();
  }

  TempFolder temp_;
  std::map<std::string, Pdf> alone_;
};

// US Letter with a first page of its own, A5 landscape with left and right headers
// (numbered from 1), and A4: each one's pages as alone, and nothing more.
TEST_P(Pages, EachDocumentKeepsItsPaperHeadersAndFooters) {
  const std::vector<std::string> names = {"letter-first-header.docx", "a5-left-right.docx", "a4-plain.docx"};
  Pdf result = MergeToPdf(names, true, false);
  size_t page = 0;
  for (const auto& name : names) page = ExpectOwnPages(result, page, name, false);
  EXPECT_EQ(result.pages.size(), page) << "pages nobody asked for";
}

// A cover page numbered 0 starts no blank page, on a left page or a right one, and
// takes no header or footer from the document before it.
TEST_P(Pages, NoBlankPageBeforeACoverPage) {
  const std::vector<std::string> names = {"a4-plain.docx", "cover-page-zero.docx", "letter-first-header.docx",
                                          "cover-page-zero.docx"};
  Pdf result = MergeToPdf(names, true, false);
  size_t page = 0;
  for (const auto& name : names) page = ExpectOwnPages(result, page, name, false, name == "letter-first-header.docx");
  EXPECT_EQ(result.pages.size(), page);
}

// Documents whose defaults, "Normal" and "heading 1" differ from the office's and from
// each other's: alone, then one after another (the first one again at the end).
TEST_P(Pages, EachDocumentKeepsItsLook) {
  Pdf alone = MergeToPdf({"look-cambria.docx"}, true, false);
  EXPECT_EQ(ExpectOwnPages(alone, 0, "look-cambria.docx", true), alone.pages.size());

  const std::vector<std::string> names = {"look-calibri.docx", "look-cambria.docx", "look-calibri.docx"};
  Pdf result = MergeToPdf(names, true, false);
  size_t page = 0;
  for (const auto& name : names) page = ExpectOwnPages(result, page, name, true);
  EXPECT_EQ(result.pages.size(), page);
}

// Without page breaks the documents run on, and the result begins with the first
// one's page: Letter documents make a Letter result.
TEST_P(Pages, WithoutBreaksTheFirstDocumentsPageRunsOn) {
  Pdf result = MergeToPdf({"letter-first-header.docx", "letter-first-header.docx"}, false, false);
  ASSERT_FALSE(result.pages.empty());
  for (const auto& size : result.sizes) EXPECT_EQ(size, (std::pair<double, double>(612, 792)));
  EXPECT_NE(result.pages[0].find("Letter first-page header"), std::string::npos);
  EXPECT_EQ(result.pages[1].find("Letter first-page header"), std::string::npos) << "a first-page header on page 2";
}

// Landscape Mode turns every page landscape, whatever each document brought.
TEST_P(Pages, LandscapeModeTurnsEveryPage) {
  Pdf result = MergeToPdf({"letter-first-header.docx", "a5-left-right.docx", "a4-plain.docx"}, true, true);
  EXPECT_EQ(result.pages.size(), 8u);
  for (const auto& [width, height] : result.sizes) EXPECT_GT(width, height);
}

INSTANTIATE_TEST_SUITE_P(Outputs, Pages, ::testing::Values(".docx", ".doc"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace
}  // namespace wordtest
