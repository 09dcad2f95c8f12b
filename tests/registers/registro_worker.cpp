// Another counter saving a register's row in the same database file, as its
// own window's save does: registro_worker FILE TABLE KEY_COLUMN KEY altera
// COLUMN VALUE, or ... exclui. Prints "ok" and the rows written.
#include <QCoreApplication>
#include <cstdio>

#include "core/Dados.h"
#include "core/Registro.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  if (a.size() < 6) {
    std::fprintf(stderr, "usage: registro_worker FILE TABLE KEY_COLUMN KEY altera COLUMN VALUE | exclui\n");
    return 2;
  }
  try {
    setBusyTimeout(5000);
    openSqlite(kCnAuxiliar, a[1]);
    const Registro::Tabela tabela{a[2], a[3], QString()};
    const qint64 chave = a[4].toLongLong();
    int n = 1;
    if (a[5] == QStringLiteral("altera") && a.size() == 8)
      Registro::altera(tabela, chave, {{a[6], a[7]}});
    else if (a[5] == QStringLiteral("exclui"))
      n = Registro::exclui(tabela, chave);
    else
      return 2;
    std::printf("ok %d\n", n);
  } catch (const AppError& e) {
    std::fprintf(stderr, "%d %s\n", e.number, e.description.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
