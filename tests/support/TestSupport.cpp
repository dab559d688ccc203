/*
 * Builds surroundings for one test and waits on the Qt event loop. TempHome makes a randomly named
 * folder and points the home and runtime variables at it through ScopedEnv objects. SeamRecorder
 * installs a dialog answerer fed from its own queue, and ReadOnlyFolder takes write access away
 * from a folder for its lifetime. The wait functions run events in 10 ms slices with 2 ms sleeps
 * between them, so queued timers and signals fire while a test waits.
 */
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace testing_support {

TempHome::TempHome(bool withWord) {
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("foliary-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path_);
  // A runtime folder of its own: a program started here is the only one its launches find.
  fs::create_directories(Runtime());
  fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
  const std::pair<const char*, std::optional<std::string>> settings[] = {
      {"HOME", path_.string()},
      {"XDG_CONFIG_HOME", std::nullopt},
      {"XDG_DATA_HOME", std::nullopt},
      {"FOLIARY_VCARD", std::nullopt},
      {"XDG_RUNTIME_DIR", Runtime().string()},
      {"FOLIARY_APPLICATIONS", Applications().string()},
      // Nothing listens on the discard port: no test talks to the world.
      {"FOLIARY_CRASHLOG_URL", "http://127.0.0.1:9/clientcrashlog.php"},
      {"FOLIARY_WEB_HOST", "127.0.0.1:9"},
  };
  // Each ScopedEnv keeps the old value, and the vector's order is what the destructor undoes back
  // to front.
  for (const auto& [name, value] : settings) env_.push_back(std::make_unique<ScopedEnv>(name, value));
  fs::create_directories(Applications());
  if (withWord) fs::create_directories(Applications() / "Microsoft Office 2011" / "Microsoft Word.app");
}

TempHome::~TempHome() {
  // Put back in the reverse order.
  while (!env_.empty()) env_.pop_back();
  std::error_code ec;
  // Owner permissions are added back first so that remove_all can empty folders a test made
  // read-only; the error_code keeps both calls from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void TempHome::Agree() const {
  fs::create_directories(Support());
  std::ofstream(Support() / "QK2xAgreed") << "agreed\n";
}

SeamRecorder::SeamRecorder() {
  TestSeam::Install([this](const DialogRecord& r) {
    records_.push_back(r);
    // onDialog runs before an answer is taken, so it may still queue the answer for this very
    // dialog.
    if (onDialog) onDialog(r);
    DialogAnswer a;
    if (!answers_.empty()) {
      std::string next = answers_.front();
      answers_.pop_front();
      bool file = r.kind == "OpenDialog" || r.kind == "SaveAsDialog";
      (file ? a.path : a.button) = next;
    }
    return a;
  });
}

SeamRecorder::~SeamRecorder() { TestSeam::Uninstall(); }

std::vector<DialogRecord> SeamRecorder::OfKind(const std::string& kind) const {
  std::vector<DialogRecord> out;
  for (const auto& r : records_)
    if (r.kind == kind) out.push_back(r);
  return out;
}

void ProcessEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  // pred is checked once more after the loop, so a condition met during the last slice still
  // counts.
  return pred();
}

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
  // For root only the inode flag is tried; byPermissions_ stays false, so the destructor leaves
  // the mode alone.
  if (geteuid() == 0) {
    immutable_ = SetImmutable(true);
  } else {
    std::error_code ec;
    // The mode becomes 0500: the folder can still be listed and entered, but entries cannot be
    // created or deleted.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec, ec);
    byPermissions_ = !ec;
  }
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (immutable_) SetImmutable(false);
  std::error_code ec;
  if (byPermissions_) fs::permissions(folder_, fs::perms::owner_all, ec);
}

bool ReadOnlyFolder::SetImmutable(bool on) const {
  int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // Only FS_IMMUTABLE_FL changes; the folder's other inode flags are written back as they were
    // read.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

fs::path CorpusFolder() { return fs::path(FOLIARY_SOURCE_DIR) / "tests" / "data" / "corpus"; }

}  // namespace testing_support
