/*
 * A minimal X window manager running on its own connection and thread. The constructor claims
 * substructure redirection on the root window, which one client at a time may hold, advertises a
 * check window and its supported atoms, and only then starts Serve. Serve hands map requests to
 * Manage, which reparents each window into a new frame window with the configured margins, and
 * configure requests to Configure, which, like Manage, sizes the frame around the window through
 * Place. managed_ maps each client window to its frame and is guarded by mutex_, shared by the
 * serving thread and callers of FrameOf.
 */
#include "tests/support/FramingWindowManager.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace testing_support {

namespace {
constexpr uint32_t kWinGravityFlag = 1u << 9;  // PWinGravity in WM_NORMAL_HINTS
// Index, in 32-bit words, of the win_gravity field in the size hints property.
constexpr uint32_t kWinGravityField = 17;
}  // namespace

FramingWindowManager::FramingWindowManager(const std::string& display, Frame frame) : frame_(frame) {
  connection_ = xcb_connect(display.c_str(), nullptr);
  // On a failed connection running_ stays false and no thread is started.
  if (xcb_connection_has_error(connection_)) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Selecting substructure redirection fails when another client already holds it, which is how a
  // running window manager shows up.
  xcb_generic_error_t* error =
      xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
  if (error) {
    std::free(error);
    return;
  }
  // What it supports, read by the programs as they start.
  xcb_window_t check = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, check, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  // The check property goes on both the root and the check window itself, each naming the check
  // window.
  for (xcb_window_t w : {root_, check})
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                        32, 1, &check);
  const xcb_atom_t supported[] = {Atom("_NET_SUPPORTED"), Atom("_NET_SUPPORTING_WM_CHECK"),
                                  Atom("_NET_FRAME_EXTENTS")};
  // Three atoms, the length of the array above.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 3,
                      supported);
  xcb_flush(connection_);
  running_ = true;
  // running_ is set before the thread starts, so Running() is already true when the constructor
  // returns.
  thread_ = std::thread([this] { Serve(); });
}

FramingWindowManager::~FramingWindowManager() {
  // Serve checks stop_ at least every 20 ms, so the join waits about that long plus any event in
  // progress.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (connection_) xcb_disconnect(connection_);
}

xcb_atom_t FramingWindowManager::Atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  // A failed lookup yields XCB_ATOM_NONE.
  xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

std::string FramingWindowManager::Title(xcb_window_t window) {
  auto* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr);
  std::string title;
  if (reply) title.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  std::free(reply);
  return title;
}

QRect FramingWindowManager::FrameOf(const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [window, m] : managed_) {
    if (Title(window) != title) continue;
    // The first window with a matching title wins; the frame's geometry is asked of the server,
    // not kept locally.
    auto* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, m.frame), nullptr);
    if (!g) return {};
    // Width and height include the frame's border on both sides.
    QRect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    return r;
  }
  return {};
}

void FramingWindowManager::Serve() {
  // Events are taken without blocking; when none are queued, poll sleeps up to 20 ms on the socket
  // so stop_ is checked again.
  pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
  while (!stop_ && !xcb_connection_has_error(connection_)) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    if (!event) {
      poll(&p, 1, 20);
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The top bit marks events sent by another client; masking it handles them like the server's
    // own.
    switch (event->response_type & 0x7f) {
      case XCB_MAP_REQUEST:
        Manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
        break;
      case XCB_CONFIGURE_REQUEST:
        Configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
        break;
      case XCB_UNMAP_NOTIFY: {
        auto it = managed_.find(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
        // When the client unmaps, its frame is hidden but kept, so a later map request shows both
        // again.
        if (it != managed_.end()) xcb_unmap_window(connection_, it->second.frame);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        auto it = managed_.find(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        if (it != managed_.end()) {
          // On destruction the frame goes as well and the window is forgotten.
          xcb_destroy_window(connection_, it->second.frame);
          managed_.erase(it);
        }
        break;
      }
      default:
        break;
    }
    xcb_flush(connection_);
    std::free(event);
  }
}

void FramingWindowManager::Manage(xcb_window_t window) {
  auto it = managed_.find(window);
  // A window already framed is only mapped again together with its frame.
  if (it != managed_.end()) {
    xcb_map_window(connection_, it->second.frame);
    xcb_map_window(connection_, window);
    return;
  }
  auto* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  if (!g) return;
  // staticGravity starts false and becomes true only when the hints flag a gravity and that
  // gravity is static.
  Managed m{xcb_generate_id(connection_), false};
  auto* hints = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
      nullptr);
  // The property must hold all 18 words (72 bytes) before index 17 is read.
  if (hints && xcb_get_property_value_length(hints) >= 18 * 4) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(hints));
    m.staticGravity = (v[0] & kWinGravityFlag) && v[kWinGravityField] == XCB_GRAVITY_STATIC;
  }
  std::free(hints);
  const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // The frame starts 1 by 1 at the origin until Place sizes it; it selects substructure events so
  // the client's own requests keep reaching this connection after reparenting.
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, m.frame, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  // The window sits inside the frame at the left and top margins.
  xcb_reparent_window(connection_, window, m.frame, static_cast<int16_t>(frame_.left),
                      static_cast<int16_t>(frame_.top));
  const uint32_t extents[] = {static_cast<uint32_t>(frame_.left), static_cast<uint32_t>(frame_.right),
                              static_cast<uint32_t>(frame_.top), static_cast<uint32_t>(frame_.bottom)};
  // The extents go on the client in left, right, top, bottom order, and only now that it is
  // framed.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32,
                      4, extents);
  managed_[window] = m;
  // The window's own geometry is passed on, so it ends up where it asked to be.
  Place(window, m, g->x, g->y, g->width, g->height);
  std::free(g);
  xcb_map_window(connection_, m.frame);
  xcb_map_window(connection_, window);
}

