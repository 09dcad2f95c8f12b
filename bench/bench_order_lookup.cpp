// The order window's lookup by telephone (client row, latest delivery fee,
// today's fee price and the fee row) on a small and a large demo pizzeria.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVector>
#include <cstdio>
#include <random>

#include "bench/DemoData.h"
#include "core/ConsultaTelefone.h"
#include "core/Dados.h"

namespace {

struct Pizzaria {
  const char* nome;
  int clientes;
  int pedidos;
};
constexpr Pizzaria kPizzarias[] = {{"small", 1'000, 10'000}, {"large", 200'000, 2'000'000}};

// What the window asks when the operator answers Yes to the fee: all three
// fee queries run whenever the client has a fee order.
int lookup(const QString& telefone, const QString& conexao) {
  const auto cliente = ConsultaTelefone::cliente(telefone, conexao);
  if (!cliente) return 0;
  const auto ultima = ConsultaTelefone::ultimaTaxa(telefone, conexao);
  if (!ultima) return 1;
  return ConsultaTelefone::taxaOferecida(*ultima, conexao) ? 3 : 2;
}

void BM_OrderLookup(benchmark::State& state, QString conexao, QVector<QString> telefones) {
  qsizetype i = 0;
  int comTaxa = 0;
  for (auto _ : state) {
    const int r = lookup(telefones[i], conexao);
    comTaxa += r == 3;
    benchmark::DoNotOptimize(r);
    i = (i + 1) % telefones.size();
  }
  state.counters["with_fee_%"] = benchmark::Counter(100.0 * comTaxa / double(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  for (const Pizzaria& p : kPizzarias) {
    const QString file = dir.filePath(QStringLiteral("%1.db").arg(QLatin1String(p.nome)));
    DemoOptions o;
    o.clients = p.clientes;
    o.orders = p.pedidos;
    QString error;
    QElapsedTimer t;
    t.start();
    if (!geraBancoDemo(file, o, &error)) {
      std::fprintf(stderr, "demo database: %s\n", qPrintable(error));
      return 1;
    }
    std::fprintf(stderr, "%s pizzeria: %d clients, %d orders, made in %.1f s\n", p.nome, p.clientes, p.pedidos,
                 t.elapsed() / 1000.0);
    const QString conexao = QStringLiteral("bench_%1").arg(QLatin1String(p.nome));
    openSqlite(conexao, file);
    // Callers in random order, every one a registered client.
    std::mt19937 rng(17);
    QVector<QString> telefones;
    for (int k = 0; k < 4096; ++k) telefones << telefoneDemo(1 + int(rng() % quint32(p.clientes)), o.seed);
    benchmark::RegisterBenchmark(QStringLiteral("order_lookup/%1_%2_clients").arg(p.nome).arg(p.clientes).toUtf8(),
                                 BM_OrderLookup, conexao, telefones)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
