#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include "platform/framework/Clipboard.h"
#include "shell/App.h"
#include "shell/Globals.h"
#include "shell/Pictures.h"
#include "tests/merge/MainWindowFixture.h"

namespace fs = std::filesystem;
using testing_support::ProcessEventsFor;

namespace {

// Calls counted after each paint of widget.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* widget, std::function<void()> painted) : painted_(std::move(painted)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted_();
    return false;
  }

 private:
  std::function<void()> painted_;
};

// Called with the new name whenever a file of this process is renamed: the save puts
// the merged file in place so, and a test may act at that very moment.
std::function<void(const char* to)> g_renamed;

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  const int result = real(from, to);
  if (result == 0 && g_renamed) g_renamed(to);
  return result;
}

namespace {

// Ends this process's office the moment the saved file is in place at path, as an
// office that crashes right after the save would end.
class OfficeEndsAfterTheSave {
 public:
  explicit OfficeEndsAfterTheSave(const fs::path& path) {
    g_renamed = [this, path](const char* to) {
      if (fs::path(to) != path) return;
      for (pid_t office : testing_support::OfficeChildren(getpid())) ended += kill(office, SIGKILL) == 0;
    };
  }
  ~OfficeEndsAfterTheSave() { g_renamed = nullptr; }
  int ended = 0;  // the offices ended
};

class DoMergeTest : public MainWindowTest {
 protected:
  // Lists copies of corpus documents.
  void ListCorpus(std::initializer_list<std::string> names) {
    fs::create_directories(home.Path() / "docs");
    for (const auto& n : names) {
      fs::copy_file(testing_support::CorpusFolder() / n, home.Path() / "docs" / n,
                    fs::copy_options::overwrite_existing);
      Globals::aFolderItems.Append(New<FolderItem>(home.Path() / "docs" / n));
    }
    win->RefillListbox();
  }
  std::string Status() const { return win->lblStatus()->Text(); }
  std::vector<bool> Enabled(std::initializer_list<const char*> names) const {
    std::vector<bool> out;
    for (auto* n : names) out.push_back(Tool(n)->Enabled());
    return out;
  }
  bool AnyRowPicture() const {
    for (int r = 0; r < win->lst()->ListCount(); ++r)
      if (win->lst()->RowPicture(r)) return true;
    return false;
  }
  fs::path Out(const std::string& name = "Merged File.doc") const { return home.Path() / name; }
  // The names in a folder.
  static std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
};

}  // namespace

TEST_F(DoMergeTest, EmptyListAlertsAndAsksNothing) {
  Clipboard().SetText("kept");
  auto before = Enabled({"tbAdd", "tbSettings", "tbMerge"});
  win->DoMerge();
  ASSERT_EQ(seam.Records().size(), 1u);
  EXPECT_EQ(seam.Records()[0].message, "New File Was Not Created");
  EXPECT_EQ(seam.Records()[0].explanation, "There were no files to merge.");
  EXPECT_EQ(Enabled({"tbAdd", "tbSettings", "tbMerge"}), before);
  EXPECT_EQ(Status(), "Idle.");
  EXPECT_EQ(Clipboard().Text(), "kept");
}

TEST_F(DoMergeTest, CancelledDialogChangesNothingAndRestoresTheWindow) {
  ListCorpus({"docx_minimal.docx", "doc_empty.doc"});
  std::ofstream(Out()) << "already there";
  QGuiApplication::clipboard()->clear();
  seam.Answer("");  // cancel the save dialog
  win->DoMerge();
  auto dialogs = seam.OfKind("SaveAsDialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Save Foliaryd File");
  EXPECT_EQ(dialogs[0].prompt, "Enter a filename");
  EXPECT_EQ(dialogs[0].suggestedFileName, "Merged File.doc");
  EXPECT_EQ(dialogs[0].initialDirectory, (home.Path() / "Desktop").string());
  EXPECT_EQ(dialogs[0].filter, "Word Document (*.doc *.docx *.dot *.dotx)");
  EXPECT_TRUE(fs::exists(Out()));
  EXPECT_EQ(Enabled({"tbAdd", "tbMerge", "tbRemove", "tbSort", "tbReverseSort", "tbSettings", "tbRemoveAll"}),
            (std::vector<bool>{true, true, false, true, true, true, true}));
  EXPECT_FALSE(win->pBar()->Visible());
  EXPECT_EQ(win->MouseCursor(), MouseCursor::StandardPointer);
  EXPECT_EQ(Status(), "Idle.");
  EXPECT_TRUE(Clipboard().TextAvailable());
  EXPECT_EQ(Clipboard().Text(), "") << "a clipboard without text gets the empty text";
}

