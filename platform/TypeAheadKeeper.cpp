#include "platform/TypeAheadKeeper.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/TypeAhead.h"
#include "platform/XcbConnection.h"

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

}  // namespace

TypeAheadKeeper::TypeAheadKeeper(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("TypeAheadKeeper"));
  m_poll.setInterval(kTickMs);
  connect(&m_poll, &QTimer::timeout, this, &TypeAheadKeeper::tick);
  m_rest.setSingleShot(true);
  connect(&m_rest, &QTimer::timeout, this, &TypeAheadKeeper::askSettled);
}

bool TypeAheadKeeper::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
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

bool TypeAheadKeeper::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  if ((t == QEvent::KeyPress || t == QEvent::ShortcutOverride) && e->spontaneous()) {
    untilNextTurn();
    m_keyHandled = m_hooked;
  }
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
    if (!m_held.isEmpty() || m_grabbed) QTimer::singleShot(0, this, &TypeAheadKeeper::giveBackWhenReady);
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

void TypeAheadKeeper::unbiddenBegins() {
  if (m_coming++ == 0) m_answered = false;
}

void TypeAheadKeeper::unbiddenEnds() { --m_coming; }

void TypeAheadKeeper::waitingBegins() {
  if (m_waiting++ == 0 && m_grabbed) letGoForTheWait();
}

void TypeAheadKeeper::waitingEnds() {
  if (--m_waiting == 0 && !m_held.isEmpty()) QTimer::singleShot(0, this, &TypeAheadKeeper::giveBackWhenReady);
}

bool TypeAheadKeeper::keeping() const { return !m_came.isEmpty() || (m_keeping && !m_rested); }

bool TypeAheadKeeper::typing() const { return m_typedAt.isValid() && m_typedAt.elapsed() < TypeAhead::kPauseMs; }

bool TypeAheadKeeper::pass(xcb_key_press_event_t* k) {
  if ((k->response_type & 0x7f) == XCB_KEY_RELEASE) k->time -= kRepeatWindowMs + 1;
  return false;
}

void TypeAheadKeeper::typed(xcb_timestamp_t stamp) {
  m_typedAt.start();
  m_lastTyped = stamp;
  m_typedOnce = true;
  if (m_keeping || !m_came.isEmpty()) {
    m_rested = false;
    if (!m_rest.isActive()) m_rest.start(TypeAhead::kPauseMs);
  }
}

void TypeAheadKeeper::showing(QObject* watched) {
  if (m_keyHandled && m_coming == 0) opens(watched);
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

void TypeAheadKeeper::exposed(QObject* watched) {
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

void TypeAheadKeeper::onScreen(const QPointer<QWidget>& w) {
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

void TypeAheadKeeper::forgetGone() {
  m_came.removeIf([](const Came& c) { return !c.widget || !c.widget->isVisible(); });
}

void TypeAheadKeeper::askSettled() {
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

bool TypeAheadKeeper::goesHome(QEvent::Type t, xcb_timestamp_t stamp, quint32 code, QWidget* w) {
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

const TypeAheadKeeper::Came* TypeAheadKeeper::cameOf(QWidget* w) const {
  for (; w; w = w->parentWidget())
    for (const Came& c : m_came)
      if (c.widget == w) return &c;
  return nullptr;
}

bool TypeAheadKeeper::changing() {
  if (m_closing || opening()) return true;
  QWindow* focus = QGuiApplication::focusWindow();
  QWindow* modal = QGuiApplication::modalWindow();
  if (modal && modal->isVisible() && !reachable(focus, modal)) return true;
  if (!focus) return anyWindowShown();
  return !focus->isVisible();
}

bool TypeAheadKeeper::opening() {
  if (!m_opened) return false;
  QWindow* w = m_opened->windowHandle();
  if (w && w->isVisible() && !reachable(QGuiApplication::focusWindow(), w)) return true;
  m_opened = nullptr;
  return false;
}

void TypeAheadKeeper::opens(QObject* watched) {
  if (!watched->isWidgetType()) return;
  auto* w = static_cast<QWidget*>(watched);
  const Qt::WindowType type = w->windowType();
  // Only a window that the window system is to hand the keyboard to.
  if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog) || w->testAttribute(Qt::WA_ShowWithoutActivating) ||
      (w->windowFlags() & Qt::WindowDoesNotAcceptFocus))
    return;
  m_opened = w;
  if (!m_watchingOpened) {
    // Another window taken meanwhile (a click) ends the wait too.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { opening(); });
    m_watchingOpened = true;
  }
}

void TypeAheadKeeper::untilNextTurn() {
  if (m_hooked) return;
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    const auto turned = [this] {
      m_closing = false;
      m_keyHandled = false;
    };
    connect(d, &QAbstractEventDispatcher::awake, this, turned);
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, turned);
    m_hooked = true;
  }
}

void TypeAheadKeeper::closing(QObject* watched) {
  if (!watched->isWidgetType()) return;
  auto* w = static_cast<QWidget*>(watched);
  if (!w->isWindow() || !w->isModal()) return;
  untilNextTurn();
  m_closing = m_hooked;
}

bool TypeAheadKeeper::hold(const xcb_key_press_event_t& k, bool givenBack) {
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
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TypeAheadKeeper::giveBackWhenReady);
    m_watching = true;
  }
  return true;
}

