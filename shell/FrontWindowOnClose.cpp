#include "shell/FrontWindowOnClose.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
// A window the operator works in: not a menu, tip or sign, and one that
// takes the keyboard when shown.
bool takesTheKeyboard(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return (type == Qt::Window || type == Qt::Dialog) && !w->testAttribute(Qt::WA_ShowWithoutActivating) &&
         !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

bool transientFor(const QWindow* w, const QWindow* parent) {
  for (QWindow* p = w->transientParent(); p; p = p->transientParent())
    if (p == parent) return true;
  return false;
}
}  // namespace

FrontWindowOnClose::FrontWindowOnClose(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &FrontWindowOnClose::activated);
  if (QWindow* w = QGuiApplication::focusWindow()) activated(w);
}

void FrontWindowOnClose::activated(QWindow* window) {
  if (!window) return;
  m_lastActive.removeAll(QPointer<QWindow>(window));
  m_lastActive.removeAll(QPointer<QWindow>());
  m_lastActive.prepend(window);
}

bool FrontWindowOnClose::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (!w->isWindow() || !takesTheKeyboard(w) || !w->windowHandle()) return false;
  if (type == QEvent::Show) {
    ++m_shown;
  } else if (!event->spontaneous() && QGuiApplication::focusWindow() == w->windowHandle()) {
    // Closed by the program (not minimised) while it had the keyboard.
    closed(w->windowHandle());
  }
  return false;
}

void FrontWindowOnClose::closed(QWindow* window) {
  const int at = m_lastActive.indexOf(QPointer<QWindow>(window));
  QPointer<QWindow> before = at >= 0 && at + 1 < m_lastActive.size() ? m_lastActive.at(at + 1) : nullptr;
  QPointer<QWindow> parent = window->transientParent();
  const quint64 shown = m_shown;
  // Once the closing is done: what opens next in the same turn (the next
  // box, a window) takes the keyboard itself.
  QTimer::singleShot(0, this, [this, before, parent, shown] {
    if (m_shown != shown) return;
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal && modal->isVisible()) return;
    QWindow* front = inFront();
    if (!front) return;
    // The window manager gives the keyboard back to the window that had it
    // before; when that is the one in front, nothing needs asking.
    if (front == before && front == parent) return;
    front->requestActivate();
  });
}

QWindow* FrontWindowOnClose::inFront() const {
  QList<QWindow*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->isMinimized() && takesTheKeyboard(w) && w->windowHandle()) shown << w->windowHandle();
  QWindow* front = nullptr;
  int rank = -1;
  for (QWindow* w : shown) {
    // A window with another in front of it (one transient for it) is not.
    if (std::any_of(shown.cbegin(), shown.cend(), [w](QWindow* o) { return transientFor(o, w); })) continue;
    const int r = int(m_lastActive.indexOf(QPointer<QWindow>(w)));
    const int order = r < 0 ? int(m_lastActive.size()) : r;
    if (!front || order < rank) {
      front = w;
      rank = order;
    }
  }
  return front;
}
