#include "platform/TypeAhead.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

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
// after these ticks; after the more, the keys held go on as they came.
constexpr int kAskTicks = 100;
constexpr int kGiveUpTicks = 400;

// Whether server time a comes before b.
bool before(xcb_timestamp_t a, xcb_timestamp_t b) { return int32_t(a - b) < 0; }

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

// The keyboard taken for the program while a box closes, given back from a
// thread of its own when the screen thread stops turning or the grab has
// lasted its longest: a handler that blocks must not keep every other
// program and the window manager from their keys. X connections may be used
// from any thread; a grab is released only by the connection that made it.
class GrabWatch {
 public:
  ~GrabWatch() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  // Takes the keyboard to the window, or keeps it taken from now on.
  bool grab(xcb_connection_t* c, xcb_window_t window) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_held) {
      m_age = 0;
      return true;
    }
    xcb_grab_keyboard_cookie_t cookie =
        xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(c, cookie, nullptr);
    m_held = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    free(r);
    if (!m_held) return false;
    m_connection = c;
    m_age = 0;
    m_still = 0;
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    m_wake.notify_all();
    return true;
  }

  void ungrab() {
    std::lock_guard<std::mutex> lock(m_mutex);
    release();
  }

  // False once the watch gave the keyboard up by itself.
  bool held() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
  }

  // The screen thread turns.
  void beat() { m_beats.fetch_add(1, std::memory_order_relaxed); }

 private:
  static constexpr int kTurnMs = 25;

  void release() {
    if (!m_held) return;
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    m_held = false;
  }

  // Counts its own turns, not the clock: a program stopped as a whole
  // (suspended, or the machine asleep) loses none of them.
  void run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    unsigned seen = m_beats.load();
    while (!m_quit) {
      if (!m_held) {
        m_wake.wait(lock, [this] { return m_quit || m_held; });
        seen = m_beats.load();
        continue;
      }
      const auto turn = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTurnMs);
      m_wake.wait_until(lock, turn, [this] { return m_quit || !m_held; });
      if (m_quit || !m_held || std::chrono::steady_clock::now() < turn) continue;
      const unsigned beats = m_beats.load();
      m_still = beats == seen ? m_still + 1 : 0;
      seen = beats;
      ++m_age;
      if (m_still * kTurnMs >= TypeAhead::kGrabStallMs || m_age * kTurnMs >= TypeAhead::kGrabMostMs) release();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::thread m_thread;
  std::atomic<unsigned> m_beats{0};
  xcb_connection_t* m_connection = nullptr;
  bool m_held = false;
  bool m_quit = false;
  int m_age = 0;
  int m_still = 0;
};

// A window or box that came by itself, and the server time until which it
// answers no key (known once the server has said when it was on the screen).
struct Came {
  QPointer<QWidget> widget;
  bool known = false;
  xcb_timestamp_t quietEnd = 0;
};