TEST_F(DoMergeTest, AListedDocumentIsNeverTheOutput) {
  ListCorpus({"docx_minimal.docx", "doc_empty.doc"});
  auto listed = home.Path() / "docs" / "doc_empty.doc";
  auto before = fs::file_size(listed);
  seam.Answer((home.Path() / "docs" / "." / "doc_empty.doc").string());
  win->DoMerge();
  EXPECT_TRUE(fs::exists(listed));
  EXPECT_EQ(fs::file_size(listed), before);
  auto alerts = seam.OfKind("MessageDialog");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "New File Was Not Created");
  EXPECT_TRUE(seam.OfKind("MsgBox").empty()) << "nothing was run";
  EXPECT_TRUE(Tool("tbAdd")->Enabled());
  EXPECT_EQ(Status(), "Idle.");
}

TEST_F(DoMergeTest, MergesAndOpensTheResultOnYes) {
  ListCorpus({"docx_minimal.docx", "doc_sample_2p.doc"});
  win->m_bAddPageBreak = true;
  Clipboard().SetText("before the merge");
  std::vector<std::string> statuses;
  std::vector<int> progress;
  seam.onDialog = [&](const DialogRecord& r) {
    if (r.kind != "MessageDialog") return;
    statuses.push_back(Status());
    progress.push_back(win->pBar()->Value());
    EXPECT_TRUE(win->pBar()->Visible());
    ASSERT_TRUE(checked()) << "the check picture is in the bundle";
    QImage drawn = View()->viewport()->grab().toImage();
    for (int r = 0; r < win->lst()->ListCount(); ++r) {
      EXPECT_EQ(win->lst()->RowPicture(r), checked()) << "row " << r << " carries the check mark";
      QRect row = View()->visualRect(View()->model()->index(r, 0));
      EXPECT_TRUE(FindPicture(drawn, row, checked()->Composed())) << "row " << r << " shows it";
    }
  };
  seam.Answer(Out().string());
  seam.Answer("Yes");
  win->DoMerge();
  ASSERT_TRUE(fs::exists(Out()));
  auto question = seam.OfKind("MessageDialog");
  ASSERT_EQ(question.size(), 1u);
  EXPECT_EQ(question[0].message, "New File Was Created");
  EXPECT_EQ(question[0].explanation, "The documents have been merged.  Would you like to open the new document?");
  EXPECT_EQ(statuses, std::vector<std::string>{"Done."});
  EXPECT_EQ(progress, std::vector<int>{2});
  auto launched = seam.OfKind("Launch");
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].target, Out().string());
  EXPECT_FALSE(AnyRowPicture()) << "the refill removes the check marks";
  EXPECT_FALSE(win->pBar()->Visible());
  EXPECT_EQ(Status(), "Idle.");
  EXPECT_EQ(Clipboard().Text(), "before the merge");
  EXPECT_EQ(fs::file_size(home.Path() / "docs" / "docx_minimal.docx"),
            fs::file_size(testing_support::CorpusFolder() / "docx_minimal.docx"));
}

TEST_F(DoMergeTest, NoOpensNothingAndTheNewFileReplacesTheOldOne) {
  ListCorpus({"docx_minimal.docx", "dotx_tiny.dotx"});
  std::ofstream(Out("joined.docx")) << "an older file of that name";
  seam.Answer(Out("joined.docx").string());
  seam.Answer("No");
  win->DoMerge();
  ASSERT_EQ(seam.OfKind("MessageDialog").size(), 1u);
  EXPECT_EQ(seam.OfKind("MessageDialog")[0].message, "New File Was Created");
  EXPECT_GT(fs::file_size(Out("joined.docx")), 1000u);
  EXPECT_TRUE(seam.OfKind("Launch").empty());
}

