#pragma once
// Modal dialogs. All texts are shown as plain text.
#include <string>

#include "platform/framework/Core.h"
#include "platform/framework/FolderItem.h"

class Window;

// A one-text alert with an OK button.
void MsgBox(const std::string& text);

// Opens an address in the desktop's browser.
void ShowURL(const std::string& url);

class MessageDialogButton {
 public:
  std::string Caption;
  bool Visible = false;
  bool Default = false;
  bool Cancel = false;
};

class MessageDialog {
 public:
  MessageDialog();
  MessageDialogButton ActionButton;           // "OK", visible, default
  MessageDialogButton AlternateActionButton;  // hidden
  MessageDialogButton CancelButton;           // "Cancel", hidden
  int Icon = 0;                               // 0 note, 1 warning, 2 stop, 3 question
  std::string Title, Message, Explanation;
  // Shows the alert and returns the button pressed (Escape: the cancel button).
  MessageDialogButton* ShowModal();
};

class OpenDialog {
 public:
  Ref<FolderItem> InitialDirectory;
  std::string Title;
  std::string Filter;  // file type names, separated by ';'
  Ref<FolderItem> ShowModalWithin(Window* parent);
};

class SaveAsDialog {
 public:
  Ref<FolderItem> InitialDirectory;
  std::string PromptText, SuggestedFileName, Title;
  std::string Filter;
  Ref<FolderItem> ShowModalWithin(Window* parent);
};
