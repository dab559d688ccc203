// word-idle-cpu: what the office spends while a session has nothing for it to do: its
// CPU time in the 1.5 s after a document of 20,000 paragraphs was opened, and after
// it was pasted into a new one. Without layout in the background, next to nothing.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/word/WordProcessor.h"
#include "tests/word/Support.h"

namespace {

double CpuSeconds(pid_t pid) {
  const std::string stat = wordtest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  unsigned long long user = 0, system = 0;
  if (auto close = stat.rfind(')'); close != std::string::npos)
    std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system);
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main() {
  wordtest::TempFolder temp;
  wordtest::WriteParagraphs(temp.path / "long.docx", 20000);
  word::WordProcessor word(word::Options{});
  auto source = word.Open((temp.path / "long.docx").string());
  const auto offices = wordtest::OfficeChildren(getpid());
  if (offices.size() != 1) return 1;
  auto idle = [&](const char* after) {
    const double start = CpuSeconds(offices[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::printf("office CPU in the 1.5 s after %-6s %6.3f s\n", after, CpuSeconds(offices[0]) - start);
  };
  idle("open:");
  word.SelectAll(source);
  word.CopySelection();
  auto merged = word.CreateNewDocument();
  word.Close(source);
  word.ActivateDocument(merged);
  word.PasteSelection();
  idle("paste:");
  word.Quit();
  return 0;
}