void FramingWindowManager::Configure(const xcb_configure_request_event_t& r) {
  auto it = managed_.find(r.window);
  if (it == managed_.end()) {
    // Not framed yet: as asked.
    std::vector<uint32_t> values;
    const std::pair<uint16_t, int32_t> fields[] = {{XCB_CONFIG_WINDOW_X, r.x},
                                                    {XCB_CONFIG_WINDOW_Y, r.y},
                                                    {XCB_CONFIG_WINDOW_WIDTH, r.width},
                                                    {XCB_CONFIG_WINDOW_HEIGHT, r.height},
                                                    {XCB_CONFIG_WINDOW_BORDER_WIDTH, r.border_width},
                                                    {XCB_CONFIG_WINDOW_SIBLING, static_cast<int32_t>(r.sibling)},
                                                    {XCB_CONFIG_WINDOW_STACK_MODE, r.stack_mode}};
    // Values must be packed in flag order with only the bits set in value_mask, which the fields
    // table follows from X through stack mode.
    for (auto [flag, value] : fields)
      if (r.value_mask & flag) values.push_back(static_cast<uint32_t>(value));
    xcb_configure_window(connection_, r.window, r.value_mask, values.data());
    return;
  }
  auto* frame = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, it->second.frame), nullptr);
  auto* window = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, r.window), nullptr);
  // If either geometry reply is missing, nothing is placed.
  if (frame && window) {
    // Where it stands now, in the terms it asks in.
    int x = frame->x + (it->second.staticGravity ? frame_.left : 0);
    int y = frame->y + (it->second.staticGravity ? frame_.top : 0);
    // Fields left out of the request keep their current value: for a static-gravity window with
    // left margin 4 whose frame stands at x 100, x defaults to 104, the window's own screen x.
    Place(r.window, it->second, (r.value_mask & XCB_CONFIG_WINDOW_X) ? r.x : x,
          (r.value_mask & XCB_CONFIG_WINDOW_Y) ? r.y : y,
          (r.value_mask & XCB_CONFIG_WINDOW_WIDTH) ? r.width : window->width,
          (r.value_mask & XCB_CONFIG_WINDOW_HEIGHT) ? r.height : window->height);
  }
  std::free(frame);
  std::free(window);
}

void FramingWindowManager::Place(xcb_window_t window, const Managed& m, int x, int y, int width, int height) {
  // Static gravity keeps the window's screen position and pushes the frame out by the margins;
  // otherwise the frame's corner goes to (x, y). With left 4, top 20 and a request at (100, 50),
  // static puts the frame at (96, 30), otherwise at (100, 50) with the window at (104, 70).
  const int frameX = m.staticGravity ? x - frame_.left : x, frameY = m.staticGravity ? y - frame_.top : y;
  // The frame is the window's size plus both margins in each direction.
  const uint32_t frameValues[] = {static_cast<uint32_t>(frameX), static_cast<uint32_t>(frameY),
                                  static_cast<uint32_t>(width + frame_.left + frame_.right),
                                  static_cast<uint32_t>(height + frame_.top + frame_.bottom)};
  xcb_configure_window(connection_, m.frame,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       frameValues);
  // The window stays at the margins inside the frame, and its border is set to zero.
  const uint32_t windowValues[] = {static_cast<uint32_t>(frame_.left), static_cast<uint32_t>(frame_.top),
                                   static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0};
  xcb_configure_window(connection_, window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                       windowValues);
  // The window learns where it stands on the screen, as ICCCM asks.
  xcb_configure_notify_event_t notify{};
  notify.response_type = XCB_CONFIGURE_NOTIFY;
  notify.event = window;
  notify.window = window;
  // The frame is a child of the root, so its position plus the margins is the window's screen
  // position.
  notify.x = static_cast<int16_t>(frameX + frame_.left);
  notify.y = static_cast<int16_t>(frameY + frame_.top);
  notify.width = static_cast<uint16_t>(width);
  notify.height = static_cast<uint16_t>(height);
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notify));
}

}  // namespace testing_support
