#include "platform/TypeAhead.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Marks, in a padding byte, the keys given back by the keeper itself.
constexpr uint8_t kGivenBack = 0x5a;
constexpr xcb_timestamp_t kRepeatWindowMs = 10;
// The keeper counts its own ticks, not the clock: a program held up by the
// machine loses no time it could have used to read what waits for it.
constexpr int kTickMs = 10;
// A key press given on that Qt never delivered was dropped: forgotten after
// this many ticks (each tick is a turn of the event loop, which hands Qt's
// queued keys on).
constexpr int kPendingTicks = 50;
// A window the window system does not hand the keyboard to is asked for it
// after these ticks; after the more, the keys held go on as they came and
// the keyboard taken while a box closed is given up.
constexpr int kAskTicks = 100;
constexpr int kGiveUpTicks = 400;

bool isKey(const xcb_generic_event_t* e) {
  const uint8_t kind = e->response_type & 0x7f;
  return kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE;
}

// Whether server time a comes after b (the clock wraps after 49 days).
bool after(xcb_timestamp_t a, xcb_timestamp_t b) { return int32_t(a - b) > 0; }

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

xcb_connection_t* connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The X server's own clock, read in its order of events: a property changed
// on a window of ours comes back as a notice stamped with the server time,
// behind every event the server had for the program when it made the change
// (the keys typed until then, the keys sent back before it).
class ServerClock {
 public:
  using Answer = std::function<void(xcb_timestamp_t)>;

  bool ask(Answer answer) {
    xcb_connection_t* c = connection();
    if (!c || !ready(c)) return false;
    const uint32_t n = ++m_asked;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_atom, XCB_ATOM_CARDINAL, 32, 1, &n);
    xcb_flush(c);
    m_answers.append(std::move(answer));
    return true;
  }

  // True for the notice of a question, which it answers.
  bool answers(const xcb_generic_event_t* e) {
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || !m_window) return false;
    auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->window != m_window || p->atom != m_atom) return false;
    if (!m_answers.isEmpty()) m_answers.takeFirst()(p->time);
    return true;
  }

 private:
  bool ready(xcb_connection_t* c) {
    if (m_window) return true;
    static const char kName[] = "_FRUMENTO_TYPEAHEAD";
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(kName)), kName), nullptr);
    if (!a) return false;
    m_atom = a->atom;
    free(a);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    m_window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return true;
  }

  xcb_window_t m_window = 0;
  xcb_atom_t m_atom = 0;
  uint32_t m_asked = 0;
  QList<Answer> m_answers;
};

