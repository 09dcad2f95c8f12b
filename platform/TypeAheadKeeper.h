#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include "platform/GrabWatch.h"
#include "platform/ServerClock.h"

class QWidget;
class QWindow;

// The keeper of the keys typed ahead (see TypeAhead.h): one for the
// application, installed as it starts.
class TypeAheadKeeper : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit TypeAheadKeeper(QObject* parent);

  // Called for every event of the window system, before Qt sees it. Qt
  // queues a key for the window it believes has the keyboard and delivers
  // it later: one key press at a time goes on, the next once Qt has
  // delivered it, so that a key that closes a box is not followed by keys
  // already queued for that box.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

  bool eventFilter(QObject* watched, QEvent* e) override;

  void unbiddenBegins();
  void unbiddenEnds();

  // Nothing outside the program answers sooner for the keyboard being held
  // from the desktop: it goes back as the wait begins, and no key read
  // meanwhile takes it again.
  void waitingBegins();
  void waitingEnds();

  bool keeping() const;
  bool typing() const;

 private:
  // A window or box that came by itself, and the server time until which it
  // answers no key (known once the server has said when it was on the screen).
  struct Came {
    QPointer<QWidget> widget;
    bool known = false;
    xcb_timestamp_t quietEnd = 0;
  };

  // Qt reads a press of the same key that follows a release within 10 ms as
  // an auto-repeat and hands it on at once, past this filter, to the
  // window that had the release (a box already closing at 20 ms per key):
  // the release is dated before that window.
  static bool pass(xcb_key_press_event_t* k);

  // A key typed on the keyboard (not one a program made up), in the order
  // the server stamped them.
  void typed(xcb_timestamp_t stamp);

  // The window or box coming, when nothing the operator did opened it: an
  // order window inside the frame, or a window of its own.
  void showing(QObject* watched);

  void exposed(QObject* watched);

  // The server says when the window was on the screen: its second counts
  // from then.
  void onScreen(const QPointer<QWidget>& w);

  // A window hidden again takes no keys.
  void forgetGone();

  // Whether the window that came and the typing have both rested: the
  // server says, once every key typed until now has been read.
  void askSettled();

  // Whether a key delivered now goes to the control the operator was
  // typing in: a key typed in the first second of a window that came by
  // itself, or one typed without a pause after a key that went there (or
  // was typed there before). A release goes where its press went. Judged on
  // the keys' own server times, whenever the program gets to read them.
  bool goesHome(QEvent::Type t, xcb_timestamp_t stamp, quint32 code, QWidget* w);

  // The window that came that holds the widget, if any.
  const Came* cameOf(QWidget* w) const;

  // A window is opening or closing: the window system's keyboard and the
  // window that should have it differ.
  bool changing();

  // A key opened a window, modal or not, that the window system has not
  // handed the keyboard yet: the keys typed after that key are its own.
  // Forgotten once it has the keyboard or is gone.
  bool opening();

  // The window shown while a key is handled, which that key opened.
  void opens(QObject* watched);

  // Until the program is back in its event loop.
  void untilNextTurn();

  // A modal box closing may be followed, in the same handling of a key, by
  // the closing of the box that opened it: until the program is back in an
  // event loop, no box that is still up is sure to stay.
  void closing(QObject* watched);

  bool hold(const xcb_key_press_event_t& k, bool givenBack);

  // Keys given back that have not come back yet; the window system drops
  // those sent to a window closed meanwhile, which the server's notice
  // behind them tells.
  bool inFlight() const;

  void tick();

  void giveBackWhenReady();

  // The grab ends once the window system has handed the keyboard to the
  // window the program has it in, or to another program: until then a key
  // typed would go nowhere (the window manager is still to choose the window
  // after a box closed), and the window is asked for it. The watch ends it
  // anyway, in time, so that keys typed into another program go there.
  void releaseGrabWhenSettled();

  static QWindow* exposedModal();

  // The window that should have the keyboard: the modal box on the screen,
  // else the window a key opened, else the one the program has it in, else
  // one that stays.
  QWindow* rightfulWindow();

  enum class ServerFocus { Ours, Nowhere, Elsewhere };

  // Where the X server has the keyboard focus now: on a window of the
  // program that is on the screen; on no window that takes keys (none, the
  // window under the pointer, the root, a window of the program already
  // hidden, or the window manager's own while it is still to choose one);
  // or on another program's.
  static ServerFocus serverFocus();

  // The window a window manager names on the root as its own.
  static xcb_window_t windowManagersOwn(xcb_connection_t* c, const xcb_screen_t* screen);

  // A window of the program that stays while boxes open and close.
  static QWindow* staying();

  // The keyboard to a window of the program that stays, whichever window
  // of it has the focus.
  void grab();

  void ungrab();

  // The keys typed at the program during the wait reach it: when the window
  // system has the keyboard on no window yet (a box just closed and the
  // window manager is still to choose), the window that should have it
  // takes it first.
  void letGoForTheWait();

  // Sends the held keys back through the window system, in the order
  // typed, to the window that has the keyboard now, or to the modal box
  // that blocks it, or to the window that stays when none has it: up to the
  // first key press, the rest once Qt has delivered it.
  void giveBack();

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
  bool m_keyHandled = false;
  QPointer<QWidget> m_opened;
  bool m_watchingOpened = false;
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
