#include "platform/framework/Dialogs.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include "platform/framework/FileType.h"
#include "platform/framework/TestSeam.h"
#include "platform/framework/Window.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A file dialog answered by the test seam: the chosen file, or nil when cancelled.
Ref<FolderItem> AskSeamForFile(DialogRecord r) {
  DialogAnswer a = TestSeam::Ask(r);
  if (a.path.empty()) return nullptr;
  return New<FolderItem>(a.path);
}
}  // namespace

void MsgBox(const std::string& text) {
  if (TestSeam::Active()) {
    DialogRecord r;
    r.kind = "MsgBox";
    r.message = text;
    r.buttons = {"OK"};
    r.defaultButton = "OK";
    TestSeam::Ask(r);
    return;
  }
  QMessageBox box;
  box.setTextFormat(Qt::PlainText);
  box.setText(Q(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void ShowURL(const std::string& url) { TestSeam::OpenWithDesktop(url, /*isURL=*/true); }

MessageDialog::MessageDialog() {
  ActionButton.Caption = "OK";
  ActionButton.Visible = true;
  ActionButton.Default = true;
  CancelButton.Caption = "Cancel";
}

MessageDialogButton* MessageDialog::ShowModal() {
  MessageDialogButton* order[] = {&ActionButton, &AlternateActionButton, &CancelButton};
  if (TestSeam::Active()) {
    DialogRecord r;
    r.kind = "MessageDialog";
    r.title = Title;
    r.message = Message;
    r.explanation = Explanation;
    r.icon = Icon;
    for (auto* b : order) {
      if (!b->Visible) continue;
      r.buttons.push_back(b->Caption);
      if (b->Default) r.defaultButton = b->Caption;
      if (b->Cancel || b == &CancelButton) r.cancelButton = b->Caption;
    }
    DialogAnswer a = TestSeam::Ask(r);
    for (auto* b : order)
      if (b->Visible && !a.button.empty() && b->Caption == a.button) return b;
    // Escape: the cancel button where there is one, else the only button.
    if (CancelButton.Visible) return &CancelButton;
    return &ActionButton;
  }

  QMessageBox box;
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(Q(Title));
  box.setText(Q(Message));
  box.setInformativeText(Q(Explanation));
  switch (Icon) {
    case 1: box.setIcon(QMessageBox::Warning); break;
    case 2: box.setIcon(QMessageBox::Critical); break;
    case 3: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::Information);
  }
  std::vector<std::pair<QAbstractButton*, MessageDialogButton*>> map;
  QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::DestructiveRole, QMessageBox::RejectRole};
  for (int i = 0; i < 3; ++i) {
    auto* b = order[i];
    if (!b->Visible) continue;
    QPushButton* qb = box.addButton(Q(b->Caption), roles[i]);
    map.emplace_back(qb, b);
    if (b->Default) box.setDefaultButton(qb);
    if (b->Cancel || i == 2) box.setEscapeButton(qb);
  }
  box.exec();
  for (auto& [qb, b] : map)
    if (box.clickedButton() == qb) return b;
  return CancelButton.Visible ? &CancelButton : &ActionButton;
}

Ref<FolderItem> OpenDialog::ShowModalWithin(Window* parent) {
  std::string dir = InitialDirectory ? InitialDirectory->AbsolutePath() : std::string();
  if (TestSeam::Active()) {
    DialogRecord r;
    r.kind = "OpenDialog";
    r.title = Title;
    r.initialDirectory = dir;
    r.filter = DialogFilterFor(Filter);
    return AskSeamForFile(r);
  }
  QString file = QFileDialog::getOpenFileName(parent ? parent->Host() : nullptr, Q(Title), Q(dir),
                                              Q(DialogFilterFor(Filter)));
  if (file.isEmpty()) return nullptr;
  return New<FolderItem>(file.toStdString());
}

Ref<FolderItem> SaveAsDialog::ShowModalWithin(Window* parent) {
  std::string dir = InitialDirectory ? InitialDirectory->AbsolutePath() : std::string();
  if (TestSeam::Active()) {
    DialogRecord r;
    r.kind = "SaveAsDialog";
    r.title = Title;
    r.prompt = PromptText;
    r.suggestedFileName = SuggestedFileName;
    r.initialDirectory = dir;
    r.filter = DialogFilterFor(Filter);
    return AskSeamForFile(r);
  }
  QFileDialog dialog(parent ? parent->Host() : nullptr, Q(Title), Q(dir), Q(DialogFilterFor(Filter)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!PromptText.empty()) dialog.setLabelText(QFileDialog::FileName, Q(PromptText));
  dialog.selectFile(Q(SuggestedFileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;
  return New<FolderItem>(dialog.selectedFiles().first().toStdString());
}
