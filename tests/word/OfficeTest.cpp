// The office's life: commands bounded by the office's progress, no network, a memory
// limit, and nothing left behind when the program dies.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/applescript/ScriptText.h"
#include "platform/word/Office.h"
#include "platform/word/Process.h"
#include "platform/word/WordProcessor.h"
#include "tests/support/LoopbackServer.h"
#include "tests/word/Support.h"

namespace wordtest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The one office a process started, once it runs (-1 after a minute without).
pid_t WaitForOffice(pid_t parent) {
  for (int i = 0; i < 3000; ++i) {
    auto found = OfficeChildren(parent);
    if (!found.empty()) return found[0];
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

bool WaitGone(pid_t pid) {
  for (int i = 0; i < 1500; ++i) {
    if (kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

pid_t StartRunner(const fs::path& script) {
  pid_t runner = fork();
  if (runner == 0) {
    execl(FOLIARY_BIN_DIR "/applescript-run", "applescript-run", script.c_str(), nullptr);
    _exit(127);
  }
  return runner;
}

// Private folders of offices started by that process.
std::vector<fs::path> ProfilesOf(pid_t owner) {
  std::vector<fs::path> found;
  const std::string prefix = "foliary-office-" + std::to_string(owner) + "-";
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
  return found;
}

std::u16string U(const std::string& utf8) { return applescript::Utf16FromUtf8(utf8); }

// A stopped office spends no CPU time: the command ends after the time-out, as it
// would for a hung one, and the script stops with a time-out (a script held by the
// stopped office would never end).
TEST(Office, StoppedOfficeEndsTheCommand) {
  TempFolder temp;
  WordBundle bundle(temp.path / "apps", "command-timeout=2\n");
  fs::path out = temp.path / "out.doc";
  fs::path in = CopyCorpus(temp.path / "in", {"doc_pictures.doc"});
  auto before = Fingerprint(in);
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    pid_t office = WaitForOffice(getpid());
    if (office < 0) return;
    std::this_thread::sleep_for(1s);  // well into the merge
    stopped = kill(office, SIGSTOP) == 0;
  });
  Outcome run = RunScript(MergeScript(out, std::vector<fs::path>(80, in / "doc_pictures.doc"), false, false));
  stopper.join();
  ASSERT_TRUE(stopped) << "no office to stop";
  EXPECT_EQ(run.error, -1712) << run.message;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Fingerprint(in), before) << "a killed office leaves no lock file beside the document";
  EXPECT_TRUE(OfficeChildren(getpid()).empty());
}

// A command that keeps the office working for longer than the time-out is not cut
// short: the office spends CPU time all along.
TEST(Office, BusyCommandOutlastsTheTimeout) {
  TempFolder temp;
  WordBundle bundle(temp.path / "apps", "command-timeout=2\n");
  fs::path big = temp.path / "big.docx";
  WriteParagraphs(big, 200000);
  auto start = Clock::now();
  Outcome run = RunScript(U("tell application \"Microsoft Word\"\ropen \"" + big.string() + "\"\rquit saving no\rend tell"));
  auto took = Clock::now() - start;
  EXPECT_EQ(run.error, 0) << run.message;
  EXPECT_GT(took, 4s) << "the document opened too fast to show anything";
  EXPECT_TRUE(OfficeChildren(getpid()).empty());
}

unsigned long long PeakAddressSpace(pid_t pid) {
  std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  auto at = status.find("VmPeak:");
  return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 7, nullptr, 10) * 1024;
}

// A small document of tiny paragraphs, which the office expands many times over,
// stops the script with its own number, under the default limit (a 300 KB bomb that
// would take the office to 10 GB) as under one set in office.conf; the office is gone
// and nothing is written or left.
TEST(Office, MemoryLimitStopsAnExpandingDocument) {
  TempFolder temp;
  unsigned long long fresh = 0;  // what an office takes before any document
  {
    word::Office office(word::Options{});
    office.Start();
    for (pid_t pid : OfficeChildren(getpid())) fresh = PeakAddressSpace(pid);
    office.Stop();
  }
  ASSERT_GT(fresh, 0u);
  struct Case {
    std::string conf;
    int paragraphs;
  };
  const Case cases[] = {{"", 3000000}, {"memory-limit=" + std::to_string((fresh >> 20) + 300) + "\n", 600000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conf.empty() ? "the default limit" : c.conf);
    WordBundle bundle(temp.path / "apps", c.conf);
    fs::path in = CopyCorpus(temp.path / "in", {"dotx_tiny.dotx"});
    WriteParagraphs(in / "expanding.docx", c.paragraphs);
    ASSERT_LT(fs::file_size(in / "expanding.docx"), 300000u);
    auto before = Fingerprint(in);
    fs::path out = temp.path / "out.doc";
    Outcome run = RunScript(MergeScript(out, {in / "dotx_tiny.dotx", in / "expanding.docx"}, false, false));
    EXPECT_EQ(run.error, -108) << run.message;
    EXPECT_NE(run.message.find("memory"), std::string::npos) << run.message;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Fingerprint(in), before);
    EXPECT_TRUE(OfficeChildren(getpid()).empty());
    EXPECT_TRUE(ProfilesOf(getpid()).empty());
  }
}

