#include "platform/KeyRepeat.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <array>
#include <utility>

namespace {

class RepeatWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  using QObject::QObject;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // The server's own keys: keys given back by the keeper come as sent
    // events, marked so.
    if (e->response_type != XCB_KEY_PRESS && e->response_type != XCB_KEY_RELEASE) return false;
    const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
    Key& key = m_keys[k->detail];
    if (e->response_type == XCB_KEY_RELEASE) {
      key.released = true;
      key.releasedAt = k->time;
      return false;
    }
    // A key pressed, released and pressed again within one millisecond is
    // a program typing, not the keyboard repeating.
    if (key.released && key.releasedAt == k->time && key.pressedAt != k->time) {
      m_repeats[m_next] = {k->detail, k->time};
      m_next = (m_next + 1) % m_repeats.size();
    }
    key.released = false;
    key.pressedAt = k->time;
    return false;
  }

  bool repeated(quint32 code, quint64 time) const {
    for (const auto& [c, t] : m_repeats)
      if (c == code && t == time && t != 0) return true;
    return false;
  }

 private:
  struct Key {
    bool released = false;
    xcb_timestamp_t releasedAt = 0;
    xcb_timestamp_t pressedAt = 0;
  };
  std::array<Key, 256> m_keys{};
  // The latest repeats, some 40 s of a key held: a press is asked about
  // once Qt delivers it, which the keeper may hold back for a few seconds.
  std::array<std::pair<quint32, xcb_timestamp_t>, 1024> m_repeats{};
  size_t m_next = 0;
};

QPointer<RepeatWatch> g_watch;

}  // namespace

namespace KeyRepeat {

void install() {
  if (!qApp || g_watch) return;
  g_watch = new RepeatWatch(qApp);
  qApp->installNativeEventFilter(g_watch);
}

bool isRepeat(const QKeyEvent& e) {
  return e.isAutoRepeat() || (g_watch && g_watch->repeated(e.nativeScanCode(), e.timestamp()));
}

}  // namespace KeyRepeat