bool TypeAheadKeeper::inFlight() const { return m_inFlight > 0; }

void TypeAheadKeeper::tick() {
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

void TypeAheadKeeper::giveBackWhenReady() {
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
    QWindow* ask = QGuiApplication::focusWindow() && !exposedModal() && !opening() ? nullptr : rightfulWindow();
    if (!m_asked && ask && m_heldTicks >= kAskTicks) {
      m_asked = true;
      ask->requestActivate();
    }
    return;
  }
  // Given up on a window that never took the keyboard: the keys go where
  // they would have gone.
  m_opened = nullptr;
  giveBack();
}

void TypeAheadKeeper::releaseGrabWhenSettled() {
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

QWindow* TypeAheadKeeper::exposedModal() {
  QWindow* modal = QGuiApplication::modalWindow();
  return modal && modal->isExposed() ? modal : nullptr;
}

QWindow* TypeAheadKeeper::rightfulWindow() {
  if (QWindow* modal = exposedModal()) return modal;
  if (opening() && m_opened->windowHandle()->isExposed()) return m_opened->windowHandle();
  QWindow* focused = QGuiApplication::focusWindow();
  return focused && focused->isVisible() ? focused : staying();
}

TypeAheadKeeper::ServerFocus TypeAheadKeeper::serverFocus() {
  xcb_connection_t* c = xcbConnection();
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

xcb_window_t TypeAheadKeeper::windowManagersOwn(xcb_connection_t* c, const xcb_screen_t* screen) {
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

QWindow* TypeAheadKeeper::staying() {
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->isVisible() && w->isExposed() && w->modality() == Qt::NonModal && w->type() != Qt::Popup &&
        w->type() != Qt::ToolTip)
      return w;
  return nullptr;
}

void TypeAheadKeeper::grab() {
  xcb_connection_t* c = xcbConnection();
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

void TypeAheadKeeper::ungrab() {
  m_watch.ungrab();
  m_grabbed = false;
}

void TypeAheadKeeper::letGoForTheWait() {
  xcb_connection_t* c = xcbConnection();
  QWindow* rightful = rightfulWindow();
  if (c && rightful && rightful->isExposed() && serverFocus() == ServerFocus::Nowhere)
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(rightful->winId()), XCB_CURRENT_TIME);
  ungrab();
}

void TypeAheadKeeper::giveBack() {
  xcb_connection_t* c = xcbConnection();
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
