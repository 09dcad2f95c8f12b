// The spreadsheet exports on a large demo pizzeria: all clients (and the
// orders of a month) written to a workbook, beside the bare SELECT of the
// same rows, which bounds what the export can reach.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DemoData.h"
#include "core/Dados.h"
#include "core/Exportacao.h"

namespace {

// These set the demo database's size, which the benchmark names below repeat as 200000.
constexpr int kClientes = 200'000;
constexpr int kPedidos = 200'000;

// Each iteration runs a forward-only query over the same definition and binds the parameters
// positionally, in order. It reads every column of every row, so the cost of fetching values is
// included. linhas is reset per pass, so rows reports the last pass.
void BM_Select(benchmark::State& state, const DefinicaoExportacao* d, QVariantList parametros, QString conexao) {
  qint64 linhas = 0;
  for (auto _ : state) {
    QSqlQuery q(QSqlDatabase::database(conexao));
    q.setForwardOnly(true);
    q.prepare(d->sqlLinhas());
    for (const QVariant& v : parametros) q.addBindValue(v);
    q.exec();
    const int n = int(d->colunas.size());
    linhas = 0;
    while (q.next()) {
      for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(q.value(i));
      ++linhas;
    }
  }
  state.counters["rows"] = double(linhas);
}

void BM_Export(benchmark::State& state, const DefinicaoExportacao* d, QVariantList parametros, QString banco,
               QString pasta) {
  qint64 linhas = 0;
  for (auto _ : state) {
    // The export is given the database file path rather than the connection name.
    const ResultadoExportacao r = exportaPlanilhaDoArquivo(*d, parametros, banco, pasta);
    linhas = r.linhas;
    // If the export reports that nothing was written, the run is marked as an error instead of
    // reporting a time.
    if (!r.gravado) state.SkipWithError("nothing written");
  }
  state.counters["rows"] = double(linhas);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const QString banco = dir.filePath(QStringLiteral("large.db"));
  const QString pasta = dir.filePath(QStringLiteral("Frumento_Relatorios"));
  DemoOptions o;
  o.clients = kClientes;
  o.orders = kPedidos;
  const QString conexao = QStringLiteral("bench_exports");
  // The program exits with 1 if the demo database cannot be opened.
  if (!abreBancoDemo(banco, o, conexao, false)) return 1;
  // One month of orders.
  const QVariantList mes = parametrosPeriodo(o.today.addMonths(-1), o.today);

  const auto registra = [](const char* nome, auto&& f) {
    // Each run is a single full pass, repeated three times and timed by the wall clock, so waits
    // on file output count.
    benchmark::RegisterBenchmark(nome, f)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
  };
  registra("exports/select_200000_clients",
           [&](benchmark::State& s) { BM_Select(s, &exportacaoCliente(), {}, conexao); });
  registra("exports/workbook_200000_clients",
           [&](benchmark::State& s) { BM_Export(s, &exportacaoCliente(), {}, banco, pasta); });
  registra("exports/select_orders_of_a_month",
           [&](benchmark::State& s) { BM_Select(s, &exportacaoPedido(), mes, conexao); });
  registra("exports/workbook_orders_of_a_month",
           [&](benchmark::State& s) { BM_Export(s, &exportacaoPedido(), mes, banco, pasta); });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