// Documents that link to pictures, a stylesheet and a template on a web server: the
// office asks the server for nothing, while loading, copying, saving or converting.
TEST(Office, NothingIsFetched) {
  testing_support::LoopbackServer server(testing_support::HttpReply("", "HTTP/1.0 404 Not Found"));
  const std::string base = "http://" + server.HostAndPort();
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  TempFolder temp;
  fs::path in = temp.path / "in";
  fs::create_directories(in);
  WriteDocx(in / "linked.docx",
            "<w:p><w:r><w:t>Before the picture</w:t></w:r></w:p><w:p><w:r><w:drawing><wp:inline>"
            "<wp:extent cx=\"952500\" cy=\"952500\"/><wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" "
            "name=\"picture.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:link=\"rIdPicture\"/>"
            "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
            "<a:ext cx=\"952500\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
            "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"
            "<w:p><w:fldSimple w:instr=\" INCLUDEPICTURE &quot;" + base + "/field.png&quot; \\d \"><w:r><w:t>field"
            "</w:t></w:r></w:fldSimple></w:p><w:p><w:r><w:t>After the picture</w:t></w:r></w:p>",
            "<Relationship Id=\"rIdPicture\" Type=\"" + type + "image\" Target=\"" + base +
                "/picture.png\" TargetMode=\"External\"/>",
            "<w:attachedTemplate r:id=\"rIdTemplate\"/>",
            "<Relationship Id=\"rIdTemplate\" Type=\"" + type + "attachedTemplate\" Target=\"" + base +
                "/template.dotx\" TargetMode=\"External\"/>");
  std::ofstream(in / "page.doc") << "<html><head><link rel=\"stylesheet\" href=\"" << base
                                 << "/style.css\"></head><body><p>Hello</p><img src=\"" << base
                                 << "/page.png\"></body></html>";
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {{"linked.docx", 0}, {"page.doc", -1702}};  // a web page is no Word document
  for (const auto& c : cases) {
    fs::path out = temp.path / ("merged " + c.name + ".doc");
    Outcome run = RunScript(MergeScript(out, {in / c.name}, false, false));
    EXPECT_EQ(run.error, c.error) << c.name << ": " << run.message;
    EXPECT_EQ(fs::exists(out), c.error == 0) << c.name;
  }
  fs::path merged = temp.path / "merged linked.docx.doc";
  ToPdf({merged});
  Pdf pdf(merged.string() + ".pdf");
  ASSERT_FALSE(pdf.pages.empty());
  EXPECT_NE(pdf.pages[0].find("Before the picture"), std::string::npos);
  EXPECT_NE(pdf.pages.back().find("After the picture"), std::string::npos);
  EXPECT_EQ(server.Requests(), std::vector<std::string>{});
}

