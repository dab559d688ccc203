#pragma once
// File references, the special folders and file streams.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/framework/Core.h"
#include "platform/framework/Date.h"

class Picture;
class TextOutputStream;
class BinaryStream;

class FolderItem {
 public:
  explicit FolderItem(std::filesystem::path path);

  std::string Name() const;
  std::string AbsolutePath() const;
  const std::filesystem::path& Path() const { return path_; }
  bool Exists() const;
  bool Directory() const;
  // The item named name in this folder; nil when this item is not an existing folder.
  Ref<FolderItem> Child(const std::string& name) const;
  // The folder holding this item; nil for the root.
  Ref<FolderItem> Parent() const;
  // The file's birth time where the file system keeps one, else its change time.
  Ref<Date> CreationDate() const;

  void CreateAsFolder();
  void Delete();
  int LastErrorCode() const { return lastError_; }

  // Streams and pictures; each is nil when the file cannot be had that way.
  Ref<TextOutputStream> CreateTextFile();
  Ref<BinaryStream> CreateBinaryFile(const std::string& fileTypeName);
  Ref<BinaryStream> OpenAsBinaryFile(bool write);
  Ref<Picture> OpenAsPicture() const;

  // Opens the file in the desktop's application for it.
  void Launch(bool activate = true) const;

 private:
  std::filesystem::path path_;
  int lastError_ = 0;
};

class TextOutputStream {
 public:
  explicit TextOutputStream(std::ofstream out) : out_(std::move(out)) {}
  void Write(const std::string& text) { out_ << text; }
  void WriteLine(const std::string& text) { out_ << text << EndOfLine(); }
  void Close() { out_.close(); }

 private:
  std::ofstream out_;
};

// 16-bit values are big-endian, as the original preferences files were.
class BinaryStream {
 public:
  explicit BinaryStream(int fd) : fd_(fd) {}
  ~BinaryStream() { Close(); }
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;
  int16_t ReadShort();
  void WriteShort(int16_t value);
  bool EOF_() const { return eof_; }
  void Close();

 private:
  int fd_;
  bool eof_ = false;
};

// Opens a regular file for reading (or also writing) without ever waiting on it:
// a FIFO or a device under a stored file's name would block an open or a read.
// -1 when path is not a regular file or cannot be opened.
int OpenRegularFile(const std::filesystem::path& path, bool write = false);

namespace SpecialFolder {
Ref<FolderItem> Applications();
Ref<FolderItem> UserHome();   // $HOME, else the password database's home
Ref<FolderItem> Desktop();    // XDG desktop folder (~/Desktop by default)
Ref<FolderItem> Documents();  // XDG documents folder (~/Documents by default)
Ref<FolderItem> Preferences();  // $XDG_CONFIG_HOME (~/.config)
}  // namespace SpecialFolder

// The running program's executable file.
Ref<FolderItem> ExecutableFile();
// Makes ExecutableFile() name another file (tests); an empty path restores it.
void SetExecutableFileForTesting(const std::filesystem::path& path);
