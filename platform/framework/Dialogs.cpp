#include "platform/framework/Dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "platform/framework/FileType.h"
#include "platform/framework/TestSeam.h"
#include "platform/framework/Window.h"

namespace {
namespace fs = std::filesystem;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A file name may hold bytes that are not UTF-8; a dialog gives it back as text, with
// U+FFFD in their place. Each part of the path that is not on disk as given is
// matched with the one entry of its folder that reads the same, so that the file
// chosen is the file on disk.
fs::path FileOnDisk(const std::string& chosen) {
  fs::path given(chosen), found;
  std::error_code ec;
  for (const fs::path& part : given) {
    fs::path next = found / part;
    QString shown = QFile::decodeName(QByteArray::fromStdString(part.string()));
    if (!fs::exists(fs::symlink_status(next, ec)) && shown.contains(QChar::ReplacementCharacter)) {
      int matches = 0;
      for (const auto& entry : fs::directory_iterator(found.empty() ? fs::path(".") : found, ec)) {
        if (QFile::decodeName(QByteArray::fromStdString(entry.path().filename().string())) != shown) continue;
        if (++matches == 1) next = found / entry.path().filename();
      }
      if (matches > 1) next = found / part;  // no telling which one was meant
    }
    found = std::move(next);
  }
  return found;
}

// The chosen file, or nil when the dialog was cancelled.
Ref<FolderItem> Chosen(const std::string& path) {
  if (path.empty()) return nullptr;
  return New<FolderItem>(FileOnDisk(path));
}

std::string ChosenInDialog(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Why an open dialog does not take file; empty when it does. Only files of the
// filter's types are taken (any file when the filter names no known type).
std::string Refusal(const FolderItem& file, const std::string& filter) {
  std::string shown = QFile::decodeName(QByteArray::fromStdString(file.Name())).toStdString();
  if (!file.Exists() || file.Directory()) return "\"" + shown + "\" cannot be found.";
  std::vector<std::string> kinds;
  for (const auto& type : FileTypesNamed(filter)) {
    std::vector<std::string> extensions;
    for (const auto& ext : type->ExtensionList()) extensions.push_back("." + ext);
    kinds.push_back(type->Name + " (" + Join(extensions, ", ") + ")");
  }
  if (kinds.empty() || MatchesFileTypes(filter, file.Name())) return {};
  return "\"" + shown + "\" is not a " + Join(kinds, " or a ") + ".";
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
  // A file of another kind (a name typed in) is refused, and the dialog comes back
  // where the user was.
  for (;;) {
    Ref<FolderItem> file;
    if (TestSeam::Active()) {
      DialogRecord r;
      r.kind = "OpenDialog";
      r.title = Title;
      r.initialDirectory = dir;
      r.filter = DialogFilterFor(Filter);
      file = Chosen(TestSeam::Ask(r).path);
    } else {
      file = Chosen(ChosenInDialog(QFileDialog::getOpenFileName(
          parent ? parent->Host() : nullptr, Q(Title), QFile::decodeName(QByteArray::fromStdString(dir)),
          Q(DialogFilterFor(Filter)))));
    }
    if (!file) return nullptr;
    std::string refusal = Refusal(*file, Filter);
    if (refusal.empty()) return file;
    MsgBox(refusal);
    if (auto folder = file->Parent(); folder && folder->Directory()) dir = folder->AbsolutePath();
  }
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
    return Chosen(TestSeam::Ask(r).path);
  }
  QFileDialog dialog(parent ? parent->Host() : nullptr, Q(Title), QFile::decodeName(QByteArray::fromStdString(dir)),
                     Q(DialogFilterFor(Filter)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!PromptText.empty()) dialog.setLabelText(QFileDialog::FileName, Q(PromptText));
  dialog.selectFile(Q(SuggestedFileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;
  return Chosen(ChosenInDialog(dialog.selectedFiles().first()));
}
