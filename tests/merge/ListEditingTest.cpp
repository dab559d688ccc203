// Editing the document list: refills, removing, reordering, sorting, drops and the
// open dialog.
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <filesystem>

#include "diagnostics/DebugGlobals.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "tests/merge/MainWindowFixture.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Centre of the row's first cell in viewport coordinates, which is what QTest mouse events sent to
// view->viewport() expect.
QPoint RowCentre(QTreeView* view, int row) { return view->visualRect(view->model()->index(row, 0)).center(); }

}  // namespace

// ---------------------------------------------------------------------------
struct RefillCase {
  // How many documents are appended before the refill, and the count label expected for that many.
  int docs;
  const char* label;
  // Expected enabled states: Merge, Sort and Reverse Sort need at least two documents, Remove All
  // at least one.
  bool mergeAndSort, removeAll;
};

// Runs the same test body once for each RefillCase listed below, reading it through GetParam().
class RefillTest : public MainWindowTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(RefillTest, CountLabelAndToolbarStatesFollowTheList) {
  const auto& c = GetParam();
  // Appends straight to the global list, so the explicit RefillListbox after it is what puts the
  // rows on screen.
  for (int i = 0; i < c.docs; ++i) Globals::aFolderItems.Append(MakeDoc("d" + std::to_string(i) + ".doc"));
  win->RefillListbox();
  EXPECT_EQ(win->lblDocInfo()->Text(), c.label);
  EXPECT_EQ(win->lst()->ListCount(), c.docs);
  EXPECT_EQ(Tool("tbMerge")->Enabled(), c.mergeAndSort);
  EXPECT_EQ(Tool("tbSort")->Enabled(), c.mergeAndSort);
  EXPECT_EQ(Tool("tbReverseSort")->Enabled(), c.mergeAndSort);
  EXPECT_EQ(Tool("tbRemoveAll")->Enabled(), c.removeAll);
  // Remove stays disabled after a refill whatever the count, while Add and Settings are enabled in
  // all three cases.
  EXPECT_FALSE(Tool("tbRemove")->Enabled());
  EXPECT_TRUE(Tool("tbAdd")->Enabled());
  EXPECT_TRUE(Tool("tbSettings")->Enabled());
  // A refill leaves the clicked row at -1.
  EXPECT_EQ(win->oldRow, -1);
  if (c.docs > 0) {  // selecting a row enables "Remove"
    win->lst()->Selected(0, true);
    EXPECT_TRUE(Tool("tbRemove")->Enabled());
    win->lst()->Selected(0, false);
    EXPECT_FALSE(Tool("tbRemove")->Enabled());
  }
}

// The name generator turns each case into "0docs", "1docs" or "2docs"; the label is singular only
// for one document.
INSTANTIATE_TEST_SUITE_P(Counts, RefillTest,
                         ::testing::Values(RefillCase{0, "0 documents to be merged.", false, false},
                                           RefillCase{1, "1 document to be merged.", false, true},
                                           RefillCase{2, "2 documents to be merged.", true, true}),
                         [](const auto& info) { return std::to_string(info.param.docs) + "docs"; });

// ---------------------------------------------------------------------------
TEST_F(MainWindowTest, RemoveAsksAndTakesOutTheSelectedRowsOnly) {
  // Five rows, of which rows 1 and 3 (B.doc and D.doc) are selected together, so one removal must
  // take out several rows.
  SetDocs({"A.doc", "B.doc", "C.doc", "D.doc", "E.doc"});
  win->lst()->Selected(1, true);
  win->lst()->Selected(3, true);

  // Each queued answer is used by the next dialog; "No" must leave every document in place.
  seam.Answer("No");
  Tool("tbRemove")->Action()->trigger();
  EXPECT_EQ(DocNames(), (Names{"A.doc", "B.doc", "C.doc", "D.doc", "E.doc"}));

  seam.Answer("Yes");
  Tool("tbRemove")->Action()->trigger();
  EXPECT_EQ(DocNames(), (Names{"A.doc", "C.doc", "E.doc"}));
  // Rows and documents must agree after the removal, in the same order.
  EXPECT_EQ(RowTexts(), DocNames());
  EXPECT_EQ(win->lblDocInfo()->Text(), "3 documents to be merged.");

  // Both triggers asked, the declined one included, each with the same Yes/No confirmation.
  auto asked = seam.OfKind("MessageDialog");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].message, "Remove selected items");
  EXPECT_EQ(asked[0].explanation, "Are you sure that you want to remove the selected items?");
  EXPECT_EQ(asked[0].buttons, (Names{"Yes", "No"}));
}

