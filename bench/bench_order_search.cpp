// One keystroke of the order search on a large pizzeria (2,000,000 orders):
// the list by date, by telephone, name and number prefix, and a client's
// order history with its summary and the products the client orders most,
// each read as the search window reads it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>

#include "bench/DemoData.h"
#include "core/BuscaPedido.h"
#include "core/Dados.h"

namespace {

constexpr int kClientes = 200'000;
constexpr int kPedidos = 2'000'000;

// The rows of the list, every column read and formatted as the list shows it.
int leLista(const Localizar::Sql& sql, const QString& conexao, BuscaPedido::Resumo* resumo = nullptr) {
  Recordset rs(sql.texto, sql.valores, conexao);
  for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
    benchmark::DoNotOptimize(BuscaPedido::textoData(rs.value(3)));
    benchmark::DoNotOptimize(BuscaPedido::textoReais(rs.value(4)));
    if (resumo) resumo->soma(rs.value(4), rs.value(5));
  }
  return rs.RecordCount();
}

void BM_Lista(benchmark::State& state, QString conexao, std::function<Localizar::Sql()> consulta) {
  int linhas = 0;
  for (auto _ : state) linhas = leLista(consulta(), conexao);
  state.counters["rows"] = linhas;
}

void BM_Historico(benchmark::State& state, QString conexao, QString telefone) {
  int linhas = 0, produtos = 0;
  for (auto _ : state) {
    BuscaPedido::Resumo r;
    linhas = leLista(BuscaPedido::porTelefone(telefone), conexao, &r);
    benchmark::DoNotOptimize(r.total.formatReais());
    const Localizar::Sql top = BuscaPedido::topProdutos(telefone);
    Recordset rs(top.texto, top.valores, conexao);
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
      benchmark::DoNotOptimize(BuscaPedido::textoReais(rs.value(QStringLiteral("Total"))));
    produtos = rs.RecordCount();
  }
  state.counters["rows"] = linhas;
  state.counters["products"] = produtos;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  DemoOptions o;
  o.clients = kClientes;
  o.orders = kPedidos;
  const QString conexao = QStringLiteral("bench_large");
  if (!abreBancoDemo(dir.filePath(QStringLiteral("large.db")), o, conexao, true)) return 1;
  // What an operator has typed: a day, part of a telephone, a first name
  // and surname, the first digits of an order number.
  const QDate dia = o.today.addDays(-100);
  const QString telefone = telefoneDemo(4242, o.seed);
  const struct {
    const char* nome;
    std::function<Localizar::Sql()> consulta;
  } listas[] = {
      {"date", [dia] { return BuscaPedido::porData(dia); }},
      {"telephone", [p = telefone.left(4)] { return BuscaPedido::porTelefone(p); }},
      {"name", [] { return BuscaPedido::porNome(QStringLiteral("MARIA SOU")); }},
      {"number", [] { return BuscaPedido::porNumero(QStringLiteral("1999")); }},
  };
  for (const auto& l : listas)
    benchmark::RegisterBenchmark(QStringLiteral("order_search/%1").arg(QLatin1String(l.nome)).toUtf8(), BM_Lista,
                                 conexao, l.consulta)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("order_search/history", BM_Historico, conexao, telefone)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
