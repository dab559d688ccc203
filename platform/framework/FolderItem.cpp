#include "platform/framework/FolderItem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/framework/Picture.h"
#include "platform/framework/TestSeam.h"
#include "platform/settings/Settings.h"

namespace fs = std::filesystem;

FolderItem::FolderItem(fs::path path) : path_(std::move(path)) {}

std::string FolderItem::Name() const {
  auto name = path_.filename();
  if (name.empty()) name = path_.parent_path().filename();
  return name.string();
}

std::string FolderItem::AbsolutePath() const {
  std::error_code ec;
  auto abs = fs::absolute(path_, ec);
  return (ec ? path_ : abs).string();
}

bool FolderItem::Exists() const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path_, ec)) && !ec;
}

bool FolderItem::Directory() const {
  std::error_code ec;
  return fs::is_directory(path_, ec);
}

Ref<FolderItem> FolderItem::Child(const std::string& name) const {
  if (!Directory() || name.empty() || name.find('/') != std::string::npos) return nullptr;
  return New<FolderItem>(path_ / name);
}

Ref<FolderItem> FolderItem::Parent() const {
  fs::path abs = fs::path(AbsolutePath());
  if (abs.filename().empty()) abs = abs.parent_path();
  if (abs == abs.root_path()) return nullptr;
  return New<FolderItem>(abs.parent_path());
}

Ref<Date> FolderItem::CreationDate() const {
  struct statx sx {};
  if (statx(AT_FDCWD, path_.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) != 0) return nullptr;
  if (sx.stx_mask & STATX_BTIME) return New<Date>(static_cast<std::time_t>(sx.stx_btime.tv_sec));
  return New<Date>(static_cast<std::time_t>(sx.stx_ctime.tv_sec));
}

void FolderItem::CreateAsFolder() {
  std::error_code ec;
  fs::create_directory(path_, ec);
  lastError_ = ec ? ec.value() : 0;
}

void FolderItem::Delete() {
  std::error_code ec;
  fs::remove(path_, ec);
  lastError_ = ec ? ec.value() : 0;
}

Ref<TextOutputStream> FolderItem::CreateTextFile() {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return nullptr;
  return New<TextOutputStream>(std::move(out));
}

Ref<BinaryStream> FolderItem::CreateBinaryFile(const std::string&) {
  std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  if (!io) return nullptr;
  return New<BinaryStream>(std::move(io));
}

Ref<BinaryStream> FolderItem::OpenAsBinaryFile(bool write) {
  if (Directory()) return nullptr;
  auto mode = std::ios::binary | std::ios::in;
  if (write) mode |= std::ios::out;
  std::fstream io(path_, mode);
  if (!io) return nullptr;
  return New<BinaryStream>(std::move(io));
}

Ref<Picture> FolderItem::OpenAsPicture() const { return Picture::Open(path_); }

void FolderItem::Launch(bool) const { TestSeam::OpenWithDesktop(AbsolutePath(), /*isURL=*/false); }

int16_t BinaryStream::ReadShort() {
  unsigned char b[2] = {0, 0};
  io_.read(reinterpret_cast<char*>(b), 2);
  if (io_.gcount() < 2) {
    eof_ = true;
    io_.clear();
    if (io_.gcount() == 0) return 0;
  }
  return static_cast<int16_t>((b[0] << 8) | b[1]);
}

void BinaryStream::WriteShort(int16_t value) {
  auto u = static_cast<uint16_t>(value);
  char b[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xff)};
  io_.write(b, 2);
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
    if (line.rfind(want, 0) != 0) continue;
    std::string v = line.substr(want.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home.string() + v.substr(5);
    if (!v.empty() && v[0] == '/') return fs::path(v);
  }
  return home / fallback;
}

}  // namespace

namespace SpecialFolder {
Ref<FolderItem> Applications() { return New<FolderItem>(settings::ApplicationsFolder()); }
Ref<FolderItem> Desktop() { return New<FolderItem>(UserDir("DESKTOP", "Desktop")); }
Ref<FolderItem> Documents() { return New<FolderItem>(UserDir("DOCUMENTS", "Documents")); }
// The Preferences folder always exists on the desktop the program was made for.
Ref<FolderItem> Preferences() {
  std::error_code ec;
  fs::create_directories(ConfigHome(), ec);
  return New<FolderItem>(ConfigHome());
}
}  // namespace SpecialFolder

namespace {
fs::path g_executableOverride;
}

Ref<FolderItem> ExecutableFile() {
  return New<FolderItem>(g_executableOverride.empty() ? settings::ExecutablePath() : g_executableOverride);
}

void SetExecutableFileForTesting(const fs::path& path) { g_executableOverride = path; }