TEST_F(MainWindowTest, DeleteKeyActsOnlyAfterARowWasClicked) {
  SetDocs({"A.doc", "B.doc", "C.doc"});
  win->Show();
  QTreeView* view = View();
  // Selected from the keyboard side, never clicked: nothing is asked.
  win->lst()->Selected(2, true);
  // Neither Delete nor Backspace asks anything while oldRow is still -1, even though a row is
  // selected.
  QTest::keyClick(view, Qt::Key_Delete);
  QTest::keyClick(view, Qt::Key_Backspace);
  EXPECT_TRUE(seam.Records().empty());

  // A real click on row 1 sets oldRow, and that is what makes the Delete key act.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 1));
  EXPECT_EQ(win->oldRow, 1);
  seam.Answer("Yes");
  // Only Delete is pressed this time, so exactly one confirmation is recorded, and removing B.doc
  // resets oldRow to -1.
  QTest::keyClick(view, Qt::Key_Delete);
  ASSERT_EQ(seam.OfKind("MessageDialog").size(), 1u);
  EXPECT_EQ(DocNames(), (Names{"A.doc", "C.doc"}));
  EXPECT_EQ(win->oldRow, -1);
}

TEST_F(MainWindowTest, RemoveAllEmptiesTheListOnlyOnYes) {
  SetDocs({"A.doc", "B.doc"});
  // Declining keeps both documents.
  seam.Answer("No");
  Tool("tbRemoveAll")->Action()->trigger();
  EXPECT_EQ(DocNames().size(), 2u);

  seam.Answer("Yes");
  Tool("tbRemoveAll")->Action()->trigger();
  // Ubound is the highest 1-based index, so 0 means the array is empty; Remove All disables itself
  // once nothing is left.
  EXPECT_EQ(Globals::aFolderItems.Ubound(), 0);
  EXPECT_EQ(win->lst()->ListCount(), 0);
  EXPECT_EQ(win->lblDocInfo()->Text(), "0 documents to be merged.");
  EXPECT_FALSE(Tool("tbRemoveAll")->Enabled());
  // This command's confirmation has its own title, distinct from the one for selected items.
  EXPECT_EQ(seam.OfKind("MessageDialog").back().message, "Remove all items");
}

// ---------------------------------------------------------------------------
TEST_F(MainWindowTest, ReorderMovesTheClickedDocumentToTheNewRow) {
  SetDocs({"A.doc", "B.doc", "C.doc", "D.doc"});
  auto& list = *win->lst();
  // Clicking row 0 marks it as the row being dragged; both handlers return false. The reorder to
  // row 2 then takes A.doc out of row 0 and puts it at row 2, giving B, C, A, D.
  EXPECT_FALSE(win->lst_CellClick(list, 0, 0, 5, 5));
  EXPECT_FALSE(win->lst_DragReorderRows(list, 2, -1));
  EXPECT_EQ(DocNames(), (Names{"B.doc", "C.doc", "A.doc", "D.doc"}));
  EXPECT_EQ(win->oldRow, 1);

  // Dropped where it came from: nothing changes.
  win->lst_CellClick(list, 3, 0, 5, 5);
  win->lst_DragReorderRows(list, 3, -1);
  EXPECT_EQ(DocNames(), (Names{"B.doc", "C.doc", "A.doc", "D.doc"}));
}

