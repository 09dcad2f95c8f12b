// Finalises orders into a database file in a loop, for the crash and
// concurrency tests: finalise_worker FILE COUNT (COUNT 0: until killed).
// Order i carries (i % 5) + 1 items and its item count as its message; the
// number of each stored order is printed once it is committed.
#include <QCoreApplication>
#include <cstdio>

#include "core/Dados.h"
#include "core/OrderStorage.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: finalise_worker FILE COUNT\n");
    return 2;
  }
  try {
    // Two workers write at once on a machine that may be busy: a lock is waited
    // for as long as the other one can hold it there.
    setBusyTimeout(30000);
    openSqlite(kCnAuxiliar, QString::fromLocal8Bit(argv[1]));
    const long count = std::atol(argv[2]);
    for (long i = 0; count == 0 || i < count; ++i) {
      PedidoDados p;
      p.usuarioId = QStringLiteral("1");
      p.data = QStringLiteral("12/05/2016");
      p.nome = QStringLiteral("CLIENTE %1").arg(QCoreApplication::applicationPid());
      p.telefone = QStringLiteral("3333-4444");
      p.total = QStringLiteral("R$ 45,50");
      p.valorPago = QStringLiteral("50,00");
      p.troco = QStringLiteral("4,50");
      const int items = int(i % 5) + 1;
      p.mensagem = QString::number(items);
      for (int k = 0; k < items; ++k)
        p.itens.append({QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA %1").arg(k), QStringLiteral("1"),
                        QStringLiteral("R$ 45,50"), QStringLiteral("R$ 45,50")});
      const qint64 n = storeOrder(p);
      std::printf("%lld\n", static_cast<long long>(n));
      std::fflush(stdout);
    }
  } catch (const AppError& e) {
    std::fprintf(stderr, "%d %s\n", e.number, e.description.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
