#include "platform/OffGuiThread.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

#include "platform/TypeAhead.h"

void runOffGuiThread(const std::function<void()>& trabalho) {
  std::exception_ptr falha;
  std::unique_ptr<QThread> thread(QThread::create([&falha, &trabalho] {
    try {
      trabalho();
    } catch (...) {
      falha = std::current_exception();
    }
  }));
  const TypeAhead::Waiting aguardando;
  QEventLoop espera;
  QObject::connect(thread.get(), &QThread::finished, &espera, &QEventLoop::quit);
  thread->start();
  // An exit of the whole program leaves this loop early: the work still
  // ends before anything it uses goes.
  espera.exec(QEventLoop::ExcludeUserInputEvents);
  thread->wait();
  if (falha) std::rethrow_exception(falha);
}