TEST_F(MainWindowTest, DraggingARowOnScreenMovesTheDocumentAndTheRowAlike) {
  SetDocs({"A.doc", "B.doc", "C.doc", "D.doc"});
  win->Show();
  QTreeView* view = View();
  // Pressing and releasing on row 0 without moving sets oldRow to 0, as a click does, before
  // anything is dropped.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 0));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 0));
  ASSERT_EQ(win->oldRow, 0);

  // A row of this list, dropped on the lower half of row 2.
  auto* mime = new QMimeData;
  // The row payload is the list's address and the row number joined by a colon, which marks the
  // drag as row 0 of this same list.
  mime->setData("application/x-foliary-listbox-row",
                QByteArray::number(reinterpret_cast<quintptr>(win->lst().get())) + ":0");
  // Four pixels below the centre of row 2 is its lower half; A.doc from row 0 lands at index 2,
  // the same result as the handler-level reorder.
  DropOn(view, mime, RowCentre(view, 2) + QPoint(0, 4));
  delete mime;
  EXPECT_EQ(DocNames(), (Names{"B.doc", "C.doc", "A.doc", "D.doc"}));
  EXPECT_EQ(RowTexts(), DocNames());
}

// ---------------------------------------------------------------------------
TEST_F(MainWindowTest, SortIsStableInBothDirectionsAndIgnoresCase) {
  // Two documents with the same name, in folders "one" and "two", so they compare equal yet can be
  // told apart by reference.
  auto first = MakeDoc("b.doc", "one");
  auto second = MakeDoc("b.doc", "two");
  Globals::aFolderItems.Append(first);
  Globals::aFolderItems.Append(MakeDoc("C.doc"));
  Globals::aFolderItems.Append(second);
  Globals::aFolderItems.Append(MakeDoc("a.docx"));
  win->RefillListbox();

  Tool("tbSort")->Action()->trigger();
  // Ignoring case puts C.doc after both b.doc entries, although 'C' comes before 'b' in ASCII.
  EXPECT_EQ(DocNames(), (Names{"a.docx", "b.doc", "b.doc", "C.doc"}));
  // Positions are 1-based: the equal names sit at 2 and 3 with first still ahead of second, so
  // equal keys keep their original order.
  EXPECT_EQ(Globals::aFolderItems(2), first);
  EXPECT_EQ(Globals::aFolderItems(3), second);
  EXPECT_EQ(win->iOrder, 1);

  Tool("tbReverseSort")->Action()->trigger();
  // Descending reverses the unequal names but still keeps first ahead of second, so it is not
  // simply the ascending result turned round.
  EXPECT_EQ(DocNames(), (Names{"C.doc", "b.doc", "b.doc", "a.docx"}));
  EXPECT_EQ(Globals::aFolderItems(2), first);
  EXPECT_EQ(Globals::aFolderItems(3), second);
  EXPECT_EQ(win->iOrder, -1);
  EXPECT_EQ(RowTexts(), DocNames());
  // The cursor is back to the standard pointer once the sort ends.
  EXPECT_EQ(win->MouseCursor(), MouseCursor::StandardPointer);
}

TEST_F(MainWindowTest, HeadingClicksAlternateTheDirectionStartingAscending) {
  SetDocs({"b.doc", "c.doc", "a.doc"});
  win->Show();
  QTreeView* view = View();
  // iOrder starts at -1 when the window opens, so the first heading click flips it to 1 and sorts
  // ascending; each further click flips it again.
  ClickHeading(view);
  EXPECT_EQ(win->iOrder, 1);
  EXPECT_EQ(RowTexts(), (Names{"a.doc", "b.doc", "c.doc"}));
  ClickHeading(view);
  EXPECT_EQ(win->iOrder, -1);
  EXPECT_EQ(RowTexts(), (Names{"c.doc", "b.doc", "a.doc"}));
  EXPECT_EQ(DocNames(), RowTexts());
  // After "Sort" the next click sorts descending, after "Reverse Sort" ascending.
  Tool("tbSort")->Action()->trigger();
  // Sort left iOrder at 1, so this click flips it to -1 and sorts descending; after Reverse Sort
  // the click flips -1 back to 1.
  ClickHeading(view);
  EXPECT_EQ(win->iOrder, -1);
  EXPECT_EQ(RowTexts(), (Names{"c.doc", "b.doc", "a.doc"}));
  Tool("tbReverseSort")->Action()->trigger();
  ClickHeading(view);
  EXPECT_EQ(win->iOrder, 1);
  EXPECT_EQ(RowTexts(), (Names{"a.doc", "b.doc", "c.doc"}));
}

