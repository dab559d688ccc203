#pragma once
// How a save replaces a file: never half-written where the user's file was, the new
// file keeping what the old one was, and nothing of the save's left beside it.
#include <filesystem>
#include <string>

namespace word {

// One save to a path. The office writes the new document into a private folder
// beside the file it replaces (the same file system, so the rename is atomic; its own
// temporary files go there too), and Commit() renames it into place. Whatever the
// end, the private folder goes with this object. A folder left by a save that was
// killed is removed by the next save into that folder: it is known as such by its
// exact name and by a lock that only a live save holds (a lock, not a process number,
// which another PID namespace would reuse).
class Replacement {
 public:
  // Checks what is at the path and makes the private folder; throws Error when the
  // path's folder is missing (-120) or the file can't be replaced as it is (-61: a
  // folder, a read-only file, a file with other names, a device, a pipe or a socket).
  // A link is followed: its target is replaced and the link stays. `shown` is how
  // messages name the path.
  Replacement(const std::filesystem::path& path, std::string shown);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Where the office writes the new document.
  const std::filesystem::path& Draft() const { return draft_; }
  // Gives the new document the old file's permissions (and owner, where allowed) and
  // renames it over the old file; throws Error and keeps the old file when it can't.
  void Commit();

 private:
  std::filesystem::path target_;  // the file replaced (a link's target)
  std::string shown_;
  std::filesystem::path folder_;  // the private folder
  std::filesystem::path draft_;
  int lock_ = -1;                 // the private folder, locked while it exists
};

}  // namespace word
