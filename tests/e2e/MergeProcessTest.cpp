#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <filesystem>

#include "tests/e2e/ProgramRun.h"
#include "tests/word/Support.h"

namespace fs = std::filesystem;

namespace {

// Documents handed to the program on its command line, as a file manager does, in
// this order; each with texts that must come out in the same order.
const std::vector<std::pair<std::string, std::vector<std::string>>> kDocs = {
    {"doc_sample_2p.doc", {"I am a test document", "This is page two"}},
    {"back\\slash.docx", {"Top left", "Bottom right"}},
    {"résumé d'été.docx", {"This is a fairly simple word document", "Molière"}},
    {"docx_minimal.docx", {"Hello Open XML !"}},
};

std::vector<std::string> ListDocs(const testing_support::TempHome& home) {
  std::vector<std::string> paths;
  fs::create_directories(home.Path() / "docs");
  for (const auto& [name, texts] : kDocs) {
    fs::copy_file(testing_support::CorpusFolder() / name, home.Path() / "docs" / name);
    paths.push_back((home.Path() / "docs" / name).string());
  }
  return paths;
}

// The page of the merged document on which each text first appears (-1: nowhere),
// in kDocs order.
std::vector<int> PagesOfTexts(const wordtest::Pdf& pdf) {
  std::vector<int> pages;
  for (const auto& [name, texts] : kDocs)
    for (const auto& t : texts) {
      int found = -1;
      for (size_t p = 0; p < pdf.pages.size() && found < 0; ++p)
        if (pdf.pages[p].find(t) != std::string::npos) found = static_cast<int>(p);
      pages.push_back(found);
    }
  return pages;
}

// The office processes of a program, found by the private profile named after its
// process id: wherever they were moved once the program was gone.
std::vector<std::string> OfficesOf(qint64 program) {
  std::vector<std::string> found;
  const std::string profile = "foliary-office-" + std::to_string(program) + "-";
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string cmdline = wordtest::ReadFile(e.path() / "cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if (cmdline.find("soffice.bin") != std::string::npos && cmdline.find(profile) != std::string::npos &&
        wordtest::ReadFile(e.path() / "stat").find(") Z") == std::string::npos)
      found.push_back(e.path().filename().string());
  }
  return found;
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < timeoutMs) QThread::msleep(20);
  return pred();
}

}  // namespace

TEST(MergeProcess, MergesHandedOverDocumentsWithPageBreaksInLandscape) {
  testing_support::TempHome home;
  home.Agree();
  auto docs = ListDocs(home);
  auto before = wordtest::Fingerprint(home.Path() / "docs");
  fs::path output = home.Path() / "Desktop" / "Merged File.doc";
  fs::create_directories(output.parent_path());

  ProgramRun run(home);
  run.Steps({"choose Add Page Breaks", "choose Landscape Mode", "click tbMerge", "answer " + output.string(),
             "answer No", "quit"});
  run.Start(docs);
  ASSERT_TRUE(run.Finish(120000)) << run.Output();
  EXPECT_EQ(run.ExitCode(), 0) << run.Output();

  auto saves = run.LogOf("SaveAsDialog");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0][1], "Save Foliaryd File");
  auto questions = run.LogOf("MessageDialog");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0][2], "New File Was Created");
  EXPECT_TRUE(run.LogOf("Launch").empty()) << "answered No";
  EXPECT_EQ(wordtest::Fingerprint(home.Path() / "docs"), before) << "no listed document changes";
  EXPECT_TRUE(wordtest::OfficeChildren(getpid()).empty());

  ASSERT_TRUE(fs::exists(output));
  EXPECT_EQ(wordtest::ReadFile(output).substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4)) << "a Word 97 file";
  wordtest::ToPdf({output});
  wordtest::Pdf pdf(output.string() + ".pdf");
  ASSERT_FALSE(pdf.sizes.empty());
  for (auto [w, h] : pdf.sizes) EXPECT_GT(w, h) << "every page landscape";

  auto pages = PagesOfTexts(pdf);
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_GE(pages[i], 0) << "text " << i << " missing";
  EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end())) << "list order";
  // Each document starts a page of its own: its first text is on a later page than
  // the previous document's last one.
  size_t k = 0;
  int lastPage = -1;
  for (const auto& [name, texts] : kDocs) {
    EXPECT_GT(pages[k], lastPage) << name << " does not start a new page";
    k += texts.size();
    lastPage = pages[k - 1];
  }
}

TEST(MergeProcess, WithoutOptionsTheResultIsPortraitAndRunsOn) {
  testing_support::TempHome home;
  home.Agree();
  auto docs = ListDocs(home);
  fs::path output = home.Path() / "joined.docx";
  ProgramRun run(home);
  run.Steps({"click tbMerge", "answer " + output.string(), "answer No", "quit"});
  run.Start(docs);
  ASSERT_TRUE(run.Finish(120000)) << run.Output();
  ASSERT_TRUE(fs::exists(output));
  EXPECT_EQ(wordtest::ReadFile(output).substr(0, 2), "PK") << "a .docx";
  wordtest::ToPdf({output});
  wordtest::Pdf pdf(output.string() + ".pdf");
  for (auto [w, h] : pdf.sizes) EXPECT_LT(w, h) << "every page portrait";
  auto pages = PagesOfTexts(pdf);
  EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
  // Without page breaks the short documents share pages.
  EXPECT_LT(pdf.pages.size(), 5u);
}

// Quitting while the script runs (the event loop goes on meanwhile) lets the merge
// end first: the office quits with it, and nothing is left behind.
TEST(MergeProcess, QuittingWhileTheScriptRunsLeavesNoOfficeBehind) {
  testing_support::TempHome home;
  home.Agree();
  auto docs = ListDocs(home);
  auto before = wordtest::Fingerprint(home.Path() / "docs");
  const fs::path folder = home.Path() / "out";
  fs::create_directories(folder);
  ProgramRun run(home);
  run.Steps({"click tbMerge", "answer " + (folder / "joined.docx").string(), "quit"});
  run.Start(docs);
  ASSERT_TRUE(run.Finish(120000)) << run.Output();
  EXPECT_EQ(run.ExitCode(), 0) << run.Output();
  EXPECT_TRUE(run.LogOf("MessageDialog").empty()) << "the quit came while the script ran: nothing more is asked";
  EXPECT_TRUE(OfficesOf(run.Pid()).empty());
  EXPECT_TRUE(wordtest::OfficeChildren(getpid()).empty());
  EXPECT_EQ(wordtest::Fingerprint(home.Path() / "docs"), before);
  // The merge ran to its end, and its temporary file is gone.
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(folder)) written.push_back(e.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"joined.docx"});
}

// A program killed while the script runs takes its office with it.
TEST(MergeProcess, KillingTheProgramWhileTheScriptRunsEndsItsOffice) {
  testing_support::TempHome home;
  home.Agree();
  auto docs = ListDocs(home);
  ProgramRun run(home);
  run.Steps({"click tbMerge", "answer " + (home.Path() / "joined.docx").string()});
  run.Start(docs);
  const qint64 pid = run.Pid();
  ASSERT_TRUE(WaitFor([&] { return !OfficesOf(pid).empty(); }, 60000)) << "the office started";
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  run.Finish(10000);
  EXPECT_TRUE(WaitFor([&] { return OfficesOf(pid).empty(); }, 10000)) << "an office outlived its program";
}
