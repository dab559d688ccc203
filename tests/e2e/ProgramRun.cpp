/*
 * Runs the program under test as a child QProcess on Qt's offscreen platform, steering it through
 * a step file and reading back a tab-separated log it writes, with both paths handed over in
 * environment variables. Each instance numbers its files from one counter shared by every run in
 * the test binary. Env only takes effect before Start, because QProcess applies its environment
 * when it launches. ExitCode, ElapsedMs and Output keep their initial values until Finish has run.
 */
#include "tests/e2e/ProgramRun.h"

#include <QDateTime>
#include <QProcessEnvironment>
#include <fstream>
#include <sstream>

ProgramRun::ProgramRun(const testing_support::TempHome& home) : home_(home) {
  // Two runs in one home, as in the start-up tests, get seam-steps-1 and seam-steps-2 instead of
  // sharing one file.
  static int runs = 0;
  std::string n = std::to_string(++runs);
  stepsPath_ = (home.Path() / ("seam-steps-" + n)).string();
  logPath_ = (home.Path() / ("seam-log-" + n)).string();
  goPath_ = (home.Path() / ("seam-go-" + n)).string();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The home, the Applications folder and the loopback settings come from TempHome.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // goPath_ is not passed here: the program learns it only from a "waitfor" step built by
  // WaitForGo.
  env.insert("FOLIARY_TEST_SEAM", QString::fromStdString(stepsPath_));
  env.insert("FOLIARY_TEST_SEAM_LOG", QString::fromStdString(logPath_));
  process_.setProcessEnvironment(env);
  // Output then holds stdout and stderr interleaved in one stream.
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // A run that never calls Steps still finds an empty steps file at this path.
  std::ofstream(stepsPath_).flush();
}

ProgramRun::~ProgramRun() {
  // Kills a program left running, for example when an ASSERT ends the test before Finish.
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

void ProgramRun::Steps(const std::vector<std::string>& steps) {
  // The stream truncates, so a second call replaces the earlier steps instead of adding to them.
  std::ofstream out(stepsPath_);
  for (const auto& s : steps) out << s << '\n';
}

void ProgramRun::Env(const std::string& name, const std::string& value) {
  auto env = process_.processEnvironment();
  env.insert(QString::fromStdString(name), QString::fromStdString(value));
  process_.setProcessEnvironment(env);
}

void ProgramRun::Start(const std::vector<std::string>& args) {
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  startedAt_ = QDateTime::currentMSecsSinceEpoch();
  process_.start(FOLIARY_PROGRAM, list);
  process_.waitForStarted(5000);
}

bool ProgramRun::Finish(int timeoutMs) {
  // On timeout the program is killed and done stays false, so ExitCode becomes -1.
  bool done = process_.waitForFinished(timeoutMs);
  if (!done) {
    process_.kill();
    process_.waitForFinished(5000);
  }
  // Measured from Start to this point, so it includes the kill wait after a timeout.
  elapsedMs_ = QDateTime::currentMSecsSinceEpoch() - startedAt_;
  output_ = process_.readAll().toStdString();
  // A crash or a SIGKILL counts as an abnormal exit, so ExitCode is -1 there too.
  exitCode_ = done && process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  return done;
}

std::vector<std::vector<std::string>> ProgramRun::Log() const {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(logPath_);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    out.push_back(fields);
  }
  return out;
}

std::vector<std::vector<std::string>> ProgramRun::LogOf(const std::string& kind) const {
  std::vector<std::vector<std::string>> out;
  // Re-reads the whole file on every call, so it sees lines the program has written since the last
  // call.
  for (auto& l : Log())
    if (!l.empty() && l[0] == kind) out.push_back(l);
  return out;
}

bool ProgramRun::WaitForLog(const std::string& kind, const std::string& text, int timeoutMs) const {
  // Polls LogOf and needs an exact match of the second field.
  return testing_support::WaitUntil(
      [&] {
        for (auto& l : LogOf(kind))
          if (l.size() > 1 && l[1] == text) return true;
        return false;
      },
      timeoutMs);
}

// Creating this empty file releases the program from its WaitForGo step.
void ProgramRun::Go() const { std::ofstream(goPath_).flush(); }
