/*
 * Wraps a file-system path and answers queries about it through std::filesystem calls that take
 * error codes, so a missing or unreadable item gives false, nil or a stored error number instead
 * of an exception. Files are opened as raw descriptors and checked to be regular files before
 * BinaryStream gets them. BinaryStream reads and writes big-endian 16-bit values until a short
 * read sets its end flag. The special folders come from settings and the XDG user-dirs file, and a
 * file-local path can replace the executable's path for tests.
 */
#include "platform/framework/FolderItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>

#include "platform/framework/Picture.h"
#include "platform/framework/TestSeam.h"
#include "platform/settings/Settings.h"

namespace fs = std::filesystem;

FolderItem::FolderItem(fs::path path) : path_(std::move(path)) {}

// A path ending in a separator, such as "/tmp/docs/", has an empty filename, so the last name of
// its parent path ("docs") is used instead.
std::string FolderItem::Name() const {
  auto name = path_.filename();
  if (name.empty()) name = path_.parent_path().filename();
  return name.string();
}

// Falls back to the path as stored when fs::absolute reports an error.
std::string FolderItem::AbsolutePath() const {
  std::error_code ec;
  auto abs = fs::absolute(path_, ec);
  return (ec ? path_ : abs).string();
}

// symlink_status does not follow links, so a link whose target is gone still counts as existing;
// any error counts as not existing.
bool FolderItem::Exists() const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path_, ec)) && !ec;
}

bool FolderItem::Directory() const {
  std::error_code ec;
  return fs::is_directory(path_, ec);
}

// Only one path component is accepted. An empty name or one containing '/' gives nil, and so does
// an item that is not a directory at the moment of the call.
Ref<FolderItem> FolderItem::Child(const std::string& name) const {
  if (!Directory() || name.empty() || name.find('/') != std::string::npos) return nullptr;
  return New<FolderItem>(path_ / name);
}

// Works on the absolute path so that a relative item still has a parent. A trailing separator is
// dropped first, so "/a/b/" gives "/a", and "/" reaches the root path and gives nil.
Ref<FolderItem> FolderItem::Parent() const {
  fs::path abs = fs::path(AbsolutePath());
  if (abs.filename().empty()) abs = abs.parent_path();
  if (abs == abs.root_path()) return nullptr;
  return New<FolderItem>(abs.parent_path());
}

// Both times are asked for. The birth time is used only when the file system filled it in, which
// its bit in stx_mask shows; otherwise the change time is used. A failed statx gives nil.
Ref<Date> FolderItem::CreationDate() const {
  struct statx sx {};
  if (statx(AT_FDCWD, path_.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) != 0) return nullptr;
  if (sx.stx_mask & STATX_BTIME) return New<Date>(static_cast<std::time_t>(sx.stx_btime.tv_sec));
  return New<Date>(static_cast<std::time_t>(sx.stx_ctime.tv_sec));
}

void FolderItem::CreateAsFolder() {
  std::error_code ec;
  fs::create_directory(path_, ec);
  // A success resets lastError_ to 0, so LastErrorCode always describes the latest create or
  // delete.
  lastError_ = ec ? ec.value() : 0;
}

void FolderItem::Delete() {
  std::error_code ec;
  fs::remove(path_, ec);
  lastError_ = ec ? ec.value() : 0;
}

Ref<TextOutputStream> FolderItem::CreateTextFile() {
  // Binary mode writes line ends unchanged, and trunc empties an existing file.
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return nullptr;
  return New<TextOutputStream>(std::move(out));
}

Ref<BinaryStream> FolderItem::CreateBinaryFile(const std::string&) {
  // The type name is not used. O_NONBLOCK keeps the open from waiting on a FIFO, and the fstat
  // check refuses anything that is not a regular file before ftruncate, so only a regular file is
  // emptied.
  int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0)) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) return nullptr;
  return New<BinaryStream>(fd);
}