// The office is tied to the runner: killing the runner mid-merge kills the office.
TEST(Office, DiesWithAKilledRunner) {
  TempFolder temp;
  fs::path in = CopyCorpus(temp.path / "in", {"doc_pictures.doc"});
  auto before = Fingerprint(in);
  std::vector<fs::path> docs(40, in / "doc_pictures.doc");
  std::u16string script = MergeScript(temp.path / "out.doc", docs, false, false);
  std::string utf16 = "\xFF\xFE";  // the runner's other input form
  for (char16_t c : script) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  std::ofstream(temp.path / "merge.applescript", std::ios::binary) << utf16;

  pid_t runner = StartRunner(temp.path / "merge.applescript");
  pid_t office = WaitForOffice(runner);
  ASSERT_GT(office, 0) << "the runner started no office";
  kill(runner, SIGKILL);
  waitpid(runner, nullptr, 0);
  bool gone = WaitGone(office);
  EXPECT_TRUE(gone) << "office " << office << " outlived its runner";
  if (!gone) kill(office, SIGKILL);
  EXPECT_FALSE(fs::exists(temp.path / "out.doc"));
  EXPECT_EQ(Fingerprint(in), before);
}

// A runner killed while it saves leaves its office's pipes, its private folder and
// the save's hidden folder behind; the next merge that saves into that folder removes
// them all. (The offices' private folders go into a temporary folder of the test's
// own, where no other program cleans up first.)
TEST(Office, KilledSaveLeavesNothingForLong) {
  TempFolder temp;
  fs::create_directories(temp.path / "tmp");
  testing_support::ScopedEnv tmp("TMPDIR", (temp.path / "tmp").string());
  fs::path in = CopyCorpus(temp.path / "in", {"doc_pictures.doc"});
  fs::path out = temp.path / "out";
  fs::create_directories(out);
  std::u16string script = MergeScript(out / "merged.docx", std::vector<fs::path>(10, in / "doc_pictures.doc"), false, false);
  std::u16string saves;
  for (int i = 0; i < 40; ++i)
    saves += U("save as newDoc file name \"" + (out / ("copy " + std::to_string(i) + ".docx")).string() + "\"\r");
  script.insert(script.find(u"save as newDoc"), saves);
  std::string utf8;
  for (char16_t c : script) utf8 += static_cast<char>(c);  // the script is ASCII
  std::ofstream(temp.path / "merge.applescript", std::ios::binary) << utf8;

  pid_t runner = StartRunner(temp.path / "merge.applescript");
  pid_t office = WaitForOffice(runner);
  ASSERT_GT(office, 0) << "the runner started no office";
  bool saving = false;
  for (auto until = Clock::now() + 120s; !saving && Clock::now() < until;) {
    for (const auto& e : fs::directory_iterator(out)) saving = saving || e.path().filename().string()[0] == '.';
    if (!saving) std::this_thread::sleep_for(1ms);
  }
  auto listening = word::ListeningSockets(office);
  std::set<std::string> pipes(listening.begin(), listening.end());
  kill(runner, SIGKILL);
  waitpid(runner, nullptr, 0);
  ASSERT_TRUE(saving) << "no save was seen";
  EXPECT_EQ(pipes.size(), 2u) << ::testing::PrintToString(pipes);
  EXPECT_TRUE(WaitGone(office));

  Outcome run = RunScript(MergeScript(out / "later.doc", {in / "doc_pictures.doc"}, false, false));
  ASSERT_EQ(run.error, 0) << run.message;
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left in the folder: " << e.path();
  for (const auto& pipe : pipes) EXPECT_FALSE(fs::exists(pipe)) << "left: " << pipe;
  EXPECT_TRUE(ProfilesOf(runner).empty());
}

// The CPUs a thread (or a process's main thread) may run on.
cpu_set_t CpusOf(pid_t tid) {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_getaffinity(tid, sizeof cpus, &cpus);
  return cpus;
}

// The office and the thread that starts it share one CPU, the office's threads as
// well; afterwards the thread may use every CPU it could before.
TEST(Office, SharesOneCpuWithTheThreadThatStartedIt) {
  const cpu_set_t before = CpusOf(0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "this process may use one CPU only";
  word::Office office(word::Options{});
  office.Start();
  auto found = OfficeChildren(getpid());
  ASSERT_EQ(found.size(), 1u);
  cpu_set_t mine = CpusOf(0);
  EXPECT_EQ(CPU_COUNT(&mine), 1);
  int threads = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(found[0]) + "/task")) {
    cpu_set_t its = CpusOf(static_cast<pid_t>(std::stoi(task.path().filename().string())));
    EXPECT_TRUE(CPU_EQUAL(&mine, &its)) << "office thread " << task.path().filename();
    ++threads;
  }
  EXPECT_GT(threads, 1);
  office.Stop();
  cpu_set_t after = CpusOf(0);
  EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

