#pragma once
// Windows built from property tables, and the simple controls placed in them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Core.h"
#include "platform/framework/Picture.h"

class QWidget;
class QMainWindow;
class MenuBar;
class Window;
class WindowHost;

enum class MouseCursor { StandardPointer, FingerPointer, Wait };

// ---------------------------------------------------------------------------
// A control: a named widget at a position in its window's content area. Its locks
// name the window edges it keeps its distance to when the window is resized.
class Control : public std::enable_shared_from_this<Control> {
 public:
  Control();
  virtual ~Control();

  std::string Name;
  Window* Owner() const { return owner_; }

  void SetBounds(int left, int top, int width, int height);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const;
  int Height() const;
  void SetLocks(bool left, bool top, bool right, bool bottom);

  bool Enabled() const;
  void Enabled(bool value);
  bool Visible() const;
  void Visible(bool value);
  void HelpTag(const std::string& text);
  void TabIndex(int index) { tabIndex_ = index; }
  int TabIndex() const { return tabIndex_; }
  // Font name ("System", "SmallSystem" or a family), size in points (0: default).
  void TextFont(const std::string& font, int size = 0, bool bold = false);
  // Repaints the control at once.
  void Refresh();

  QWidget* Widget() const { return widget_; }
  // False for controls that the window places itself (a toolbar).
  virtual bool InContentArea() const { return true; }
  // Called by the window when its content area is resized.
  void FollowLocks(int dWidth, int dHeight);
  // Called by the window once the control is added and the window is built.
  virtual void Event_Open() {}

 protected:
  // The widget that shows this control; the control owns it.
  void SetWidget(QWidget* widget);

 private:
  friend class Window;
  Window* owner_ = nullptr;
  QWidget* widget_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool lockLeft_ = true, lockTop_ = true, lockRight_ = false, lockBottom_ = false;
  int tabIndex_ = 0;
  bool visible_ = true;
};

class PushButton : public Control {
 public:
  PushButton();
  void Caption(const std::string& text);
  std::string Caption() const;
  void Default(bool value);
  bool Default() const;
  void Cancel(bool value) { cancel_ = value; }
  bool Cancel() const { return cancel_; }
  // Presses the button as a click would.
  void Push();
  std::function<void()> Action;

 private:
  bool cancel_ = false;
};

class Label : public Control {
 public:
  Label();
  void Text(const std::string& text);  // "&&" shows as one ampersand
  std::string Text() const;
  void TextAlign(int align);  // 0 left, 1 centre, 2 right
  void Multiline(bool value);
  void TextColor(Color c);
};

class TextArea : public Control {
 public:
  TextArea();
  void Text(const std::string& text);
  std::string Text() const;
  int SelStart() const;
  void SelStart(int pos);
  int SelLength() const;
  void SelLength(int length);
  std::string SelText() const;
  void SelText(const std::string& text);  // replaces the selection
  void ReadOnly(bool value);
  bool ReadOnly() const;
  void ScrollBarVertical(bool value);
  void AcceptTabs(bool value);
  std::function<void()> SelChange;

 private:
  bool acceptTabs_ = false;
};

class Canvas : public Control {
 public:
  Canvas();
  std::function<void(Graphics& g)> Paint;
};

class ProgressBar : public Control {
 public:
  ProgressBar();
  void Maximum(int value);
  int Maximum() const;
  void Value(int value);
  int Value() const;
};

class GroupBox : public Control {
 public:
  GroupBox();
  void Caption(const std::string& text);
  std::string Caption() const;
};

// ---------------------------------------------------------------------------
// A window. Subclasses describe themselves in Layout (window properties),
// CreateControls and AddMenuHandlers; Window::Create builds one, raises its Open
// event and shows it when its Visible property says so.
class Window : public std::enable_shared_from_this<Window> {
 public:
  Window();
  virtual ~Window();

