#pragma once
// Qt side of a framework window (framework-internal).
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

class Window;

// The content area: controls sit at fixed positions and follow their locks.
class ContentArea : public QWidget {
  Q_OBJECT
 public:
  ContentArea(Window* owner, int designWidth, int designHeight);
  QSize sizeHint() const override { return design_; }
  void SetDesignSize(QSize size) { design_ = size; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Window* owner_;
  QSize design_;
};

class WindowHost : public QMainWindow {
  Q_OBJECT
 public:
  explicit WindowHost(Window* owner);
  Window* Owner() const { return owner_; }
  ContentArea* Content() const { return content_; }
  // Resizes the window so that its content area is w x h.
  void SetContentSize(int w, int h);
  bool closedByFramework = false;
  // The frame the last fit onto the screen counted.
  QMargins fittedFrame;
  // A window manager frames a window once it is shown, at a time of its own, and says
  // nothing when the frame leaves the window where it was: for a while after a show,
  // a frame other than the one counted fits the window onto the screen again.
  void WatchFrame();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Window* owner_;
  ContentArea* content_;
  QTimer frameWatch_;
  int frameChecks_ = 0;
};

// The framework window shown by a Qt window, or nullptr.
Window* FrameworkWindowOf(QWidget* widget);