TEST_F(MainWindowTest, SortingAnEmptyListOnlySetsTheDirection) {
  int before = Refills();
  // With no documents SortListbox(true) still sets iOrder to 1, but the list is not rebuilt, as
  // the unchanged modelReset count in Refills() shows.
  win->SortListbox(true);
  EXPECT_EQ(win->iOrder, 1);
  EXPECT_EQ(Refills(), before);
  EXPECT_EQ(win->MouseCursor(), MouseCursor::StandardPointer);
}

// ---------------------------------------------------------------------------
TEST_F(MainWindowTest, DropAppendsFilesInOrderSkippingFoldersAndVanishedFilesWithOneRefill) {
  SetDocs({"A.doc"});
  // folder is the "docs" folder MakeDoc fills, and gone names a file in it that was never written.
  auto folder = New<FolderItem>(home.Path() / "docs");
  auto gone = New<FolderItem>(home.Path() / "docs" / "gone.doc");
  auto x = MakeDoc("x.docx"), y = MakeDoc("y.dot");
  int before = Refills();
  // Files are appended in drag order, the folder and the missing file are skipped, and the whole
  // drop costs one rebuild rather than one per file.
  win->lst_DropObject(*win->lst(), New<DragItem>(std::vector<Ref<FolderItem>>{x, folder, gone, y}), 0);
  EXPECT_EQ(DocNames(), (Names{"A.doc", "x.docx", "y.dot"}));
  EXPECT_EQ(RowTexts(), DocNames());
  EXPECT_EQ(Refills(), before + 1);

  // A drop without a file reference does nothing at all.
  win->lst_DropObject(*win->lst(), New<DragItem>(), 0);
  // Neither an empty DragItem nor a null one causes a rebuild.
  win->lst_DropObject(*win->lst(), nullptr, 0);
  EXPECT_EQ(Refills(), before + 1);
}

TEST_F(MainWindowTest, TheListOffersOnlyWordDocumentsDroppedFromTheDesktop) {
  win->Show();
  // An upper-case .DOCX counts as a Word document; the .txt file, the folder and the non-local URL
  // are refused, and the .dotx after them is still taken.
  auto a = MakeDoc("a.DOCX"), notes = MakeDoc("notes.txt"), b = MakeDoc("b.dotx");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a->AbsolutePath())),
                QUrl::fromLocalFile(QString::fromStdString(notes->AbsolutePath())),
                QUrl::fromLocalFile(QString::fromStdString((home.Path() / "docs").string())),
                QUrl("https://example.com/c.doc"),
                QUrl::fromLocalFile(QString::fromStdString(b->AbsolutePath()))});
  // Copied, never moved: the file manager must leave the documents where they are.
  EXPECT_EQ(DropOn(View(), &mime, QPoint(10, 10)), Qt::CopyAction);
  EXPECT_EQ(DocNames(), (Names{"a.DOCX", "b.dotx"}));

  // A drop holding only refused files leaves the list without a rebuild.
  QMimeData none;
  none.setUrls({QUrl::fromLocalFile(QString::fromStdString(notes->AbsolutePath()))});
  int before = Refills();
  DropOn(View(), &none, QPoint(10, 10));
  EXPECT_EQ(Refills(), before);
}