// A command after the save fails (the office is gone): the new file at the path is
// still the merge's result, offered as such.
TEST_F(DoMergeTest, ANewFileIsOfferedAlsoWhenACommandAfterTheSaveFails) {
  ListCorpus({"docx_minimal.docx", "dotx_tiny.dotx"});
  std::ofstream(Out()) << "an older file of that name";
  seam.Answer(Out().string());
  seam.Answer("Yes");
  {
    OfficeEndsAfterTheSave crash(Out());
    win->DoMerge();
    ASSERT_EQ(crash.ended, 1) << "no office ended as the saved file was put in place";
  }
  EXPECT_TRUE(seam.OfKind("MsgBox").empty()) << seam.OfKind("MsgBox").at(0).message;
  auto question = seam.OfKind("MessageDialog");
  ASSERT_EQ(question.size(), 1u) << ReportLog();
  EXPECT_EQ(question[0].message, "New File Was Created");
  auto launched = seam.OfKind("Launch");
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].target, Out().string());
  EXPECT_GT(fs::file_size(Out()), 1000u);
  EXPECT_TRUE(testing_support::OfficeChildren(getpid()).empty());
  EXPECT_EQ(Status(), "Idle.");
}

// A merge that fails leaves the file it was to replace as it was, and says so with
// the script's error code.
TEST_F(DoMergeTest, FailureShowsTheErrorCodeAndKeepsTheOldFile) {
  struct Case {
    std::string bad;
    std::string code;
  } cases[] = {{"vanished.docx", "-43"}, {"enc_rc4_pw-tika.doc", "-10004"}, {"bad_truncated.docx", "-1702"}};
  for (const auto& c : cases) {
    Globals::aFolderItems.Redim(0);
    ListCorpus({"docx_minimal.docx"});
    if (c.bad == "vanished.docx") {
      Globals::aFolderItems.Append(New<FolderItem>(home.Path() / "docs" / "vanished.docx"));
      win->RefillListbox();
    } else {
      ListCorpus({c.bad});
    }
    std::ofstream(Out()) << "an older file of that name";
    const auto before = Entries(home.Path());
    seam.Clear();
    seam.Answer(Out().string());
    win->DoMerge();
    auto msgs = seam.OfKind("MsgBox");
    ASSERT_EQ(msgs.size(), 1u) << c.bad;
    EXPECT_EQ(msgs[0].message, "There was a problem creating the new file.\nError code: " + c.code) << c.bad;
    EXPECT_TRUE(seam.OfKind("MessageDialog").empty()) << "no question: nothing was made";
    EXPECT_EQ(testing_support::ReadFile(Out()), "an older file of that name") << c.bad;
    EXPECT_EQ(Entries(home.Path()), before) << "a temporary file left";
    EXPECT_EQ(Status(), "Idle.");
    EXPECT_TRUE(Tool("tbAdd")->Enabled());
  }
}

// In a folder where nothing can be written the old file stays, the save fails, and
// that old file is not taken for the merged one.
TEST_F(DoMergeTest, AFolderThatCannotBeWrittenIsAFailureThoughAFileIsThere) {
  ListCorpus({"docx_minimal.docx", "doc_empty.doc"});
  const fs::path locked = home.Path() / "locked";
  fs::create_directories(locked);
  std::ofstream(locked / "Merged File.doc") << "an older file of that name";
  testing_support::ReadOnlyFolder readOnly(locked);
  if (!readOnly.Done()) GTEST_SKIP() << "no way to make a folder read-only here";
  seam.Answer((locked / "Merged File.doc").string());
  win->DoMerge();
  auto msgs = seam.OfKind("MsgBox");
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, "There was a problem creating the new file.\nError code: -61");
  EXPECT_TRUE(seam.OfKind("MessageDialog").empty());
  EXPECT_TRUE(seam.OfKind("Launch").empty());
  EXPECT_EQ(testing_support::ReadFile(locked / "Merged File.doc"), "an older file of that name");
}

