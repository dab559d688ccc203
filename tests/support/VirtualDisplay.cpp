/*
 * Forks Xvfb with -displayfd aimed at a pipe, so that the server picks a free display and writes
 * its number followed by a newline. The parent reads that number one byte at a time and keeps it
 * as ":N". The destructor sends SIGTERM and reaps the child. StackedTitles parses xwininfo's list
 * of the root window's children.
 */
#include "tests/support/VirtualDisplay.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <regex>
#include <sstream>

namespace testing_support {

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::vector<std::string> VirtualDisplay::StackedTitles() const {
  QProcess x;
  x.start("xwininfo", {"-root", "-children", "-display", QString::fromStdString(name_)});
  x.waitForFinished(5000);
  std::vector<std::string> titles;
  std::istringstream lines(x.readAllStandardOutput().toStdString());
  // The program or its test build.
  std::regex window(R"re(^\s*0x[0-9a-f]+ "(.*)": \("foliary(-test)?")re");
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, m, window)) titles.push_back(m[1]);
  return titles;
}

}  // namespace testing_support