// Offices started one after another, each from a thread that runs on the same CPU,
// each share a CPU of their own with their thread, as long as there are CPUs enough.
// (A temporary folder of the test's own, so that no other test's offices count.)
TEST(Office, OfficesRunningAtOnceSpreadOverTheCpus) {
  const cpu_set_t allowed = CpusOf(0);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "this process may use one CPU only";
  TempFolder temp;
  testing_support::ScopedEnv tmp("TMPDIR", temp.path.string());
  const int count = std::min(CPU_COUNT(&allowed), 4);
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  std::vector<int> cpus(count, -1);
  std::atomic<int> started{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(first, &one);
      sched_setaffinity(0, sizeof one, &one);
      sched_setaffinity(0, sizeof allowed, &allowed);  // and on `first` still, until the scheduler moves it
      word::Office office(word::Options{});
      office.Start();
      cpu_set_t mine = CpusOf(0);
      for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&mine) == 1; ++cpu)
        if (CPU_ISSET(cpu, &mine)) cpus[i] = cpu;
      ++started;
      while (!done) std::this_thread::sleep_for(10ms);
      office.Stop();
    });
    while (started <= i) std::this_thread::sleep_for(10ms);
  }
  done = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<int>(cpus.begin(), cpus.end()).size(), static_cast<size_t>(count)) << ::testing::PrintToString(cpus);
  EXPECT_EQ(std::count(cpus.begin(), cpus.end(), -1), 0) << "an office shared no one CPU with its thread";
}

// FOLIARY_WORD_TIMES: each command's count and wall time, summed over the session, for
// the benchmark.
TEST(Runner, SumsTheTimeOfEachCommandWhenAsked) {
  TempFolder temp;
  fs::path in = CopyCorpus(temp.path / "in", {"dotx_tiny.dotx", "docx_minimal.docx"});
  std::u16string script = MergeScript(temp.path / "out.doc", {in / "dotx_tiny.dotx", in / "docx_minimal.docx"}, true, true);
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : script) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  std::ofstream(temp.path / "merge.applescript", std::ios::binary) << utf16;
  std::ofstream(temp.path / "times") << "earlier\t1\t0.5\n";
  std::string out = Capture("FOLIARY_WORD_TIMES=" + (temp.path / "times").string() + " " FOLIARY_BIN_DIR
                            "/applescript-run " + (temp.path / "merge.applescript").string() + " 2>&1; echo \"exit $?\"");
  ASSERT_NE(out.find("exit 0"), std::string::npos) << out;
  std::map<std::string, int> counts;
  std::istringstream lines(ReadFile(temp.path / "times"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string what, count, seconds;
    std::getline(fields, what, '\t');
    std::getline(fields, count, '\t');
    std::getline(fields, seconds, '\t');
    counts[what] = std::stoi(count);
    EXPECT_GT(std::stod(seconds), 0) << line;
  }
  EXPECT_EQ(counts, (std::map<std::string, int>{{"earlier", 1},
                                                {"activate", 1},
                                                {"create new document", 2},
                                                {"open", 2},
                                                {"select", 3},
                                                {"copy object selection", 3},
                                                {"close", 3},
                                                {"paste object selection", 2},
                                                // the second one's steps (the first becomes the result)
                                                {"paste: prepare", 1},
                                                {"paste: styles", 1},
                                                {"paste: page styles", 1},
                                                {"paste: select", 1},
                                                {"paste: copy", 1},
                                                {"paste: close", 1},
                                                {"paste: insert", 1},
                                                {"paste: changes and lists", 1},
                                                {"insert page", 1},
                                                {"toggle portrait", 1},
                                                {"save as", 1},
                                                {"save as: layout", 1},  // and its two parts
                                                {"save as: store", 1},
                                                {"quit", 1}}));
}

}  // namespace
}  // namespace wordtest
