/*
 * A PassoModal polls every 5 ms for the active modal widget. When that widget's objectName matches
 * and it is the active window, the step runs once and the object deletes itself.
 */
#include "tests/common/PassoModal.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest>

#include "platform/Form.h"

PassoModal::PassoModal(QObject* dono, QString nome, std::function<void(QWidget*)> passo)
    : QObject(dono), m_nome(std::move(nome)), m_passo(std::move(passo)) {
  m_relogio.start();
  m_timer.setInterval(5);
  connect(&m_timer, &QTimer::timeout, this, [this] { tenta(); });
  m_timer.start();
}

void PassoModal::tenta() {
  QWidget* w = QApplication::activeModalWidget();
  if (w && w->objectName() == m_nome && w->isActiveWindow()) {
    m_timer.stop();
    m_passo(w);
    // After a failed check, the window is closed only if it is still the modal on top, so the code
    // waiting on it can return.
    if (QTest::currentTestFailed() && QApplication::activeModalWidget() == w) w->close();
    deleteLater();
  } else if (m_relogio.elapsed() > 30000) {
    m_timer.stop();
    qWarning("the window %s never came on top", qPrintable(m_nome));
    if (w) w->close();
    deleteLater();
  }
}

// Only direct children are deleted, so steps owned by other objects keep waiting.
void descartaPassos(QObject* dono) { qDeleteAll(dono->findChildren<PassoModal*>(Qt::FindDirectChildrenOnly)); }

void fechaPelaImagem(Form* f) {
  const QPoint p(5, 5);
  // The move is sent first so that the visible close picture appears, which the check below
  // requires before the click.
  QMouseEvent move(QEvent::MouseMove, p, f->imgClose_Over->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(f->imgClose_Over, &move);
  QVERIFY(f->imgClose->isVisible());
  QTest::mouseClick(f->imgClose, Qt::LeftButton);
}
