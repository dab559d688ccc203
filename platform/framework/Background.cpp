#include "platform/framework/Background.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <atomic>
#include <exception>
#include <thread>

namespace {

// Drops the user's input to every window of the program while it is installed.
class InputHold : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::InputMethod:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
        return true;
      case QEvent::Close:
        // The close box; the program's own closing (quitting) goes on.
        if (!e->spontaneous()) return false;
        e->ignore();
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void RunInBackground(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return work();
  InputHold hold;
  app->installEventFilter(&hold);
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  // Joined below before anything it uses goes away: the program does not end while
  // it runs (it may hold a child process that must end with it).
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);  // wakes the loop below
  });
  QEventLoop loop;
  while (!done) loop.processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
  app->removeEventFilter(&hold);
  if (failure) std::rethrow_exception(failure);
}
