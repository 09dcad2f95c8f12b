#include "reports/engine/ReportOffScreen.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

#include "core/ReportReadConnection.h"

void reportOffScreen(const std::function<void()>& work) {
  std::exception_ptr failed;
  const QString file = ReportReadConnection::programFile();
  std::unique_ptr<QThread> worker(QThread::create([&failed, &work, &file] {
    try {
      const ReportReadConnection own(file);
      work();
    } catch (...) {
      failed = std::current_exception();
    }
  }));
  QEventLoop loop;
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  worker->start();
  // Left early when the program exits: the work still ends before what it
  // uses goes.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  if (failed) std::rethrow_exception(failed);
}