// Documents handed over while the save dialog is open (from a file manager or a
// second launch) wait for the merge's end, whether or not the refresh timer has
// fired meanwhile: the merge works on the rows it was started with.
TEST_F(DoMergeTest, DocumentsHandedOverDuringTheSaveDialogWaitForTheMergesEnd) {
  class RunningApp : public App {
   public:
    using App::ourTimer;
  };
  auto app = std::make_shared<RunningApp>();
  Application::Register(app);
  app->ourTimer = New<custTimer>();
  Globals::g_winMain = win;
  ListCorpus({"docx_minimal.docx", "doc_empty.doc"});
  fs::copy_file(testing_support::CorpusFolder() / "dotx_tiny.dotx", home.Path() / "late1.dotx");
  fs::copy_file(testing_support::CorpusFolder() / "doc_sample_2p.doc", home.Path() / "late2.doc");

  int rowsWhileShown = -1;
  seam.onDialog = [&](const DialogRecord& r) {
    if (r.kind == "SaveAsDialog") {
      app->Event_OpenDocument(New<FolderItem>(home.Path() / "late1.dotx"));
      ProcessEventsFor(1300);  // the refresh timer fires while the dialog is open
      app->Event_OpenDocument(New<FolderItem>(home.Path() / "late2.doc"));  // and is answered at once
    } else if (r.kind == "MessageDialog") {
      rowsWhileShown = win->lst()->ListCount();
      EXPECT_EQ(win->pBar()->Maximum(), 2);
      EXPECT_EQ(win->lst()->RowPicture(0), checked());
      EXPECT_EQ(win->lst()->RowPicture(1), checked());
    }
  };
  seam.Answer(Out().string());
  seam.Answer("No");
  win->DoMerge();
  EXPECT_EQ(ReportLog(), "");
  ASSERT_EQ(seam.OfKind("MessageDialog").size(), 1u);
  EXPECT_EQ(seam.OfKind("MessageDialog")[0].message, "New File Was Created");
  EXPECT_EQ(rowsWhileShown, 2);
  EXPECT_EQ(RowTexts(), (std::vector<std::string>{"docx_minimal.docx", "doc_empty.doc", "late1.dotx", "late2.doc"}));
  EXPECT_EQ(Enabled({"tbAdd", "tbMerge", "tbRemove", "tbSort", "tbReverseSort", "tbSettings", "tbRemoveAll"}),
            (std::vector<bool>{true, true, false, true, true, true, true}));
  EXPECT_EQ(Status(), "Idle.");
  app->ourTimer = nullptr;
}

// An exception on the way is reported, and the window is given back all the same.
TEST_F(DoMergeTest, AMergeCutShortGivesTheWindowBack) {
  ListCorpus({"docx_minimal.docx", "doc_empty.doc"});
  Globals::aFolderItems(2) = nullptr;
  seam.Answer(Out().string());
  win->DoMerge();
  EXPECT_NE(ReportLog().find("frmMain.Methods.DoMerge"), std::string::npos);
  EXPECT_EQ(Enabled({"tbAdd", "tbMerge", "tbRemove", "tbSort", "tbReverseSort", "tbSettings"}),
            (std::vector<bool>{true, true, false, true, true, true}));
  EXPECT_FALSE(win->pBar()->Visible());
  EXPECT_EQ(win->MouseCursor(), MouseCursor::StandardPointer);
  EXPECT_EQ(Status(), "Idle.");
}

