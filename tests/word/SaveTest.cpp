// What a save does to the file it replaces and to the folder it writes in: the new
// file keeps what the old one was, a file that can't stay what it is is refused, and
// nothing of the save's, or of the office's, is left beside it, however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/word/Errors.h"
#include "platform/word/WordProcessor.h"
#include "tests/word/Support.h"

namespace wordtest {
namespace {

using namespace std::chrono_literals;

// A new document holding a copy of a small one, as a merge makes it.
word::DocumentId MergedDocument(word::WordProcessor& word, const fs::path& source) {
  auto merged = word.CreateNewDocument();
  auto doc = word.Open(source.string());
  word.SelectAll(doc);
  word.CopySelection();
  word.Close(doc);
  word.ActivateDocument(merged);
  word.PasteSelection();
  return merged;
}

bool IsZip(const fs::path& file) { return ReadFile(file).rfind("PK\x03\x04", 0) == 0; }

struct stat Stat(const fs::path& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st;
}

mode_t FileCreationMask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A file replaced keeps its permissions and owner; a link stays a link and its
// target gets the new content, also where the target is not there yet.
TEST(Save, AReplacedFileKeepsWhatItWas) {
  TempFolder temp;
  fs::path in = CopyCorpus(temp.path / "in", {"docx_minimal.docx"});
  fs::path out = temp.path / "out", elsewhere = temp.path / "elsewhere";
  fs::create_directories(out);
  fs::create_directories(elsewhere);
  auto old = [](const fs::path& p, mode_t mode) {
    std::ofstream(p) << "old";
    chmod(p.c_str(), mode);
  };
  old(out / "private.docx", 0600);
  old(out / "shared.docx", 0664);
  const bool root = geteuid() == 0;
  if (root) chown((out / "shared.docx").c_str(), 1234, 5678);
  old(elsewhere / "real.docx", 0640);
  fs::create_symlink("../elsewhere/real.docx", out / "link.docx");
  fs::create_symlink("../elsewhere/made.docx", out / "ahead.docx");

  word::WordProcessor word(word::Options{});
  auto merged = MergedDocument(word, in / "docx_minimal.docx");
  for (const char* name : {"private.docx", "shared.docx", "link.docx", "ahead.docx"})
    EXPECT_NO_THROW(word.SaveAs(merged, (out / name).string())) << name;
  word.Quit();

  struct Case {
    fs::path file;
    mode_t mode;
  };
  for (const Case& c : {Case{out / "private.docx", 0600}, Case{out / "shared.docx", 0664},
                        Case{elsewhere / "real.docx", 0640}, Case{elsewhere / "made.docx", 0666 & ~FileCreationMask()}}) {
    EXPECT_TRUE(IsZip(c.file)) << c.file << " was not replaced";
    EXPECT_EQ(Stat(c.file).st_mode & 07777, c.mode) << c.file;
  }
  if (root) {
    EXPECT_EQ(Stat(out / "shared.docx").st_uid, 1234u);
    EXPECT_EQ(Stat(out / "shared.docx").st_gid, 5678u);
  }
  EXPECT_EQ(fs::read_symlink(out / "link.docx"), "../elsewhere/real.docx");
  EXPECT_EQ(fs::read_symlink(out / "ahead.docx"), "../elsewhere/made.docx");
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(out)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"private.docx", "shared.docx", "link.docx", "ahead.docx"}));
}