class Keeper : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit Keeper(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("TypeAheadKeeper"));
    m_poll.setInterval(kTickMs);
    connect(&m_poll, &QTimer::timeout, this, &Keeper::tick);
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &Keeper::askRested);
  }

  // Called for every event of the window system, before Qt sees it. Qt
  // queues a key for the window it believes has the keyboard and delivers
  // it later: one key press at a time goes on, the next once Qt has
  // delivered it, so that a key that closes a box is not followed by keys
  // already queued for that box.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* e = static_cast<xcb_generic_event_t*>(message);
    if (m_clock.answers(e)) return true;
    if (!isKey(e)) return false;
    auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
    const bool press = (k->response_type & 0x7f) == XCB_KEY_PRESS;
    const bool ours = (e->response_type & 0x80) && k->pad0 == kGivenBack;
    if (ours) {
      if (m_inFlight > 0) --m_inFlight;
    } else {
      if (press) typed(k->time);
      // Behind the keys typed before it.
      if (!m_held.isEmpty() || inFlight()) return hold(*k, false);
    }
    if (m_pending || changing()) return hold(*k, ours);
    if (press) {
      m_pending = true;
      m_pendingTicks = 0;
      m_pendingStamp = k->time;
      if (!m_poll.isActive()) m_poll.start();
    }
    return pass(k);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t == QEvent::Hide) closing(watched);
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
    if (m_resending || !watched->isWidgetType() || !e->spontaneous()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const xcb_timestamp_t stamp = m_pendingStamp;
    if (m_pending && t != QEvent::KeyRelease) {
      // Qt delivers the key given on: the next may follow once it is done.
      m_pending = false;
      // The key may close the box: until another window has the keyboard
      // the window system would send the next keys nowhere.
      if (QApplication::activeModalWidget()) grab();
      if (!m_held.isEmpty() || m_grabbed) QTimer::singleShot(0, this, &Keeper::giveBackWhenReady);
    }
    if (!m_keeping) return false;
    if (!goesHome(t, stamp, k->nativeScanCode())) return false;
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

  // The typing under way, if any, is judged on the server's clock: the time
  // of the call against the times of the keys typed, whenever the program
  // gets to read them.
  void unbidden() {
    if (!m_typedOnce) return;
    QWidget* home = QApplication::focusWidget();
    const quint64 call = ++m_calls;
    const bool asked = m_clock.ask([this, call](xcb_timestamp_t now) {
      if (call != m_calls) return;
      m_callKnown = true;
      if (!m_keeping || !m_open) return;
      if (now - m_lastTyped >= xcb_timestamp_t(TypeAhead::kPauseMs))
        close();
      else
        m_rest.start(int(TypeAhead::kPauseMs - (now - m_lastTyped)));
    });
    if (!asked) return;
    m_home = home;
    m_homeKeys.clear();
    m_keeping = true;
    m_open = true;
    m_callKnown = false;
  }

  bool keeping() const { return m_keeping && m_open; }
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

  // A key typed on the keyboard (not one a program made up), in the order
  // the server stamped them.
  void typed(xcb_timestamp_t stamp) {
    m_typedAt.start();
    // Keys read before the call's time was known were typed before the
    // call; after it, a pause between two keys ends the typing under way.
    if (m_keeping && m_open && m_callKnown && stamp - m_lastTyped >= xcb_timestamp_t(TypeAhead::kPauseMs)) close();
    m_lastTyped = stamp;
    m_typedOnce = true;
    if (m_keeping && m_open && m_callKnown) m_rest.start(TypeAhead::kPauseMs);
  }

  // The keyboard may have rested: the server says, once every key typed
  // until now has been read.
  void askRested() {
    m_clock.ask([this](xcb_timestamp_t now) {
      if (!m_keeping || !m_open) return;
      const xcb_timestamp_t rested = now - m_lastTyped;
      if (rested >= xcb_timestamp_t(TypeAhead::kPauseMs))
        close();
      else
        m_rest.start(std::max(kTickMs, int(TypeAhead::kPauseMs - rested)));
    });
  }

  // The typing under way ended with the last key read: the keys typed up to
  // it still go to the control that had them, whenever they come through.
  void close() {
    m_open = false;
    m_until = m_lastTyped;
    m_rest.stop();
  }

  // Whether a key delivered now belongs to the typing under way. A release
  // goes where its press went.
  bool goesHome(QEvent::Type t, xcb_timestamp_t stamp, quint32 code) {
    if (t == QEvent::KeyRelease) return m_homeKeys.remove(code);
    if (m_open || !after(stamp, m_until)) {
      if (t == QEvent::KeyPress) m_homeKeys.insert(code);
      return true;
    }
    // The first key after the typing under way: the keeping is over.
    if (t == QEvent::KeyPress && m_homeKeys.isEmpty()) m_keeping = false;
    return false;
  }

  // A window is opening or closing: the window system's keyboard and the
  // window that should have it differ.
  bool changing() const {
    if (m_closing) return true;
    QWindow* focus = QGuiApplication::focusWindow();
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal && modal->isVisible() && !reachable(focus, modal)) return true;
    if (!focus) return anyWindowShown();
    return !focus->isVisible();
  }

  // A modal box closing may be followed, in the same handling of a key, by
  // the closing of the box that opened it: until the program is back in an
  // event loop, no box that is still up is sure to stay.
  void closing(QObject* watched) {
    if (!watched->isWidgetType()) return;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !w->isModal()) return;
    if (!m_hooked) {
      if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        connect(d, &QAbstractEventDispatcher::awake, this, [this] { m_closing = false; });
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { m_closing = false; });
        m_hooked = true;
      }
    }
    m_closing = m_hooked;
  }

  bool hold(const xcb_key_press_event_t& k, bool givenBack) {
    // A key given back that must wait again goes before the keys typed
    // after it.
    if (m_held.isEmpty()) {
      m_heldTicks = 0;
      m_asked = false;
    }
    if (givenBack)
      m_held.insert(m_backAgain++, k);
    else
      m_held.append(k);
    if (!m_poll.isActive()) m_poll.start();
    if (!m_watching) {
      connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Keeper::giveBackWhenReady);
      m_watching = true;
    }
    return true;
  }

  // Keys given back that have not come back yet; the window system drops
  // those sent to a window closed meanwhile, which the server's notice
  // behind them tells.
  bool inFlight() const { return m_inFlight > 0; }

  void tick() {
    if (m_pending && ++m_pendingTicks >= kPendingTicks) m_pending = false;
    ++m_heldTicks;
    if (m_grabbed) ++m_grabTicks;
    giveBackWhenReady();
  }

  void giveBackWhenReady() {
    if (m_held.isEmpty()) {
      if (m_grabbed && !m_pending && !inFlight()) releaseGrabWhenSettled();
      if (!m_grabbed && !m_pending) m_poll.stop();
      return;
    }
    if (m_pending || inFlight()) return;
    if (changing() && m_heldTicks < kGiveUpTicks) {
      // The modal box, or the window that stays when a box closed and no
      // window took the keyboard; any other window is still to take it.
      QWindow* ask = QGuiApplication::focusWindow() && !exposedModal() ? nullptr : rightfulWindow();
      if (!m_asked && ask && m_heldTicks >= kAskTicks) {
        m_asked = true;
        ask->requestActivate();
      }
      return;
    }
    giveBack();
  }

  // The grab ends once the window system has handed the keyboard to the
  // window the program has it in, or to another program: until then a key
  // typed would go nowhere (the window manager is still to choose the window
  // after a box closed), and the window is asked for it. It ends anyway
  // after a while, so that keys typed into another program go there.
  void releaseGrabWhenSettled() {
    const ServerFocus focus = serverFocus();
    if (focus == ServerFocus::Elsewhere || (focus == ServerFocus::Ours && !changing())) {
      ungrab();
      return;
    }
    if (m_grabTicks >= kGiveUpTicks) {
      ungrab();
      return;
    }
    if (m_grabAsked || m_grabTicks < kAskTicks) return;
    if (QWindow* ask = rightfulWindow()) {
      m_grabAsked = true;
      ask->requestActivate();
    }
  }

  static QWindow* exposedModal() {
    QWindow* modal = QGuiApplication::modalWindow();
    return modal && modal->isExposed() ? modal : nullptr;
  }

  // The window that should have the keyboard: the modal box on the screen,
  // else the one the program has it in, else one that stays.
  static QWindow* rightfulWindow() {
    if (QWindow* modal = exposedModal()) return modal;
    QWindow* focused = QGuiApplication::focusWindow();
    return focused && focused->isVisible() ? focused : staying();
  }

  enum class ServerFocus { Ours, Nowhere, Elsewhere };

  // Where the X server has the keyboard focus now: on a window of the
  // program that is on the screen; on no window that takes keys (none, the
  // window under the pointer, the root, a window of the program already
  // hidden, or the window manager's own while it is still to choose one);
  // or on another program's.
  static ServerFocus serverFocus() {
    xcb_connection_t* c = connection();
    if (!c) return ServerFocus::Ours;
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!r) return ServerFocus::Ours;
    const xcb_window_t focus = r->focus;
    free(r);
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->handle() && xcb_window_t(w->winId()) == focus)
        return w->isVisible() ? ServerFocus::Ours : ServerFocus::Nowhere;
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT) return ServerFocus::Nowhere;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen && focus == screen->root) return ServerFocus::Nowhere;
    return focus == windowManagersOwn(c, screen) ? ServerFocus::Nowhere : ServerFocus::Elsewhere;
  }

  // The window a window manager names on the root as its own.
  static xcb_window_t windowManagersOwn(xcb_connection_t* c, const xcb_screen_t* screen) {
    static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
    static xcb_atom_t atom = XCB_NONE;
    if (!screen) return XCB_NONE;
    if (atom == XCB_NONE) {
      xcb_intern_atom_reply_t* a =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(kName)), kName), nullptr);
      if (a) atom = a->atom;
      free(a);
      if (atom == XCB_NONE) return XCB_NONE;
    }
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t own = XCB_NONE;
    if (p && xcb_get_property_value_length(p) >= int(sizeof(xcb_window_t)))
      own = *static_cast<const xcb_window_t*>(xcb_get_property_value(p));
    free(p);
    return own;
  }

  // A window of the program that stays while boxes open and close.
  static QWindow* staying() {
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible() && w->isExposed() && w->modality() == Qt::NonModal && w->type() != Qt::Popup &&
          w->type() != Qt::ToolTip)
        return w;
    return nullptr;
  }

  // The keyboard to a window of the program that stays, whichever window
  // of it has the focus.
  void grab() {
    xcb_connection_t* c = connection();
    if (!c) return;
    if (m_grabbed) {
      m_grabTicks = 0;
      m_grabAsked = false;
      return;
    }
    QWindow* stays = staying();
    if (!stays) return;
    xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(c, 1, xcb_window_t(stays->winId()), XCB_CURRENT_TIME,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(c, cookie, nullptr);
    m_grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    free(r);
    if (m_grabbed) {
      m_grabTicks = 0;
      m_grabAsked = false;
      if (!m_poll.isActive()) m_poll.start();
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
  // typed, to the window that has the keyboard now, or to the modal box
  // that blocks it, or to the window that stays when none has it: up to the
  // first key press, the rest once Qt has delivered it.
  void giveBack() {
    xcb_connection_t* c = connection();
    if (!c) {
      m_held.clear();
      return;
    }
    QWindow* to = QGuiApplication::focusWindow();
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal && modal->isVisible() && !reachable(to, modal)) to = modal;
    // Keys sent to a window already gone would be lost.
    if (!to || !to->isVisible()) to = staying();
    qsizetype n = 0;
    while (n < m_held.size() && (m_held[n].response_type & 0x7f) != XCB_KEY_PRESS) ++n;
    n = std::min(n + 1, m_held.size());
    for (xcb_key_press_event_t k : m_held.mid(0, n)) {
      if (to) {
        k.event = xcb_window_t(to->winId());
        k.child = XCB_NONE;
      }
      k.pad0 = kGivenBack;
      xcb_send_event(c, 0, k.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&k));
      ++m_inFlight;
    }
    m_held.remove(0, n);
    m_backAgain = 0;
    m_heldTicks = 0;
    m_asked = false;
    // Those not back when the server's notice comes were dropped.
    const quint64 round = ++m_rounds;
    if (!m_clock.ask([this, round](xcb_timestamp_t) {
          if (round != m_rounds) return;
          m_inFlight = 0;
          giveBackWhenReady();
        }))
      m_inFlight = 0;
  }

  ServerClock m_clock;
  QList<xcb_key_press_event_t> m_held;
  qsizetype m_backAgain = 0;
  int m_inFlight = 0;
  quint64 m_rounds = 0;
  bool m_pending = false;
  int m_pendingTicks = 0;
  xcb_timestamp_t m_pendingStamp = 0;
  QTimer m_poll;
  int m_heldTicks = 0;
  bool m_asked = false;
  bool m_watching = false;
  bool m_grabbed = false;
  bool m_closing = false;
  bool m_hooked = false;
  int m_grabTicks = 0;
  bool m_grabAsked = false;

  // The typing under way.
  QElapsedTimer m_typedAt;
  xcb_timestamp_t m_lastTyped = 0;
  bool m_typedOnce = false;
  // Keys typed before the call go to the control that had the keyboard;
  // open: until the keyboard rests, else up to the key typed at m_until.
  bool m_keeping = false;
  bool m_open = false;
  bool m_callKnown = false;
  quint64 m_calls = 0;
  xcb_timestamp_t m_until = 0;
  QSet<quint32> m_homeKeys;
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
