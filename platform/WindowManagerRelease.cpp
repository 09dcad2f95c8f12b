/*
 * Waits for the window manager to finish with this program's hidden or closed windows by polling
 * the root windows. It reads each root's _NET_CLIENT_LIST and looks for a window this connection
 * created that is neither viewable nor iconic. If it finds one, it sleeps and asks again until the
 * deadline passes. It needs no events and no other state, so it can run on any thread that may
 * block.
 */
#include "platform/WindowManagerRelease.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/XcbConnection.h"

namespace {
constexpr uint32_t kIconicState = 3;

template <class T>
struct Reply {
  // Owns a reply that xcb allocated with malloc and frees it when the holder goes out of scope; a
  // null reply is freed harmlessly.
  T* p;
  ~Reply() { std::free(p); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  const Reply<xcb_intern_atom_reply_t> r{
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr)};
  return r.p ? r.p->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> managed(xcb_connection_t* c, xcb_atom_t list) {
  std::vector<xcb_window_t> out;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    const Reply<xcb_get_property_reply_t> r{
        xcb_get_property_reply(c, xcb_get_property(c, 0, it.data->root, list, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr)};
    if (!r.p || r.p->format != 32) continue;
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r.p));
    // The value length is in bytes, so dividing by 4 gives the window count: 12 bytes give 3
    // windows.
    out.insert(out.end(), w, w + xcb_get_property_value_length(r.p) / 4);
  }
  return out;
}

bool ours(xcb_connection_t* c, xcb_window_t w) {
  const xcb_setup_t* s = xcb_get_setup(c);
  // A connection creates ids only from its base with bits inside its mask; clearing the mask bits
  // and comparing with the base picks out windows this connection made.
  return (w & ~s->resource_id_mask) == s->resource_id_base;
}

// Managed, yet neither shown nor iconified: unmapped or destroyed by the
// program, and not handled by the window manager so far.
bool leftBehind(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmState) {
  const auto attributes = xcb_get_window_attributes(c, w);
  // Both requests are sent before either reply is awaited, so the check costs one round trip
  // rather than two.
  const auto state = xcb_get_property(c, 0, w, wmState, wmState, 0, 2);
  const Reply<xcb_get_window_attributes_reply_t> a{xcb_get_window_attributes_reply(c, attributes, nullptr)};
  const Reply<xcb_get_property_reply_t> s{xcb_get_property_reply(c, state, nullptr)};
  // No attributes reply means the window is already destroyed while the list still names it, so it
  // counts as not yet released.
  if (!a.p) return true;
  if (a.p->map_state == XCB_MAP_STATE_VIEWABLE) return false;
  // An unmapped window whose WM_STATE is iconic is merely minimised and still managed, so it does
  // not count as pending.
  const bool iconic = s.p && s.p->format == 32 && xcb_get_property_value_length(s.p) >= 4 &&
                      *static_cast<const uint32_t*>(xcb_get_property_value(s.p)) == kIconicState;
  return !iconic;
}
}  // namespace

bool waitForWindowManagerRelease(std::chrono::milliseconds most) {
  xcb_connection_t* c = xcbConnection();
  // With no X connection there is nothing to wait for.
  if (!c) return true;
  const QDeadlineTimer until(most);
  const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wmState = atom(c, "WM_STATE");
  if (list == XCB_ATOM_NONE || wmState == XCB_ATOM_NONE) return true;
  for (;;) {
    bool pending = false;
    for (xcb_window_t w : managed(c, list))
      if (ours(c, w) && leftBehind(c, w, wmState)) {
        pending = true;
        break;
      }
    if (!pending) return true;
    // The deadline is checked only after a scan, so even a zero wait scans once and returns true
    // when nothing is pending.
    if (until.hasExpired()) return false;
    // The window manager's change to its list comes as an event to the
    // screen thread's reader, not here: asked again shortly.
    QThread::msleep(10);
  }
}