// What a new file in its place would silently change is refused with the number for
// a file that can't be written, and left exactly as it was: a read-only file, a file
// with a second name, a pipe, a device, a folder. The session goes on.
TEST(Save, RefusesWhatANewFileWouldChange) {
  TempFolder temp;
  fs::path in = CopyCorpus(temp.path / "in", {"docx_minimal.docx"});
  fs::path out = temp.path / "out";
  fs::create_directories(out / "folder.docx");
  std::ofstream(out / "read-only.docx") << "old";
  chmod((out / "read-only.docx").c_str(), 0444);
  std::ofstream(out / "linked.docx") << "old";
  fs::create_hard_link(out / "linked.docx", out / "second name.docx");
  ASSERT_EQ(mkfifo((out / "pipe.docx").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", out / "null.docx");
  const auto before = Fingerprint(out);
  const auto devNull = Stat("/dev/null");

  word::WordProcessor word(word::Options{});
  auto merged = MergedDocument(word, in / "docx_minimal.docx");
  for (const char* name : {"read-only.docx", "linked.docx", "second name.docx", "pipe.docx", "null.docx", "folder.docx"}) {
    try {
      word.SaveAs(merged, (out / name).string());
      ADD_FAILURE() << name << " was replaced";
    } catch (const word::Error& e) {
      EXPECT_EQ(e.Number(), -61) << name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Fingerprint(out), before);
  EXPECT_EQ(Stat(out / "read-only.docx").st_mode & 07777, 0444u);
  EXPECT_EQ(Stat(out / "linked.docx").st_ino, Stat(out / "second name.docx").st_ino);
  EXPECT_TRUE(S_ISFIFO(Stat(out / "pipe.docx").st_mode));
  EXPECT_EQ(Stat("/dev/null").st_rdev, devNull.st_rdev);
  EXPECT_TRUE(S_ISCHR(Stat("/dev/null").st_mode));
  word.SaveAs(merged, (out / "new.docx").string());
  EXPECT_TRUE(IsZip(out / "new.docx"));
  word.Quit();
}

// A save cleans up after saves that were killed, and after nothing else: of the
// names below only the unlocked private folder holding nothing but a save's files
// goes. Look-alike names, a listed document named like a save's folder, a folder
// that a live save holds locked, one holding a file of the user's, and a link all
// stay.
TEST(Save, RemovesOnlyWhatKilledSavesLeft) {
  TempFolder temp;
  fs::path in = CopyCorpus(temp.path / "in", {"docx_minimal.docx"});
  fs::path out = temp.path / "out";
  fs::create_directories(out);
  fs::copy_file(in / "docx_minimal.docx", out / ".foliary-save-424242");  // listed below
  for (const char* name : {".foliary-save-1234 +x", ".foliary-save-abcdef ", ".foliary-save-Zz9Zz9.docx",
                           ".foliary-save-99999-AbCdEf", ".foliary-save-Ab12C", ".foliary-save-AbC+12"})
    std::ofstream(out / name) << "the user's";
  auto folder = [&](const char* name, std::vector<const char*> files) {
    fs::create_directories(out / name);
    for (const char* f : files) std::ofstream(out / name / f) << "content";
  };
  folder(".foliary-save-Dead01", {"document", "lu1a2b3c.tmp"});
  folder(".foliary-save-Live01", {"document", "lu4d5e6f.tmp"});
  folder(".foliary-save-Mine01", {"document", "notes.txt"});
  folder("elsewhere", {"document"});
  fs::create_symlink("elsewhere", out / ".foliary-save-Link01");
  const int live = open((out / ".foliary-save-Live01").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  auto expected = Fingerprint(out);
  for (const char* gone : {".foliary-save-Dead01", ".foliary-save-Dead01/document", ".foliary-save-Dead01/lu1a2b3c.tmp"})
    ASSERT_EQ(expected.erase(gone), 1u) << gone;

  fs::path result = out / "merged.docx";
  Outcome run = RunScript(MergeScript(result, {in / "docx_minimal.docx", out / ".foliary-save-424242"}, false, false));
  ASSERT_EQ(run.error, 0) << run.message;
  auto after = Fingerprint(out);
  EXPECT_EQ(after.erase("merged.docx"), 1u);
  EXPECT_EQ(after, expected);
  close(live);
}

// An office killed, or stopped, while it writes the new file leaves nothing beside
// the output: neither the save's file nor the office's own temporary one.
TEST(Save, AnOfficeEndedWhileWritingLeavesNothingBesideTheOutput) {
  TempFolder temp;
  WordBundle bundle(temp.path / "apps", "command-timeout=2\n");
  fs::path in = temp.path / "in";
  fs::create_directories(in);
  WriteParagraphs(in / "long.docx", 60000);
  struct Case {
    int signal;
    int error;
  };
  for (const Case& c : {Case{SIGKILL, -609}, Case{SIGSTOP, -1712}}) {
    SCOPED_TRACE(strsignal(c.signal));
    fs::path out = temp.path / ("out " + std::to_string(c.signal));
    fs::create_directories(out);
    std::atomic<bool> done{false}, signalled{false};
    std::thread signaller([&] {
      // The office writes a file through a temporary one of its own ("lu….tmp") in
      // the target's folder: once that is there, the office is writing.
      while (!done && !signalled) {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(out, ec)) {
          const std::string name = e.path().filename().string();
          if (name.rfind("lu", 0) != 0 || e.path().extension() != ".tmp") continue;
          for (pid_t office : OfficeChildren(getpid())) kill(office, c.signal);
          signalled = true;
          break;
        }
        std::this_thread::sleep_for(1ms);
      }
    });
    Outcome run = RunScript(MergeScript(out / "merged.docx", {in / "long.docx"}, false, false));
    done = true;
    signaller.join();
    ASSERT_TRUE(signalled) << "the save was not caught writing: " << run.message;
    EXPECT_EQ(run.error, c.error) << run.message;
    EXPECT_EQ(Fingerprint(out), (std::map<std::string, size_t>{}));
    EXPECT_TRUE(OfficeChildren(getpid()).empty());
  }
}

}  // namespace
}  // namespace wordtest
