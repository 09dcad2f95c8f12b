#include "platform/TypeAhead.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

namespace {

// Marks, in a padding byte, the keys given back by the keeper itself.
constexpr uint8_t kGivenBack = 0x5a;
// A window the window system does not hand the keyboard to is asked for it
// after this time; the keys held go on as they came after the longer one.
constexpr int kAskMs = 1000;
constexpr int kGiveUpMs = 4000;
constexpr xcb_timestamp_t kRepeatWindowMs = 10;
constexpr int kPendingMs = 500;

bool isKey(const xcb_generic_event_t* e) {
  const uint8_t kind = e->response_type & 0x7f;
  return kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE;
}

// Whether a window can take keys while the modal window is up: the modal
// window itself and the windows it opened.
bool reachable(QWindow* w, QWindow* modal) {
  for (; w; w = w->transientParent())
    if (w == modal) return true;
  return false;
}

bool anyWindowShown() {
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->isVisible() && w->type() != Qt::ToolTip && w->type() != Qt::Popup) return true;
  return false;
}

class Keeper : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit Keeper(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("TypeAheadKeeper"));
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, &Keeper::giveBackWhenReady);
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &Keeper::rested);
  }

  // Called for every event of the window system, before Qt sees it. Qt
  // queues a key for the window it believes has the keyboard and delivers
  // it later: one key press at a time goes on, the next once Qt has
  // delivered it, so that a key that closes a box is not followed by keys
  // already queued for that box.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* e = static_cast<xcb_generic_event_t*>(message);
    if (!isKey(e)) return false;
    auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
    const bool press = (k->response_type & 0x7f) == XCB_KEY_PRESS;
    const bool ours = (e->response_type & 0x80) && k->pad0 == kGivenBack;
    if (ours) {
      if (m_inFlight > 0) --m_inFlight;
    } else {
      if (press) typed();
      // Behind the keys typed before it.
      if (!m_held.isEmpty() || inFlight()) return hold(*k, false);
    }
    if (pending() || changing()) return hold(*k, ours);
    if (press) {
      m_pending = true;
      m_pendingFor.start();
    }
    return pass(k);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
    if (m_resending || !watched->isWidgetType()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (m_pending && t != QEvent::KeyRelease && e->spontaneous()) {
      // Qt delivers the key given on: the next may follow once it is done.
      m_pending = false;
      // The key may close the box: until another window has the keyboard
      // the window system would send the next keys nowhere.
      if (QApplication::activeModalWidget()) grab();
      if (!m_held.isEmpty() || m_grabbed) QTimer::singleShot(0, this, &Keeper::giveBackWhenReady);
    }
    if (t == QEvent::KeyPress && e->spontaneous()) {
      // A pause before this key ended the typing that was under way.
      if (m_keeping && m_stamped && quint32(k->timestamp() - m_lastStamp) >= quint32(TypeAhead::kPauseMs))
        m_keeping = false;
      m_lastStamp = quint32(k->timestamp());
      m_stamped = true;
    }
    if (!m_keeping) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (m_home && (w == m_home || w->isAncestorOf(m_home))) return false;
    if (t == QEvent::ShortcutOverride) {
      // No shortcut of the window that came fires on such a key.
      e->accept();
      return true;
    }
    if (m_home && m_home->isVisible() && m_home->isEnabled()) {
      QKeyEvent copy(t, k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(), k->nativeModifiers(),
                     k->text(), k->isAutoRepeat(), ushort(k->count()), k->device());
      m_resending = true;
      QCoreApplication::sendEvent(m_home, &copy);
      m_resending = false;
    }
    return true;
  }

  void unbidden() {
    if (!m_typedAt.isValid() || m_typedAt.elapsed() >= TypeAhead::kPauseMs) return;
    m_home = QApplication::focusWidget();
    m_keeping = true;
    m_rest.start(int(TypeAhead::kPauseMs - m_typedAt.elapsed()));
  }

  bool keeping() const { return m_keeping; }
  bool typing() const { return m_typedAt.isValid() && m_typedAt.elapsed() < TypeAhead::kPauseMs; }

 private:
  // Qt reads a press of the same key that follows a release within 10 ms as
  // an auto-repeat and hands it on at once, past this filter, to the
  // window that had the release (a box already closing at 20 ms per key):
  // the release is dated before that window.
  static bool pass(xcb_key_press_event_t* k) {
    if ((k->response_type & 0x7f) == XCB_KEY_RELEASE) k->time -= kRepeatWindowMs + 1;
    return false;
  }

  // A key typed on the keyboard (not one a program made up).
  void typed() {
    m_typedAt.start();
    if (m_keeping) m_rest.start(TypeAhead::kPauseMs);
  }

  void rested() {
    // Keys still held were typed before the pause: they decide when they
    // come through.
    if (!m_held.isEmpty() || inFlight()) {
      m_rest.start(TypeAhead::kPauseMs);
      return;
    }
    m_keeping = false;
  }

  // A window is opening or closing: the window system's keyboard and the
  // window that should have it differ.
  static bool changing() {
    QWindow* focus = QGuiApplication::focusWindow();
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal && modal->isVisible() && !reachable(focus, modal)) return true;
    if (!focus) return anyWindowShown();
    return !focus->isVisible();
  }

  bool hold(const xcb_key_press_event_t& k, bool givenBack) {
    // A key given back that must wait again goes before the keys typed
    // after it.
    if (givenBack)
      m_held.insert(m_backAgain++, k);
    else
      m_held.append(k);
    if (!m_poll.isActive()) {
      m_heldFor.start();
      m_asked = false;
      m_poll.start();
    }
    if (!m_watching) {
      connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Keeper::giveBackWhenReady);
      m_watching = true;
    }
    return true;
  }

  // Keys given back that have not come back yet; the window system drops
  // those sent to a window closed meanwhile, so they are not waited for
  // long.
  bool inFlight() {
    if (m_inFlight > 0 && m_inFlightFor.elapsed() >= kPendingMs) m_inFlight = 0;
    return m_inFlight > 0;
  }

  // A key press given on that Qt has not delivered; one it dropped is
  // forgotten after a while.
  bool pending() {
    if (m_pending && m_pendingFor.elapsed() >= kPendingMs) m_pending = false;
    return m_pending;
  }

  void giveBackWhenReady() {
    if (m_held.isEmpty()) {
      if (m_grabbed && !pending() && !inFlight() && (!changing() || m_heldFor.elapsed() >= kGiveUpMs)) ungrab();
      if (!m_grabbed) m_poll.stop();
      return;
    }
    if (pending() || inFlight()) return;
    if (changing() && m_heldFor.elapsed() < kGiveUpMs) {
      QWindow* modal = QGuiApplication::modalWindow();
      if (!m_asked && modal && modal->isExposed() && m_heldFor.elapsed() >= kAskMs) {
        m_asked = true;
        modal->requestActivate();
      }
      return;
    }
    giveBack();
  }

  xcb_connection_t* connection() const {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
  }

  // The keyboard to a window of the program that stays, whichever window
  // of it has the focus.
  void grab() {
    xcb_connection_t* c = connection();
    if (!c || m_grabbed) return;
    QWindow* stays = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible() && w->isExposed() && w->modality() == Qt::NonModal && w->type() != Qt::Popup &&
          w->type() != Qt::ToolTip && !stays)
        stays = w;
    if (!stays) return;
    xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(c, 1, xcb_window_t(stays->winId()), XCB_CURRENT_TIME,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(c, cookie, nullptr);
    m_grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    free(r);
    if (m_grabbed) {
      m_heldFor.start();
      m_poll.start();
    }
  }

  void ungrab() {
    if (xcb_connection_t* c = connection()) {
      xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
      xcb_flush(c);
    }
    m_grabbed = false;
  }

  // Sends the held keys back through the window system, in the order
  // typed, to the window that has the keyboard now: up to the first key
  // press, the rest once Qt has delivered it.
  void giveBack() {
    xcb_connection_t* c = connection();
    if (!c) {
      m_held.clear();
      return;
    }
    QWindow* focus = QGuiApplication::focusWindow();
    qsizetype n = 0;
    while (n < m_held.size() && (m_held[n].response_type & 0x7f) != XCB_KEY_PRESS) ++n;
    n = std::min(n + 1, m_held.size());
    for (xcb_key_press_event_t k : m_held.mid(0, n)) {
      if (focus) {
        k.event = xcb_window_t(focus->winId());
        k.child = XCB_NONE;
      }
      k.pad0 = kGivenBack;
      xcb_send_event(c, 0, k.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&k));
      ++m_inFlight;
    }
    m_held.remove(0, n);
    m_inFlightFor.start();
    m_backAgain = 0;
    m_heldFor.start();
    m_asked = false;
    xcb_flush(c);
  }

  QList<xcb_key_press_event_t> m_held;
  qsizetype m_backAgain = 0;
  int m_inFlight = 0;
  QElapsedTimer m_inFlightFor;
  bool m_pending = false;
  QElapsedTimer m_pendingFor;
  QTimer m_poll;
  QElapsedTimer m_heldFor;
  bool m_asked = false;
  bool m_watching = false;
  bool m_grabbed = false;

  // The typing under way.
  QElapsedTimer m_typedAt;
  quint32 m_lastStamp = 0;
  bool m_stamped = false;
  bool m_keeping = false;
  QPointer<QWidget> m_home;
  QTimer m_rest;
  bool m_resending = false;
};

QPointer<Keeper> g_keeper;

void installKeeperOnce() {
  if (!qApp || g_keeper) return;
  g_keeper = new Keeper(qApp);
  qApp->installEventFilter(g_keeper);
  qApp->installNativeEventFilter(g_keeper);
}

}  // namespace

namespace TypeAhead {

void unbidden() {
  if (g_keeper) g_keeper->unbidden();
}

bool keepingTyping() { return g_keeper && g_keeper->keeping(); }

bool typing() { return g_keeper && g_keeper->typing(); }

}  // namespace TypeAhead

Q_COREAPP_STARTUP_FUNCTION(installKeeperOnce)
