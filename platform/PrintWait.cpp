/*
 * Runs TicketPrinter::print on a worker thread while a local event loop, which leaves out user
 * input, keeps the screen thread painting. If the print outlasts kSignMs, a single-shot timer
 * shows a label that takes no focus and sets a wait cursor.
 */
#include "platform/PrintWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <memory>

#include "platform/TypeAhead.h"

namespace {

// Shown without taking the keyboard: the keys typed meanwhile belong to the
// boxes that follow the print.
std::unique_ptr<QLabel> sign(const QString& printer) {
  auto s = std::make_unique<QLabel>(QStringLiteral("Aguardando a impressora \"%1\"...").arg(printer));
  s->setObjectName(QStringLiteral("AguardaImpressora"));
  s->setWindowTitle(QStringLiteral("Frumento"));
  s->setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
  s->setAttribute(Qt::WA_ShowWithoutActivating);
  s->setMargin(24);
  s->adjustSize();
  // Centred over the active window, or over the primary screen's free area when no window is
  // active.
  const QWidget* over = QApplication::activeWindow();
  const QRect area = over ? over->frameGeometry() : QApplication::primaryScreen()->availableGeometry();
  s->move(area.center() - s->rect().center());
  return s;
}

}  // namespace

TicketPrinter::Result PrintWait::print(const QString& printer, const QByteArray& bytes, const QString& folder) {
  TicketPrinter::Result result;
  const TypeAhead::Waiting waiting;
  QEventLoop loop;
  // printer, bytes and folder are captured by value; only result is shared, and it is written
  // before the thread finishes.
  std::unique_ptr<QThread> worker(
      QThread::create([&result, printer, bytes, folder] { result = TicketPrinter::print(printer, bytes, folder); }));
  // Queued to this thread: it comes once the loop runs.
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  std::unique_ptr<QLabel> shown;
  QTimer later;
  later.setSingleShot(true);
  QObject::connect(&later, &QTimer::timeout, &loop, [&] {
    shown = sign(printer);
    shown->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  });
  worker->start();
  later.start(kSignMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  // The cursor was overridden only if the sign was shown, so it is restored only then.
  if (shown) QApplication::restoreOverrideCursor();
  return result;
}
