#pragma once
// Shared helpers for the GoogleTest suites: a private home, the dialog seam, and
// waiting on the event loop.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/TestSeam.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"

namespace testing_support {

// A fresh home folder for one test: HOME and the XDG folders point into it, and the
// Applications folder holds the word processor unless withWord is false.
class TempHome {
 public:
  explicit TempHome(bool withWord = true);
  ~TempHome();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Applications() const { return path_ / "Applications"; }
  std::filesystem::path Support() const { return path_ / "Library" / "Application Support" / "Marrowfell"; }
  // XDG_RUNTIME_DIR: private to the user, as a desktop session's is.
  std::filesystem::path Runtime() const { return path_ / "run"; }
  // Writes the agreement marker so that start-up shows no agreement window.
  void Agree() const;

 private:
  std::filesystem::path path_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// Answers modal dialogs from a queue and records what each showed. An empty queue
// answers Escape (or cancels a file dialog).
class SeamRecorder {
 public:
  SeamRecorder();
  ~SeamRecorder();
  // A button caption, a path for file dialogs, or "" for Escape / cancel.
  void Answer(const std::string& answer) { answers_.push_back(answer); }
  // Called for each dialog before it is answered (e.g. to act while it is "open").
  std::function<void(const DialogRecord&)> onDialog;
  const std::vector<DialogRecord>& Records() const { return records_; }
  std::vector<DialogRecord> OfKind(const std::string& kind) const;
  void Clear() { records_.clear(); }

 private:
  std::deque<std::string> answers_;
  std::vector<DialogRecord> records_;
};

// Runs the event loop for ms milliseconds.
void ProcessEventsFor(int ms);
// Runs the event loop until pred holds or timeoutMs passes; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

// Makes a folder read-only while the object lives: by its permissions, or for root,
// whom permissions do not stop, by the file system's immutable flag.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  ~ReadOnlyFolder();
  // False when neither way works here.
  bool Done() const { return immutable_ || byPermissions_; }

 private:
  bool SetImmutable(bool on) const;
  std::filesystem::path folder_;
  bool immutable_ = false, byPermissions_ = false;
};

// The corpus of real documents (tests/data/corpus; MANIFEST.tsv says where each came from).
std::filesystem::path CorpusFolder();

}  // namespace testing_support
