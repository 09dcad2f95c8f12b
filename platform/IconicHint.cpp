/*
 * Reads a window's WM_HINTS property and, when its state hint asks for an iconic start, rewrites
 * the initial state to normal and writes the property back. Windows without a native handle,
 * without an X connection or without that hint are left untouched.
 */
#include "platform/IconicHint.h"

#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/XcbConnection.h"

namespace {
// WM_HINTS: flags, input, initial_state, then the icon and group fields.
constexpr uint32_t kStateHint = 1u << 1;
constexpr uint32_t kInitialState = 2;
constexpr uint32_t kNormalState = 1;
constexpr uint32_t kIconicState = 3;
constexpr uint32_t kHintWords = 9;
}  // namespace

void clearIconicStartHint(QWindow* window) {
  xcb_connection_t* c = xcbConnection();
  if (!c || !window || !window->handle()) return;
  const auto w = xcb_window_t(window->winId());
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintWords), nullptr);
  if (!r) return;
  uint32_t hints[kHintWords] = {};
  // Only 32-bit data is copied, at most nine words; any other format gives zero words and returns
  // just below.
  const uint32_t words = r->format == 32 ? std::min(uint32_t(xcb_get_property_value_length(r)) / 4, kHintWords) : 0;
  std::memcpy(hints, xcb_get_property_value(r), words * 4);
  std::free(r);
  // More than two words are needed so that hints[2], the initial state, was actually read.
  if (words <= kInitialState || !(hints[0] & kStateHint) || hints[kInitialState] != kIconicState) return;
  hints[kInitialState] = kNormalState;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, words, hints);
  xcb_flush(c);
}
