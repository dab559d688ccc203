/*
 * Tests FolderItem navigation, binary and text streams, creation dates, SpecialFolder lookup and
 * FileType matching. Each test runs against a TempHome, whose path SpecialFolder treats as the
 * home folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/framework/FileType.h"
#include "platform/framework/FolderItem.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(FolderItem, ChildParentAndExistence) {
  testing_support::TempHome home;
  auto h = New<FolderItem>(home.Path());
  // An existing folder returns a FolderItem for any name, even a missing one, but a missing folder
  // returns nil for its children.
  auto missing = h->Child("nothing");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->Exists());
  EXPECT_TRUE(missing->Child("deeper").IsNil()) << "a missing folder has no children";
  EXPECT_EQ(missing->Parent()->AbsolutePath(), home.Path().string());
  missing->CreateAsFolder();
  EXPECT_TRUE(missing->Directory());
  // The root folder has no parent.
  EXPECT_TRUE(New<FolderItem>("/")->Parent().IsNil());
}

TEST(FolderItem, BinaryStreamShortsRoundTripInOneFixedOrder) {
  testing_support::TempHome home;
  auto f = New<FolderItem>(home.Path())->Child("prefs");
  auto out = f->CreateBinaryFile("Prefs File");
  // Four shorts at 2 bytes each make the 8-byte file.
  for (int16_t v : {-1280, 22, 475, 371}) out->WriteShort(v);
  out->Close();
  EXPECT_EQ(fs::file_size(f->Path()), 8u);
  std::ifstream raw(f->Path(), std::ios::binary);
  // The file is big-endian whatever the host's byte order, and ReadShort reads it back the same
  // way.
  EXPECT_EQ(raw.get(), 0xFB);  // big-endian -1280 = FB00
  auto in = f->OpenAsBinaryFile(false);
  for (int16_t v : {-1280, 22, 475, 371}) EXPECT_EQ(in->ReadShort(), v);
}

TEST(FolderItem, StreamsAreNilWhereTheFileCannotBeMade) {
  testing_support::TempHome home;
  auto folder = New<FolderItem>(home.Path());
  // Opening a folder as a binary file yields nil instead of a stream.
  EXPECT_TRUE(folder->OpenAsBinaryFile(false).IsNil());
  auto locked = folder->Child("locked");
  locked->CreateAsFolder();
  fs::permissions(locked->Path(), fs::perms::owner_read | fs::perms::owner_exec);
  // Root ignores permission bits, so the read-only check only runs for other users.
  if (getuid() != 0) {
    EXPECT_TRUE(locked->Child("x")->CreateTextFile().IsNil());
  }
  EXPECT_TRUE(New<FolderItem>("/nonexistent/dir/x")->CreateTextFile().IsNil());
}

TEST(FolderItem, CreationDateIsTheFilesBirth) {
  testing_support::TempHome home;
  auto f = New<FolderItem>(home.Path())->Child("marker");
  f->CreateTextFile()->Close();
  auto made = f->CreationDate();
  ASSERT_TRUE(made);
  // Allows 5 seconds between the file's birth and now.
  EXPECT_LE(std::abs(made->TotalSeconds() - Date().TotalSeconds()), 5);
}

TEST(SpecialFolder, FollowsHomeAndTheXdgUserDirs) {
  testing_support::TempHome home;
  EXPECT_EQ(SpecialFolder::Desktop()->AbsolutePath(), (home.Path() / "Desktop").string());
  EXPECT_EQ(SpecialFolder::Preferences()->AbsolutePath(), (home.Path() / ".config").string());
  EXPECT_TRUE(SpecialFolder::Preferences()->Exists());
  // The file is read on each call: Desktop follows it right away, with $HOME expanded.
  std::ofstream(home.Path() / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  EXPECT_EQ(SpecialFolder::Desktop()->AbsolutePath(), (home.Path() / "Schreibtisch").string());
}

TEST(FileType, FilterAndMatchingByName) {
  auto t = New<FileType>();
  t->Name = "Word Document";
  t->Extensions = ".doc;.docx;.dot;.dotx";
  FileType::Register(t);
  EXPECT_EQ(DialogFilterFor("Word Document"), "Word Document (*.doc *.docx *.dot *.dotx)");
  // Extensions match without regard to case. A name that is only the extension does not count, and
  // an unregistered type matches nothing.
  EXPECT_TRUE(MatchesFileTypes("Word Document", "Report.DOCX"));
  EXPECT_FALSE(MatchesFileTypes("Word Document", "notes.txt"));
  EXPECT_FALSE(MatchesFileTypes("Word Document", ".doc"));
  EXPECT_FALSE(MatchesFileTypes("Unknown", "a.doc"));
}
