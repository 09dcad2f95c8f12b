#pragma once

#include "core/AppError.h"

// Shows the box for the error and waits until it is closed.
void TrataErro(const AppError& error);
// The box text, title and style TrataErro shows.
struct ErrorBox {
  QString text;
  QString title;
  int style;
};
ErrorBox errorBoxFor(const AppError& error);

// Runs a handler with the error trap of the program: an error ends the
// handler, is reported by TrataErro, and false is returned.
template <class F>
bool trapErrors(const QString& source, F&& handler) {
  try {
    std::forward<F>(handler)();
    return true;
  } catch (const AppError& e) {
    AppError copy = e;
    if (copy.source.isEmpty()) copy.source = source;
    TrataErro(copy);
  } catch (const std::exception& e) {
    TrataErro(AppError(kErroTipo, QString::fromLocal8Bit(e.what()), source));
  }
  return false;
}