Ref<BinaryStream> FolderItem::OpenAsBinaryFile(bool write) {
  int fd = OpenRegularFile(path_, write);
  if (fd < 0) return nullptr;
  return New<BinaryStream>(fd);
}

Ref<Picture> FolderItem::OpenAsPicture() const { return Picture::Open(path_); }

void FolderItem::Launch(bool) const { TestSeam::OpenWithDesktop(AbsolutePath(), /*isURL=*/false); }

int OpenRegularFile(const std::filesystem::path& path, bool write) {
  int fd = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    fd = -1;
  }
  return fd;
}

namespace {
// Reads or writes all of n bytes unless the file ends or fails; the count done.
template <class Op, class Buf>
size_t Transfer(Op op, int fd, Buf* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = op(fd, buf + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}
}  // namespace

int16_t BinaryStream::ReadShort() {
  unsigned char b[2] = {0, 0};
  size_t got = fd_ < 0 ? 0 : Transfer(::read, fd_, b, 2);
  // A single byte read still sets end of file, but it is returned as the high half with a zero low
  // byte, so 0x12 gives 0x1200. No bytes at all gives 0.
  if (got < 2) {
    eof_ = true;
    if (got == 0) return 0;
  }
  return static_cast<int16_t>((b[0] << 8) | b[1]);
}

void BinaryStream::WriteShort(int16_t value) {
  auto u = static_cast<uint16_t>(value);
  // The high byte goes first, so -2 (0xFFFE) is written as FF FE.
  const char b[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xff)};
  if (fd_ >= 0) Transfer(::write, fd_, b, 2);
}

void BinaryStream::Close() {
  if (fd_ >= 0) close(fd_);
  // Setting -1 turns a second Close, including the destructor's, into a no-op.
  fd_ = -1;
}

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

fs::path ConfigHome() {
  std::string v = Env("XDG_CONFIG_HOME");
  return v.empty() ? settings::HomeFolder() / ".config" : fs::path(v);
}

// Reads XDG_<key>_DIR from user-dirs.dirs; falls back to ~/<fallback>.
fs::path UserDir(const std::string& key, const std::string& fallback) {
  fs::path home = settings::HomeFolder();
  std::ifstream in(ConfigHome() / "user-dirs.dirs");
  std::string line, want = "XDG_" + key + "_DIR=";
  while (std::getline(in, line)) {
    // Only lines that start with XDG_<key>_DIR= count. XDG_DESKTOP_DIR="$HOME/Desk" loses its
    // quotes, and its leading $HOME becomes the home folder.
    if (line.rfind(want, 0) != 0) continue;
    std::string v = line.substr(want.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home.string() + v.substr(5);
    // A value that is still not absolute is skipped and the search goes on. If no line fits, or
    // the file is missing, the fallback under home is used.
    if (!v.empty() && v[0] == '/') return fs::path(v);
  }
  return home / fallback;
}

}  // namespace

namespace SpecialFolder {
Ref<FolderItem> Applications() { return New<FolderItem>(settings::ApplicationsFolder()); }
Ref<FolderItem> UserHome() { return New<FolderItem>(settings::HomeFolder()); }
Ref<FolderItem> Desktop() { return New<FolderItem>(UserDir("DESKTOP", "Desktop")); }
Ref<FolderItem> Documents() { return New<FolderItem>(UserDir("DOCUMENTS", "Documents")); }
// The Preferences folder always exists on the desktop the program was made for.
Ref<FolderItem> Preferences() {
  std::error_code ec;
  // The folder and its parents are created first, so callers can write into it at once. A failure
  // is ignored and the path is returned anyway.
  fs::create_directories(ConfigHome(), ec);
  return New<FolderItem>(ConfigHome());
}
}  // namespace SpecialFolder

namespace {
// An empty path means there is no override.
fs::path g_executableOverride;
}

Ref<FolderItem> ExecutableFile() {
  return New<FolderItem>(g_executableOverride.empty() ? settings::ExecutablePath() : g_executableOverride);
}

void SetExecutableFileForTesting(const fs::path& path) { g_executableOverride = path; }
