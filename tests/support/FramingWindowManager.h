#pragma once
// A window manager of the plainest kind for an X display in tests: each window it is
// asked to map gets a frame (a title bar and a border) and is told so, through
// _NET_FRAME_EXTENTS, only once it is framed, as real window managers do; it stands
// where it asked to (ICCCM window gravity), and moves and resizes as it asks.
#include <xcb/xcb.h>

#include <QRect>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class FramingWindowManager {
 public:
  struct Frame {
    int left, top, right, bottom;
  };
  FramingWindowManager(const std::string& display, Frame frame);
  ~FramingWindowManager();
  // False when it could not take the display (another window manager, no display).
  bool Running() const { return running_; }
  // The frame around the window of that title, in screen coordinates, as the X server
  // has it; empty while there is none.
  QRect FrameOf(const std::string& title);

 private:
  struct Managed {
    xcb_window_t frame;
    bool staticGravity;
  };
  void Serve();
  void Manage(xcb_window_t window);
  void Configure(const xcb_configure_request_event_t& request);
  // Places the frame so that the window stands at (x, y) of the screen, or, for
  // north-west gravity, so that the frame does.
  void Place(xcb_window_t window, const Managed& m, int x, int y, int width, int height);
  xcb_atom_t Atom(const char* name);
  std::string Title(xcb_window_t window);

  Frame frame_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::atomic<bool> running_{false}, stop_{false};
  std::mutex mutex_;
  std::map<xcb_window_t, Managed> managed_;
  std::thread thread_;
};

}  // namespace testing_support