class Keeper : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit Keeper(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("TypeAheadKeeper"));
    m_poll.setInterval(kTickMs);
    connect(&m_poll, &QTimer::timeout, this, &Keeper::tick);
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &Keeper::askSettled);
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
    if (t == QEvent::Show) showing(watched);
    if (t == QEvent::Expose) exposed(watched);
    if (t == QEvent::MouseButtonPress && e->spontaneous() && m_coming > 0) m_answered = true;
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
    if (!m_keeping && m_came.isEmpty()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!goesHome(t, stamp, k->nativeScanCode(), w)) return false;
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

  void unbiddenBegins() {
    if (m_coming++ == 0) m_answered = false;
  }
  void unbiddenEnds() { --m_coming; }

  // Nothing outside the program answers sooner for the keyboard being held
  // from the desktop: it goes back as the wait begins, and no key read
  // meanwhile takes it again.
  void waitingBegins() {
    if (m_waiting++ == 0 && m_grabbed) letGoForTheWait();
  }
  void waitingEnds() {
    if (--m_waiting == 0 && !m_held.isEmpty()) QTimer::singleShot(0, this, &Keeper::giveBackWhenReady);
  }

  bool keeping() const { return !m_came.isEmpty() || (m_keeping && !m_rested); }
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
    m_lastTyped = stamp;
    m_typedOnce = true;
    if (m_keeping || !m_came.isEmpty()) {
      m_rested = false;
      if (!m_rest.isActive()) m_rest.start(TypeAhead::kPauseMs);
    }
  }

  // The window or box coming, when nothing the operator did opened it: an
  // order window inside the frame, or a window of its own.
  void showing(QObject* watched) {
    if (m_coming == 0 || m_answered || m_resending || !watched->isWidgetType()) return;
    auto* w = static_cast<QWidget*>(watched);
    const bool window = w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
    const bool inFrame = qobject_cast<QMdiSubWindow*>(w) || qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (!window && !inFrame) return;
    for (const Came& c : std::as_const(m_came))
      if (c.widget == w) return;
    if (!m_keeping) {
      // The keys of that second go to the control the operator was in.
      QWidget* focus = QApplication::focusWidget();
      m_home = focus && !w->isAncestorOf(focus) ? focus : nullptr;
      m_homeKeys.clear();
      m_keeping = true;
      m_chainFrom = m_lastTyped;
      m_chain = m_typedOnce;
      m_judged = false;
    }
    m_rested = false;
    m_came.append({w, false, 0});
    // A window inside the frame is on the screen as it shows; a window of
    // its own once the window manager has put it there.
    if (!window)
      QMetaObject::invokeMethod(
          this, [this, p = QPointer<QWidget>(w)] { onScreen(p); }, Qt::QueuedConnection);
  }

  void exposed(QObject* watched) {
    if (m_came.isEmpty()) return;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isExposed()) return;
    for (const Came& c : std::as_const(m_came)) {
      if (!c.widget || c.widget->windowHandle() != window || c.known) continue;
      // Painted once this event is done.
      QMetaObject::invokeMethod(
          this, [this, p = c.widget] { onScreen(p); }, Qt::QueuedConnection);
    }
  }

  // The server says when the window was on the screen: its second counts
  // from then.
  void onScreen(const QPointer<QWidget>& w) {
    const auto known = [this, w](xcb_timestamp_t now) {
      for (Came& c : m_came) {
        if (c.widget != w || c.known) continue;
        c.known = true;
        c.quietEnd = now + TypeAhead::kPauseMs;
      }
      m_rest.start(TypeAhead::kPauseMs);
    };
    if (!w) {
      forgetGone();
      return;
    }
    if (!m_clock.ask(known)) known(0);
  }

  // A window hidden again takes no keys.
  void forgetGone() {
    m_came.removeIf([](const Came& c) { return !c.widget || !c.widget->isVisible(); });
  }

  // Whether the window that came and the typing have both rested: the
  // server says, once every key typed until now has been read.
  void askSettled() {
    const bool asked = m_clock.ask([this](xcb_timestamp_t now) {
      forgetGone();
      qint64 wait = 0;
      for (const Came& c : std::as_const(m_came))
        wait = std::max<qint64>(wait, c.known ? int32_t(c.quietEnd - now) : TypeAhead::kPauseMs);
      m_came.removeIf([now](const Came& c) { return c.known && !before(now, c.quietEnd); });
      if (m_keeping && m_typedOnce) wait = std::max<qint64>(wait, TypeAhead::kPauseMs - int32_t(now - m_lastTyped));
      if (wait > 0) {
        m_rest.start(int(std::max<qint64>(kTickMs, wait)));
        return;
      }
      m_rested = true;
    });
    // Without the window system's clock there are no keys to judge.
    if (!asked) {
      m_came.clear();
      m_rested = true;
    }
  }

  // Whether a key delivered now goes to the control the operator was
  // typing in: a key typed in the first second of a window that came by
  // itself, or one typed without a pause after a key that went there (or
  // was typed there before). A release goes where its press went. Judged on
  // the keys' own server times, whenever the program gets to read them.
  bool goesHome(QEvent::Type t, xcb_timestamp_t stamp, quint32 code, QWidget* w) {
    if (t == QEvent::KeyRelease) return m_homeKeys.remove(code);
    // Qt asks a press first as a shortcut, then delivers it.
    if (!m_judged || stamp != m_judgedStamp || code != m_judgedCode) {
      m_judged = true;
      m_judgedStamp = stamp;
      m_judgedCode = code;
      const Came* c = cameOf(w);
      m_judgedHome = (c && (!c->known || before(stamp, c->quietEnd))) ||
                     (m_keeping && m_chain && int32_t(stamp - m_chainFrom) < TypeAhead::kPauseMs);
      if (m_judgedHome && m_keeping) {
        m_chain = true;
        if (after(stamp, m_chainFrom)) m_chainFrom = stamp;
      }
    }
    if (t != QEvent::KeyPress) return m_judgedHome;
    if (m_judgedHome) {
      m_homeKeys.insert(code);
    } else {
      // A key the operator gave a window: what it opens, the operator asked
      // for; the typing under way is over.
      if (m_coming > 0) m_answered = true;
      if (m_homeKeys.isEmpty()) {
        m_chain = false;
        if (std::all_of(m_came.cbegin(), m_came.cend(),
                        [stamp](const Came& c) { return c.known && !before(stamp, c.quietEnd); }))
          m_keeping = false;
      }
    }
    return m_judgedHome;
  }

  // The window that came that holds the widget, if any.
  const Came* cameOf(QWidget* w) const {
    for (; w; w = w->parentWidget())
      for (const Came& c : m_came)
        if (c.widget == w) return &c;
    return nullptr;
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
    m_watch.beat();
    if (m_grabbed && !m_watch.held()) m_grabbed = false;
    // While the program waits on purpose, Qt reads no key: none was dropped.
    if (m_waiting == 0) {
      if (m_pending && ++m_pendingTicks >= kPendingTicks) m_pending = false;
      ++m_heldTicks;
      if (m_grabbed) ++m_grabTicks;
    }
    giveBackWhenReady();
  }

  void giveBackWhenReady() {
    if (m_held.isEmpty()) {
      if (m_grabbed && !m_pending && !inFlight()) releaseGrabWhenSettled();
      if (!m_grabbed && !m_pending) m_poll.stop();
      return;
    }
    // Given back once the wait is over: Qt reads no key meanwhile.
    if (m_pending || inFlight() || m_waiting > 0) return;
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
  // after a box closed), and the window is asked for it. The watch ends it
  // anyway, in time, so that keys typed into another program go there.
  void releaseGrabWhenSettled() {
    const ServerFocus focus = serverFocus();
    if (focus == ServerFocus::Elsewhere || (focus == ServerFocus::Ours && !changing())) {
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
    if (!c || m_waiting > 0) return;
    QWindow* stays = staying();
    if (!stays && !(m_grabbed && m_watch.held())) return;
    m_grabbed = m_watch.grab(c, stays ? xcb_window_t(stays->winId()) : XCB_NONE);
    if (m_grabbed) {
      m_grabTicks = 0;
      m_grabAsked = false;
      if (!m_poll.isActive()) m_poll.start();
    }
  }

  void ungrab() {
    m_watch.ungrab();
    m_grabbed = false;
  }

  // The keys typed at the program during the wait reach it: when the window
  // system has the keyboard on no window yet (a box just closed and the
  // window manager is still to choose), the window that should have it
  // takes it first.
  void letGoForTheWait() {
    xcb_connection_t* c = connection();
    QWindow* rightful = rightfulWindow();
    if (c && rightful && rightful->isExposed() && serverFocus() == ServerFocus::Nowhere)
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(rightful->winId()), XCB_CURRENT_TIME);
    ungrab();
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
  GrabWatch m_watch;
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
  int m_waiting = 0;

  // The typing under way.
  QElapsedTimer m_typedAt;
  xcb_timestamp_t m_lastTyped = 0;
  bool m_typedOnce = false;
  // Windows that came by themselves; while one is shown, or the typing that
  // went on from before it lasts, keys go to m_home.
  int m_coming = 0;
  bool m_answered = false;
  QList<Came> m_came;
  bool m_keeping = false;
  bool m_rested = true;
  bool m_chain = false;
  xcb_timestamp_t m_chainFrom = 0;
  bool m_judged = false;
  xcb_timestamp_t m_judgedStamp = 0;
  quint32 m_judgedCode = 0;
  bool m_judgedHome = false;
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

Unbidden::Unbidden() {
  if (g_keeper) g_keeper->unbiddenBegins();
}

Unbidden::~Unbidden() {
  if (g_keeper) g_keeper->unbiddenEnds();
}

Waiting::Waiting() {
  if (g_keeper) g_keeper->waitingBegins();
}

Waiting::~Waiting() {
  if (g_keeper) g_keeper->waitingEnds();
}

bool keepingTyping() { return g_keeper && g_keeper->keeping(); }

bool typing() { return g_keeper && g_keeper->typing(); }

}  // namespace TypeAhead

Q_COREAPP_STARTUP_FUNCTION(installKeeperOnce)
