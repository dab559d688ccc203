// Opening a file as a double click would: the associated program, else the office.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/framework/FolderItem.h"
#include "platform/framework/Opener.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::ScopedEnv;

namespace {

// The arguments a fake program was started with (it writes them NUL-separated beside
// itself), once it has been.
std::vector<std::string> StartedWith(const fs::path& program) {
  fs::path args = program.string() + ".args";
  if (!testing_support::WaitUntil([&] { return fs::exists(args); }, 10000)) return {"(never started)"};
  std::vector<std::string> out;
  std::string all = testing_support::ReadFile(args);
  for (size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
    out.push_back(all.substr(start, end - start));
  return out;
}

// A desktop of its own: the user's and the system's data and configuration folders,
// with no program associated to any type (the MIME database is the system's), and a
// folder of programs first in PATH.
class OpenerTest : public ::testing::Test {
 protected:
  OpenerTest()
      : dataHome(Env("XDG_DATA_HOME", home.Path() / "data")),
        dataDirs(Env("XDG_DATA_DIRS", home.Path() / "share")),
        configHome(Env("XDG_CONFIG_HOME", home.Path() / "config")),
        configDirs(Env("XDG_CONFIG_DIRS", home.Path() / "etc")),
        desktop("XDG_CURRENT_DESKTOP", "X-Generic"),
        path("PATH", (home.Path() / "bin").string() + ":" + std::getenv("PATH")) {
    fs::create_directory_symlink("/usr/share/mime", home.Path() / "share" / "mime");
    fs::create_directories(home.Path() / "bin");
  }
  ScopedEnv Env(const char* name, const fs::path& folder) {
    fs::create_directories(folder);
    return ScopedEnv(name, folder.string());
  }
  // A program that notes its arguments and ends.
  fs::path FakeProgram(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
    fs::permissions(file, fs::perms::owner_all);
    return file;
  }
  // The user's choice of program for Word documents, as a desktop sets it.
  void Associate(const std::string& exec) {
    fs::create_directories(home.Path() / "data" / "applications");
    std::ofstream(home.Path() / "data" / "applications" / "fake-writer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake Writer\nExec=" << exec
        << "\nMimeType=application/msword;\n[Desktop Action New]\nExec=wrong %f\n";
    std::ofstream(home.Path() / "config" / "mimeapps.list")
        << "[Default Applications]\napplication/msword=fake-writer.desktop\n";
  }
  // The word processor's bundle, its office in folder.
  void Office(const fs::path& folder) {
    fs::path resources = home.Applications() / "Microsoft Office 2011" / "Microsoft Word.app" / "Contents" / "Resources";
    fs::create_directories(resources);
    std::ofstream(resources / "office.conf") << "# test\nprogram=" << folder.string() << "\n";
  }
  fs::path Document(const std::string& name, const std::string& content) {
    std::ofstream(home.Path() / name) << content;
    return home.Path() / name;
  }

  testing_support::TempHome home;
  ScopedEnv dataHome, dataDirs, configHome, configDirs, desktop, path;
};

}  // namespace

TEST(ExecLine, FieldCodesAndQuoting) {
  const std::string file = "/home/u/Merged \"File\" 1.doc";
  struct Case {
    std::string exec;
    std::vector<std::string> args;
  } cases[] = {
      {"fake-writer --open %f", {"fake-writer", "--open", file}},
      {"libreoffice --writer %U", {"libreoffice", "--writer", file}},
      {"\"/opt/My App/bin/app\" %F", {"/opt/My App/bin/app", file}},
      {"app --title=%c %k", {"app", "--title=Fake Writer", "/apps/fake.desktop", file}},
      {"app %i %u", {"app", "--icon", "writer", file}},
      {"app \"say \\\"hi\\\" \\\\ \\$HOME\" 100%% %d %m %f", {"app", "say \"hi\" \\ $HOME", "100%", file}},
      {"app --file=%f", {"app", "--file=" + file}},
      {"  app  ", {"app", file}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(opener::ExecArguments(c.exec, file, "Fake Writer", "writer", "/apps/fake.desktop"), c.args);
  }
  EXPECT_EQ(opener::ExecArguments("app %i %f", file, "", "", ""), (std::vector<std::string>{"app", file}));
}

// The user's program for the file's type by its name: a .doc whose bytes look like a
// PDF is still opened as a Word document.
TEST_F(OpenerTest, TheAssociatedProgramOpensTheFileKnownByItsName) {
  fs::path program = FakeProgram(home.Path() / "bin" / "fake-writer");
  Associate("fake-writer --open %f");
  Office(home.Path() / "office");
  FakeProgram(home.Path() / "office" / "soffice");
  fs::path doc = Document("Merged 'File' \"1\".doc", "%PDF-1.4\n");
  New<FolderItem>(doc)->Launch(true);
  EXPECT_EQ(StartedWith(program), (std::vector<std::string>{"--open", doc.string()}));
  EXPECT_FALSE(fs::exists(home.Path() / "office" / "soffice.args"));
}

// No program is associated, or the one named is not there: the office of the word
// processor's bundle opens it.
TEST_F(OpenerTest, WithoutAnAssociatedProgramTheOfficeOpensTheFile) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "an associated program that is not there" : "none associated");
    if (named) Associate("not-installed-writer %U");
    fs::path office = home.Path() / (named ? "office2" : "office");
    Office(office);
    fs::path soffice = FakeProgram(office / "soffice");
    fs::path doc = Document("Merged File.docx", "PK");
    New<FolderItem>(doc)->Launch(true);
    EXPECT_EQ(StartedWith(soffice), std::vector<std::string>{doc.string()});
  }
  // Without an office either nothing is started.
  Office(home.Path() / "nowhere");
  EXPECT_TRUE(opener::CommandFor(Document("x.doc", "").string()).empty());
}