  template <class T, class... Args>
  static Ref<T> Create(Args&&... args) {
    auto w = std::make_shared<T>(std::forward<Args>(args)...);
    w->Build();
    return Ref<T>(w);
  }
  // The first open window of class T, or nil.
  template <class T>
  static Ref<T> FindOpen() {
    for (auto& w : OpenWindows())
      if (auto t = std::dynamic_pointer_cast<T>(w.shared())) return Ref<T>(t);
    return nullptr;
  }
  // The open window of class T, or a new one (a window shared like a single instance).
  template <class T>
  static Ref<T> OpenOrCreate() {
    if (auto open = FindOpen<T>()) return open;
    return Create<T>();
  }
  static std::vector<Ref<Window>> OpenWindows();
  // Lets go of windows that have closed (done by the event loop after each close).
  static void ReleaseClosedWindows();
  // Lets go of every window (when the event loop has ended, and in tests).
  static void ReleaseAllWindows();
  // The window that has the keyboard focus, or nil.
  static Ref<Window> FrontWindow();
  // Brings the program to the front: its shown windows come forward (none stays
  // minimized) in the order they were raised, and the last of them gets the focus.
  static void BringAllToFront();

  // Properties, as the window's Layout sets them.
  void Title(const std::string& title);
  std::string Title() const;
  void Width(int w);
  int Width() const;
  void Height(int h);
  int Height() const;
  void Left(int x);
  int Left() const;
  void Top(int y);
  int Top() const;
  void MinWidth(int w);
  void MinHeight(int h);
  void MaxWidth(int w);
  void MaxHeight(int h);
  void Frame(int frame);          // 0 document, 1 movable modal, 3 floating
  void Placement(int placement);  // 0 default, 2 centred on the main screen
  void Visible(bool visible);
  bool Visible() const;
  void Resizeable(bool value);
  void LiveResize(bool) {}
  void CloseButton(bool value);
  void MinimizeButton(bool value);
  void MaximizeButton(bool value);
  // A window that sets no menu bar of its own reaches the application's: as a menu
  // bar when MenuBarVisible is set, otherwise through its shortcuts alone.
  void MenuBarVisible(bool value);
  void MenuBar(const Ref<::MenuBar>& bar);
  Ref<::MenuBar> MenuBar() const { return menuBar_; }

  void Show();
  // Shows the window modally; returns when it has closed.
  void ShowModal();
  void Hide();
  void Close();
  bool IsOpen() const { return open_; }
  void MouseCursor(::MouseCursor cursor);
  ::MouseCursor MouseCursor() const { return cursor_; }

  void AddControl(const std::shared_ptr<Control>& control);
  // Makes a control of class T, names it and adds it to the window.
  template <class T>
  std::shared_ptr<T> AddNewControl(const std::string& name) {
    auto control = std::make_shared<T>();
    control->Name = name;
    AddControl(control);
    return control;
  }
  Ref<Control> FindControl(const std::string& name) const;
  template <class T>
  Ref<T> ControlNamed(const std::string& name) const {
    return Cast<T>(FindControl(name));
  }
  const std::vector<std::shared_ptr<Control>>& Controls() const { return controls_; }

  // Menu handlers registered by menu-item name; the result says whether the
  // command was handled. found is set when this window has a handler.
  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  bool HandleMenu(const std::string& itemName, bool* found);

  QMainWindow* Host() const;
  // The window's content area (where controls are placed).
  QWidget* Content() const;

 protected:
  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void AddMenuHandlers() {}
  virtual void Event_Open() {}
  virtual void Event_Close() {}

 private:
  friend class WindowHost;
  void Build();
  void ApplyPlacement();
  void KeepOnScreen();
  void ClosedByUser();  // the close box or Close()
  void NoteRaised();    // shown or activated: now the front window
  void ShowMenuBar(const Ref<::MenuBar>& bar, bool asMenuBar);

  std::unique_ptr<WindowHost> host_;
  std::vector<std::shared_ptr<Control>> controls_;
  std::map<std::string, std::function<bool()>> menuHandlers_;
  Ref<::MenuBar> menuBar_;
  int width_ = 300, height_ = 300;
  int placement_ = 0;
  int frame_ = 0;
  bool visible_ = true;
  bool menuBarVisible_ = false;
  bool open_ = false;
  bool placed_ = false;
  bool building_ = false;
  long long raisedAt_ = 0;
  bool closing_ = false;
  ::MouseCursor cursor_ = ::MouseCursor::StandardPointer;
};
