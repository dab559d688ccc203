// The save's private folder beside the target, what the new file keeps of the old
// one, and the clean-up of folders that killed saves left.
#include "platform/word/SaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/word/Errors.h"

namespace word {
namespace {

const std::string kPrefix = ".foliary-save-";
const char* const kDraftName = "document";

// The process's file creation mask, read without setting it: umask() can only be read
// by changing it for a moment, which would open a file another thread makes meanwhile.
mode_t FileCreationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;  // the usual one, where the kernel does not tell
}

bool Alphanumeric(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (!std::isalnum(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Exactly what mkdtemp makes of kPrefix + "XXXXXX", and nothing else.
bool IsPrivateFolderName(const std::string& name) {
  return name.size() == kPrefix.size() + 6 && name.compare(0, kPrefix.size(), kPrefix) == 0 &&
         Alphanumeric(name, kPrefix.size(), name.size());
}

// What a save writes in its private folder: the draft, and the office's own
// temporary file ("lu" + letters and digits + ".tmp").
bool IsSaveFileName(const std::string& name) {
  return name == kDraftName || (name.size() > 6 && name.compare(0, 2, "lu") == 0 &&
                                name.compare(name.size() - 4, 4, ".tmp") == 0 &&
                                Alphanumeric(name, 2, name.size() - 4));
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Follows links to the file they name (relative ones from the link's own folder).
std::filesystem::path FollowLinks(std::filesystem::path path, const std::string& shown) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path to = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = (to.is_absolute() ? to : path.parent_path() / to).lexically_normal();
  }
  throw Error(errors::kWritePermission, "The link " + shown + " can't be followed to a file.");
}

// Removes the private folders of saves that ended without removing them: an exact
// name, a folder of this user's that no live save holds locked, and in it nothing
// but what a save writes. A folder holding anything else is left as it is.
void RemoveLeftovers(const std::filesystem::path& folder, int folderFd) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!IsPrivateFolderName(name)) continue;
    Fd dir(openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (dir.get() < 0 || fstat(dir.get(), &st) != 0 || st.st_uid != geteuid() ||
        flock(dir.get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    std::vector<std::string> files;
    bool onlyOurs = true;
    if (DIR* list = fdopendir(dup(dir.get()))) {
      while (dirent* e = readdir(list)) {
        const std::string file = e->d_name;
        if (file == "." || file == "..") continue;
        struct stat fst {};
        onlyOurs = onlyOurs && IsSaveFileName(file) && fstatat(dir.get(), file.c_str(), &fst, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(fst.st_mode);
        files.push_back(file);
      }
      closedir(list);
    } else {
      onlyOurs = false;
    }
    if (!onlyOurs) continue;
    for (const auto& file : files) unlinkat(dir.get(), file.c_str(), 0);
    unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
  }
}

// Saves into the same folder make and clean their private folders one at a time:
// otherwise one could find another's folder made and not yet locked, and remove it.
// The lock is advisory and held for moments; should something else hold it for
// long, the save goes on without cleaning up.
bool LockFolder(int folderFd) {
  for (int tries = 0; tries < 500; ++tries) {
    if (flock(folderFd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

Replacement::Replacement(const std::filesystem::path& path, std::string shown) : shown_(std::move(shown)) {
  std::error_code ec;
  if (path.filename().empty() || !std::filesystem::is_directory(path.parent_path(), ec))
    throw Error(errors::kFolderNotFound, "The folder of " + shown_ + " wasn't found.");
  target_ = FollowLinks(path, shown_);
  const std::filesystem::path folder = target_.parent_path();
  if (!std::filesystem::is_directory(folder, ec))
    throw Error(errors::kFolderNotFound, "The folder of " + shown_ + " wasn't found.");
  struct stat st {};
  if (lstat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw Error(errors::kWritePermission, shown_ + " is a folder.");
    // Renaming over these would silently change what they are.
    if (!S_ISREG(st.st_mode))
      throw Error(errors::kWritePermission, shown_ + " is not a plain file (a device, a pipe or a socket).");
    if (st.st_nlink > 1)
      throw Error(errors::kWritePermission, shown_ + " has other names (hard links), which a new file would part from it.");
    if ((st.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0)
      throw Error(errors::kWritePermission, shown_ + " is read-only.");
  }

  Fd parent(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) throw Error(errors::kWritePermission, "Can't write in the folder of " + shown_ + ".");
  const bool locked = LockFolder(parent.get());
  if (locked) RemoveLeftovers(folder, parent.get());
  std::string made = (folder / (kPrefix + "XXXXXX")).string();
  if (mkdtemp(made.data())) {
    folder_ = made;
    lock_ = open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ >= 0 && flock(lock_, LOCK_EX | LOCK_NB) != 0) {
      close(lock_);
      lock_ = -1;
    }
  }
  if (locked) flock(parent.get(), LOCK_UN);
  if (lock_ < 0) {
    if (!folder_.empty()) rmdir(folder_.c_str());
    throw Error(errors::kWritePermission, "Can't write in the folder of " + shown_ + ".");
  }
  draft_ = folder_ / kDraftName;
}

Replacement::~Replacement() {
  // Everything in the folder is the save's own: the draft and the office's temporary
  // files, also those of an office that was killed while it wrote.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  close(lock_);
}

void Replacement::Commit() {
  Fd draft(open(draft_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat made {};
  if (draft.get() < 0 || fstat(draft.get(), &made) != 0 || !S_ISREG(made.st_mode))
    throw Error(errors::kIO, "Can't save " + shown_ + ": the word processor wrote nothing.");
  struct stat old {};
  if (lstat(target_.c_str(), &old) == 0) {
    // Checked again: it may have changed while the office wrote.
    if (!S_ISREG(old.st_mode) || old.st_nlink > 1)
      throw Error(errors::kWritePermission, shown_ + " is no longer a plain file of its own.");
    // The owner where allowed: always as root, a group of one's own otherwise; else the
    // new file is this user's, as any file the user writes.
    const bool owned = fchown(draft.get(), old.st_uid, old.st_gid) == 0 || fchown(draft.get(), made.st_uid, old.st_gid) == 0;
    (void)owned;
    fchmod(draft.get(), old.st_mode & 0777);
  } else {
    fchmod(draft.get(), 0666 & ~FileCreationMask());
  }
  // On disk before it takes the old file's place: a crash then leaves one or the other.
  if (fsync(draft.get()) != 0) throw Error(errors::kIO, "Can't save " + shown_ + ".");
  if (std::rename(draft_.c_str(), target_.c_str()) != 0) {
    const bool denied = errno == EACCES || errno == EPERM || errno == EROFS;
    throw Error(denied ? errors::kWritePermission : errors::kIO, "Can't write " + shown_ + ".");
  }
}

}  // namespace word
