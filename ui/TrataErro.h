#pragma once

#include "core/AppError.h"

// What the window was doing when the database was in use: a save or an
// order is to be clicked again; elsewhere (the login) it is only to be tried
// again.
enum class EmUso { Gravando, Lendo };

// Shows the box for the error and waits until it is closed.
void TrataErro(const AppError& error, EmUso emUso = EmUso::Gravando);
// The box text, title and style TrataErro shows.
struct ErrorBox {
  QString text;
  QString title;
  int style;
};
ErrorBox errorBoxFor(const AppError& error, EmUso emUso = EmUso::Gravando);

// Runs a handler with the error trap of the program: an error ends the
// handler, is reported by TrataErro, and false is returned.
template <class F>
bool trapErrors(const QString& source, F&& handler, EmUso emUso = EmUso::Gravando) {
  try {
    std::forward<F>(handler)();
    return true;
  } catch (const AppError& e) {
    AppError copy = e;
    if (copy.source.isEmpty()) copy.source = source;
    TrataErro(copy, emUso);
  } catch (const std::exception& e) {
    TrataErro(AppError(kErroTipo, QString::fromLocal8Bit(e.what()), source), emUso);
  }
  return false;
}
