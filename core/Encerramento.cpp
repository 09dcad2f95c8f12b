/*
 * A function-local static holds the replacement ending. When one is set, EncerraPrograma calls it
 * instead of leaving the event loop with code 0.
 */
#include "core/Encerramento.h"

#include <QCoreApplication>

namespace {
std::function<void()>& encerramento() {
  static std::function<void()> f;
  return f;
}
}  // namespace

void EncerraPrograma() {
  if (encerramento()) {
    encerramento()();
    return;
  }
  QCoreApplication::exit(0);
}

void setEncerramento(std::function<void()> encerra) { encerramento() = std::move(encerra); }
