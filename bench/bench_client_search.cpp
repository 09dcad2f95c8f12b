// One keystroke of the client find dialog: the list query with each
// client's order statistics, by telephone, name and street prefix, on a
// large demo pizzeria; beside each, the same filter's plain row count. Also
// the list the dialog opens with (every client with statistics).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DemoData.h"
#include "core/Cliente.h"
#include "core/Dados.h"
#include "pickers/BuscaCliente.h"

namespace {

constexpr int kClientes = 200'000;
constexpr int kPedidos = 2'000'000;

struct Busca {
  const char* nome;
  Cliente::Busca busca;
  QString prefixo;
  int limite = 0;
};

// The rows the dialog would list, read as it reads them.
void BM_Search(benchmark::State& state, QString conexao, Busca b) {
  Cliente::Lista opcoes{true, true};
  opcoes.resumo = Cliente::temResumo(conexao);
  opcoes.limite = b.limite;
  const Localizar::Sql sql = Cliente::lista(b.busca, b.prefixo, opcoes);
  int linhas = 0;
  for (auto _ : state) {
    Recordset rs(sql.texto, sql.valores, conexao);
    linhas = rs.RecordCount();
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) benchmark::DoNotOptimize(rs.value(QStringLiteral("SomaPedidos")));
  }
  state.counters["rows"] = linhas;
}

void BM_Count(benchmark::State& state, QString conexao, Busca b) {
  const Localizar::Sql sql = Cliente::contagem(b.busca, b.prefixo);
  int linhas = 0;
  for (auto _ : state) linhas = ValorUnico(sql.texto, sql.valores, conexao).toInt();
  state.counters["rows"] = linhas;
}

// How SQLite runs a search: an index range, each client's statistics read
// by key, no sort.
void mostraPlano(const QString& conexao, const Busca& b) {
  Cliente::Lista opcoes{true, true};
  opcoes.resumo = Cliente::temResumo(conexao);
  const Localizar::Sql sql = Cliente::lista(b.busca, b.prefixo, opcoes);
  Recordset plano(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.texto, sql.valores, conexao);
  std::fprintf(stderr, "plan of %s:\n", b.nome);
  for (const QVariantList& linha : plano.rows()) std::fprintf(stderr, "  %s\n", qPrintable(linha.value(3).toString()));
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
  // What an operator has typed when the list narrows: part of a number, a
  // first name and surname, a street.
  const QString telefone = telefoneDemo(4242, o.seed).left(4);
  const Busca buscas[] = {{"telephone", Cliente::Busca::Telefone, telefone},
                          {"name", Cliente::Busca::Nome, QStringLiteral("MARIA SOU")},
                          {"street", Cliente::Busca::Endereco, QStringLiteral("TIRADEN")}};
  for (const Busca& b : buscas) {
    mostraPlano(conexao, b);
    for (const auto& [tipo, fn] : {std::pair{"search", &BM_Search}, std::pair{"count", &BM_Count}})
      benchmark::RegisterBenchmark(
          QStringLiteral("client_%1/%2 \"%3\"").arg(QLatin1String(tipo), QLatin1String(b.nome), b.prefixo).toUtf8(), fn,
          conexao, b)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
  }
  // The dialog's opening: the first part of the list, shown at once, and
  // every client, in key order, as the whole list ends up.
  const Busca todos{"all", Cliente::Busca::Todos, QString()};
  mostraPlano(conexao, todos);
  benchmark::RegisterBenchmark(
      QStringLiteral("client_search/all, first %1 (opening)").arg(BuscaCliente::kLoteLista).toUtf8(), BM_Search,
      conexao, Busca{"all", Cliente::Busca::Todos, QString(), BuscaCliente::kLoteLista})
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  for (const auto& [tipo, fn] : {std::pair{"search", &BM_Search}, std::pair{"count", &BM_Count}})
    benchmark::RegisterBenchmark(QStringLiteral("client_%1/all (opening)").arg(QLatin1String(tipo)).toUtf8(), fn,
                                 conexao, todos)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