// While the script runs the window paints and its timers fire, but the user's clicks
// change nothing: neither now nor once the merge is over.
TEST_F(DoMergeTest, TheWindowPaintsWhileTheScriptRunsAndClicksChangeNothing) {
  ListCorpus({"docx_minimal.docx", "doc_sample_2p.doc", "docx_images.docx"});
  win->Show();
  ProcessEventsFor(20);
  const std::string running = "Starting Word. Please wait until Word quits.";
  int ticks = 0, paints = 0;
  bool clicked = false;
  PaintCounter counter(win->lblDocInfo()->Widget(), [&] { paints += Status() == running ? 1 : 0; });
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (Status() != running) return;
    ++ticks;
    win->lblDocInfo()->Widget()->update();
    if (clicked) return;
    clicked = true;
    ClickHeading(View());  // would sort
    auto* bar = static_cast<QToolBar*>(win->Toolbar11()->Widget());
    QTest::mouseClick(bar->widgetForAction(Tool("tbRemoveAll")->Action()), Qt::LeftButton);  // would ask
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->visualRect(View()->model()->index(1, 0)).center());
    QTest::keyClick(View(), Qt::Key_Delete);  // would ask
  });
  timer.start(10);
  seam.Answer(Out().string());
  seam.Answer("No");
  win->DoMerge();
  ProcessEventsFor(50);
  EXPECT_TRUE(clicked);
  EXPECT_GT(ticks, 1) << "the event loop ran while the script ran";
  EXPECT_GT(paints, 0) << "the window painted while the script ran";
  EXPECT_EQ(DocNames(), (std::vector<std::string>{"docx_minimal.docx", "doc_sample_2p.doc", "docx_images.docx"}));
  EXPECT_EQ(win->iOrder, -1);
  EXPECT_EQ(win->oldRow, -1);
  EXPECT_EQ(win->lst()->SelCount(), 0);
  ASSERT_EQ(seam.OfKind("MessageDialog").size(), 1u) << "no question but the merge's own";
  EXPECT_EQ(seam.OfKind("MessageDialog")[0].message, "New File Was Created");
  EXPECT_EQ(ReportLog(), "");
}

// Linux allows any bytes in a file name. One that is not UTF-8 is chosen in the open
// dialog (which gives names back as text, with U+FFFD for the odd byte) and dropped
// from a file manager (which writes the byte percent-encoded); the merge opens it
// and saves into a folder named that way, by the same bytes.
TEST_F(DoMergeTest, AFileNameThatIsNotUtf8IsMergedByItsOwnBytes) {
  const fs::path folder = home.Path() / "d\xE9p\xF4t";
  const fs::path cafe = folder / "caf\xE9.docx", menu = folder / "m\xE9nu.doc";
  fs::create_directories(folder);
  fs::copy_file(testing_support::CorpusFolder() / "docx_minimal.docx", cafe);
  fs::copy_file(testing_support::CorpusFolder() / "doc_sample_2p.doc", menu);
  auto asText = [](const fs::path& p) { return QFile::encodeName(QFile::decodeName(p.c_str())).toStdString(); };
  ASSERT_NE(asText(cafe), cafe.string());

  seam.Answer(asText(cafe));
  Tool("tbAdd")->Action()->trigger();
  win->Show();
  QMimeData mime;
  mime.setData("text/uri-list", "file://" + QByteArray(menu.c_str()).toPercentEncoding("/") + "\r\n");
  DropOn(static_cast<QTreeView*>(win->lst()->Widget()), &mime, QPoint(10, 10));
  ASSERT_EQ(Globals::aFolderItems.Ubound(), 2);
  EXPECT_EQ(Globals::aFolderItems(1)->Path(), cafe);
  EXPECT_EQ(Globals::aFolderItems(2)->Path(), menu);
  EXPECT_EQ(win->lst()->ListCount(), 2);

  const fs::path out = folder / "merged.docx";
  seam.Answer(asText(out));
  seam.Answer("No");
  win->DoMerge();
  EXPECT_TRUE(seam.OfKind("MsgBox").empty()) << seam.OfKind("MsgBox").at(0).message;
  ASSERT_EQ(seam.OfKind("MessageDialog").size(), 1u);
  EXPECT_EQ(seam.OfKind("MessageDialog")[0].message, "New File Was Created");
  EXPECT_TRUE(fs::is_regular_file(out));
  EXPECT_EQ(ReportLog(), "");
}