// ---------------------------------------------------------------------------
TEST_F(MainWindowTest, AddDocAsksForAWordDocumentInDocumentsAndAppendsIt) {
  SetDocs({"A.doc"});
  int before = Refills();
  // No answer is queued, so the open dialog comes back cancelled and nothing is rebuilt.
  Tool("tbAdd")->Action()->trigger();  // cancelled
  EXPECT_EQ(Refills(), before);
  EXPECT_EQ(DocNames(), (Names{"A.doc"}));

  // The first dialog opens in Documents below the private home, filtered to the four Word
  // extensions.
  auto record = seam.OfKind("OpenDialog").at(0);
  EXPECT_EQ(record.title, "Select a Word document");
  EXPECT_EQ(record.initialDirectory, (home.Path() / "Documents").string());
  EXPECT_EQ(record.filter, "Word Document (*.doc *.docx *.dot *.dotx)");

  auto b = MakeDoc("B.docx");
  // One answer for each dialog; adding the same file twice lists it twice.
  seam.Answer(b->AbsolutePath());
  seam.Answer(b->AbsolutePath());
  Tool("tbAdd")->Action()->trigger();
  Tool("tbAdd")->Action()->trigger();
  EXPECT_EQ(DocNames(), (Names{"A.doc", "B.docx", "B.docx"}));
  EXPECT_EQ(win->lblDocInfo()->Text(), "3 documents to be merged.");
}

// A name typed into the dialog is refused unless it is a Word document; the dialog
// says why and comes back in that folder.
TEST_F(MainWindowTest, TheOpenDialogTakesWordDocumentsOnly) {
  SetDocs({"A.doc"});
  auto notes = MakeDoc("notes.txt", "other");
  // A file named just "doc" has no extension, so it is refused although its name matches one of
  // the extensions.
  auto noExtension = MakeDoc("doc", "other");
  auto word = MakeDoc("B.DOTX", "other");
  // For each refused file the path answers the open dialog and "OK" closes the message box that
  // follows; the single trigger keeps reopening the dialog until a Word document is chosen.
  for (const auto& refused : {notes, noExtension}) {
    seam.Answer(refused->AbsolutePath());
    seam.Answer("OK");
  }
  seam.Answer(word->AbsolutePath());
  Tool("tbAdd")->Action()->trigger();
  EXPECT_EQ(DocNames(), (Names{"A.doc", "B.DOTX"}));

  auto messages = seam.OfKind("MsgBox");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, "\"notes.txt\" is not a Word Document (.doc, .docx, .dot, .dotx).");
  EXPECT_EQ(messages[1].message, "\"doc\" is not a Word Document (.doc, .docx, .dot, .dotx).");
  auto dialogs = seam.OfKind("OpenDialog");
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].initialDirectory, (home.Path() / "Documents").string());
  // After a refusal the dialog reopens in the refused file's folder, "other", not in Documents.
  EXPECT_EQ(dialogs[1].initialDirectory, (home.Path() / "other").string());
  EXPECT_EQ(dialogs[2].title, "Select a Word document");

  // Refused, then cancelled: nothing is added.
  seam.Clear();
  seam.Answer(notes->AbsolutePath());
  seam.Answer("OK");
  int before = Refills();
  Tool("tbAdd")->Action()->trigger();
  // The refused name reopens the dialog once more, and that second dialog has no answer left and
  // is cancelled.
  EXPECT_EQ(seam.OfKind("OpenDialog").size(), 2u);
  EXPECT_EQ(Refills(), before);
  EXPECT_EQ(DocNames(), (Names{"A.doc", "B.DOTX"}));
}

// Handlers end in their catch-alls: the report names the handler, the rest is skipped.
TEST_F(MainWindowTest, FailuresAreReportedUnderTheHandlersLabels) {
  // Without the Word Document file type AddDoc fails before any dialog is shown; the report is
  // found by its label, spelled as the handler writes it.
  FileTypes::Release();  // no Word Document type: the open dialog cannot be set up
  win->AddDoc();
  EXPECT_NE(ReportLog().find("frmMain.Methods.AdDoc"), std::string::npos);
  EXPECT_TRUE(seam.OfKind("OpenDialog").empty());

  Globals::aFolderItems.Append(MakeDoc("b.doc"));
  // A null reference among the documents makes the sort fail partway.
  Globals::aFolderItems.Append(nullptr);
  win->SortListbox(true);
  EXPECT_NE(ReportLog().find("frmMain.Methods.SortListbox"), std::string::npos);
  // The wait cursor set at the start of the sort stays on, since the failure skipped the rest.
  EXPECT_EQ(win->MouseCursor(), MouseCursor::Wait);  // left on, as the rest was skipped
}
