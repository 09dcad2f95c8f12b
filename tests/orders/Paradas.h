#pragma once

// A process held up as a busy machine holds it: this program, or the window
// manager while the keys go on arriving at the X server.

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QList>
#include <QProcess>
#include <QWidget>

// Holds a process up, as a busy machine does, while the keys go on arriving
// at the X server: a helper process stops it and continues it after the
// stretch asked for. This program stands still from the moment it asks; when
// another process (the window manager) is held up, this one goes on, and a
// stop asked for while the last one lasts is skipped.
class Parada {
 public:
  explicit Parada(qint64 pid = QCoreApplication::applicationPid())
      : m_outro(pid != QCoreApplication::applicationPid()) {
    m_p.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("while read s; do kill -STOP $0; sleep $s; kill -CONT $0; echo; done"),
         QString::number(pid)});
  }
  ~Parada() {
    m_p.closeWriteChannel();
    m_p.waitForFinished();
  }
  bool pronta() { return m_p.waitForStarted(); }
  void para(double segundos) {
    if (m_outro && !m_ate.hasExpired()) return;
    m_p.write(QByteArray::number(segundos) + '\n');
    m_p.waitForBytesWritten();
    if (m_outro) {
      m_ate.setRemainingTime(qint64(segundos * 1000));
      return;
    }
    // Answered once the program runs again.
    m_p.waitForReadyRead(60000);
    m_p.readAll();
  }

 private:
  bool m_outro;
  QDeadlineTimer m_ate;
  QProcess m_p;
};

// Holds a process up each time a window or box of this program opens or
// closes (or only closes), for the stretches given in turn: the keys typed
// meanwhile wait unread, or, with the window manager held up, no window is
// given the keyboard.
class ParadasNasJanelas : public QObject {
 public:
  ParadasNasJanelas(Parada& parada, QList<double> trechos, bool soAoFechar = false)
      : m_parada(parada), m_trechos(std::move(trechos)), m_soAoFechar(soAoFechar) {
    if (!m_trechos.isEmpty()) qApp->installEventFilter(this);
  }
  int paradas = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Hide && (m_soAoFechar || e->type() != QEvent::Show)) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
    m_parada.para(m_trechos[paradas++ % m_trechos.size()]);
    return false;
  }

 private:
  Parada& m_parada;
  QList<double> m_trechos;
  bool m_soAoFechar;
};
