#pragma once

// The keys that move a list's selection and choose its row, typed through
// the X server under a window manager (tests/common/ListKeys.h types them
// offscreen).

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTest>

#include "tests/common/Xdotool.h"

// Set once the program has handled the release of Return read from the
// keyboard: every key typed before it has been handled too.
class ReturnLido : public QObject {
 public:
  ReturnLido() { qApp->installEventFilter(this); }
  bool lido = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease && e->spontaneous() && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
      lido = true;
    return false;
  }
};

// The rows of a search dialog's key test: the keys typed after the search
// text in its box (xdotool's names; from the box Tab Tab reaches the list
// past Procurar, Shift+Tab Shift+Tab goes back), and the row they choose.
inline void listKeyRowsThroughX() {
  QTest::addColumn<QString>("teclas");
  QTest::addColumn<QString>("linha");  // "first", "last", "pages 3"
  QTest::newRow("Enter alone") << "Return"
                               << "first";
  QTest::newRow("Ctrl+End, Enter") << "Tab Tab ctrl+End Return"
                                   << "last";
  QTest::newRow("Ctrl+End, a key, Enter") << "Tab Tab ctrl+End shift+Tab shift+Tab End BackSpace Return"
                                          << "first";
  QTest::newRow("Page Down x3, Enter") << "Tab Tab Next Next Next Return"
                                       << "pages 3";
}

// The row a "linha" of those rows chooses, in a list of last + 1 rows
// whose page shows pagina whole rows.
inline int rowOf(const QString& linha, int last, int pagina) {
  return linha == QLatin1String("last") ? last : linha == QLatin1String("pages 3") ? 3 * pagina : 0;
}

// Types the keys at 20 ms per key in one xdotool command and waits until
// the program has read the last Return; empty when it has, else what went
// wrong.
inline QString typeUntilReturnRead(const QStringList& keys, int waitMs) {
  ReturnLido enter;
  Xdotool digita(20);
  digita.keys(keys);
  digita.start();
  if (!QTest::qWaitFor([&digita] { return !digita.running(); }, waitMs)) return QStringLiteral("xdotool did not end");
  if (!digita.ok()) return QStringLiteral("xdotool: ") + digita.errors();
  if (!QTest::qWaitFor([&enter] { return enter.lido; }, waitMs)) return QStringLiteral("Return was not read");
  return {};
}
