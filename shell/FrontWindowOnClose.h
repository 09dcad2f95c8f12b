#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWindow;

// When a window of the program that has the keyboard closes, the keyboard
// goes back to the program's window in front. A window manager gives it to
// the window that had it last, which may stand behind another: the main
// window, used through its menu while a find dialog that stays in front of
// it is open, would get the keys the operator types at the dialog in sight.
// In front means as the window manager stacks them: a window above the one
// it is transient for, and of the others the one activated last.
class FrontWindowOnClose : public QObject {
 public:
  explicit FrontWindowOnClose(QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void activated(QWindow* window);
  void closed(QWindow* window);
  QWindow* inFront() const;

  QList<QPointer<QWindow>> m_lastActive;  // the latest first
  quint64 m_shown = 0;                    // windows shown so far
};
