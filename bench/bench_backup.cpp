// The backup of a large demo pizzeria (2,000,000 orders, about 1.5 GB once
// the schema steps ran) while another counter, a process of its own, stores
// an order every second, with either journal. Counters: copy_s, the time of
// one copy; writer_max_wait_ms, the longest save of the other counter while
// the copies ran (its lock timeout is the program's 5 s); orders, the saves
// it made meanwhile.
//
// BENCH_BACKUP_DB keeps the database in that file between runs (made when
// missing; making it takes far longer than the runs).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "bench/DemoData.h"
#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "core/OrderStorage.h"

namespace {

constexpr int kClientes = 100'000;
constexpr int kPedidos = 2'000'000;
constexpr int kIntervaloMs = 1000;

QString g_banco;
QString g_destino;

// The other counter: bench_backup --writer FILE WAL|PERSIST stores an order
// every second and prints how long each save took, in milliseconds.
int escritor(const QString& arquivo, const QString& diario) {
  try {
    setBusyTimeout(5000);
    openSqlite(kCnAuxiliar, arquivo);
    Executa(QStringLiteral("PRAGMA journal_mode=") + diario);
    std::printf("pronto\n");
    std::fflush(stdout);
    for (QDeadlineTimer proximo(0);; proximo.setRemainingTime(kIntervaloMs)) {
      PedidoDados p;
      p.usuarioId = QStringLiteral("1");
      p.data = QStringLiteral("13/12/2026");
      p.nome = QStringLiteral("CLIENTE BALCAO");
      p.telefone = QStringLiteral("3333-4444");
      p.total = QStringLiteral("R$ 45,50");
      p.itens.append({QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), QStringLiteral("1"),
                      QStringLiteral("R$ 45,50"), QStringLiteral("R$ 45,50")});
      QElapsedTimer t;
      t.start();
      storeOrder(p);
      std::printf("%lld\n", static_cast<long long>(t.elapsed()));
      std::fflush(stdout);
      QThread::msleep(quint64(qMax<qint64>(0, kIntervaloMs - t.elapsed())));
    }
  } catch (const AppError& e) {
    std::fprintf(stderr, "bench_backup writer: %d %s\n", e.number, qPrintable(e.description));
    return 1;
  }
}

void BM_Backup(benchmark::State& state, const char* diario) {
  QProcess outro;
  outro.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  outro.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--writer"), g_banco, QString::fromLatin1(diario)});
  if (!outro.waitForReadyRead(60000) || outro.readLine().trimmed() != "pronto") {
    state.SkipWithError("the writer did not start");
    return;
  }
  double segundos = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    try {
      CopiaBanco::copia(g_banco, g_destino);
    } catch (const AppError& e) {
      state.SkipWithError(qPrintable(e.description));
      break;
    }
    segundos += t.nsecsElapsed() / 1e9;
  }
  outro.terminate();
  outro.waitForFinished();
  qint64 maior = 0;
  int pedidos = 0;
  for (const QByteArray& linha : outro.readAllStandardOutput().split('\n')) {
    if (linha.trimmed().isEmpty()) continue;
    maior = qMax(maior, linha.trimmed().toLongLong());
    ++pedidos;
  }
  state.counters["copy_s"] = segundos / double(qMax<qint64>(1, state.iterations()));
  state.counters["writer_max_wait_ms"] = double(maior);
  state.counters["orders"] = pedidos;
  state.counters["file_mb"] = double(QFileInfo(g_banco).size()) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
    return escritor(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  DemoOptions o;
  o.clients = kClientes;
  o.orders = kPedidos;
  const QString guardado = qEnvironmentVariable("BENCH_BACKUP_DB");
  g_banco = guardado.isEmpty() ? dir.filePath(QStringLiteral("Frumento.mdb")) : guardado;
  g_destino = dir.filePath(QStringLiteral("Copia.mdb"));
  if (QFileInfo::exists(g_banco)) {
    openSqlite(kCnBanco, g_banco);
    if (!atualizaEsquemaDemo(kCnBanco)) return 1;
  } else if (!abreBancoDemo(g_banco, o, kCnBanco, true)) {
    return 1;
  }
  FechaConexao();

  for (const char* diario : {"PERSIST", "WAL"})
    benchmark::RegisterBenchmark((std::string("backup/") + diario).c_str(), BM_Backup, diario)
        ->Unit(benchmark::kSecond)
        ->Iterations(3)
        ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A database kept for later runs goes back to the program's usual journal.
  openSqlite(kCnBanco, g_banco);
  FechaConexao();
  return 0;
}
