#pragma once
// Starts the program's test build (build/bin/foliary-test) as a process in a private
// home, drives it through a step file and collects what it showed.
#include <QProcess>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

class ProgramRun {
 public:
  explicit ProgramRun(const testing_support::TempHome& home);
  ~ProgramRun();
  void Steps(const std::vector<std::string>& steps);
  void Env(const std::string& name, const std::string& value);
  void Start(const std::vector<std::string>& args = {});
  // Waits for the program to end; false when it did not within timeoutMs (it is killed).
  bool Finish(int timeoutMs = 30000);
  int ExitCode() const { return exitCode_; }
  qint64 Pid() const { return process_.processId(); }
  qint64 ElapsedMs() const { return elapsedMs_; }
  // The seam log: one line per dialog, window, step or opener call, split at tabs.
  std::vector<std::vector<std::string>> Log() const;
  // The log lines whose first field is kind.
  std::vector<std::vector<std::string>> LogOf(const std::string& kind) const;
  // Waits until the log has a line of that kind whose second field is text.
  bool WaitForLog(const std::string& kind, const std::string& text, int timeoutMs = 20000) const;
  // A step that waits for Go(), and Go() itself: the test says when the program goes on.
  std::string WaitForGo() const { return "waitfor " + goPath_; }
  void Go() const;
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  std::string Output() const { return output_; }

 private:
  const testing_support::TempHome& home_;
  QProcess process_;
  std::string stepsPath_, logPath_, goPath_, output_;
  int exitCode_ = -1;
  qint64 elapsedMs_ = 0;
  qint64 startedAt_ = 0;
};
