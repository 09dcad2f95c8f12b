// One keystroke of the client find dialog on a large demo pizzeria. Through
// the real dialogs, shown offscreen, until the list's first rows are
// painted: the find and pick dialogs opened, a first character typed in a
// box and the box emptied again, and Ctrl+End or the scroll bar taking the
// whole list to its last client; peak_rss_mb is the process's peak memory
// since the set-up (these run first). Then the list queries read in full, with each
// client's order statistics, by telephone, name and street prefix, beside
// the same filter's plain row count, and the whole list (every client with
// statistics). BENCH_SEARCH_DB names a demo database kept between runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DemoData.h"
#include "bench/MedeJanela.h"
#include "core/Cliente.h"
#include "core/Dados.h"
#include "pickers/BuscaCliente.h"
#include "pickers/FrmLocalizar_Cliente.h"
#include "pickers/FrmSelecionar_Cliente.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "ui/ListaView.h"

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

BuscaCliente* abreDialogo(bool escolha) {
  BuscaCliente* d = escolha ? static_cast<BuscaCliente*>(frmSelecionar_Cliente()) : frmLocalizar_Cliente();
  FormRegistry::show(d, false);
  return d;
}

// The dialog opened (the whole table listed).
void BM_Abre(benchmark::State& state, bool escolha) {
  medeAbertura(state, [&] { return abreDialogo(escolha)->lstLista; });
}

// A box of the find dialog.
void BM_Digita(benchmark::State& state, Cliente::Busca busca, QString antes, QString depois) {
  BuscaCliente* d = abreDialogo(false);
  linhasNaTela(d->lstLista);
  QLineEdit* caixa = d->mskTelefone;
  if (busca == Cliente::Busca::Nome) {
    d->optNome_Click();
    caixa = d->txtNome;
  } else if (busca == Cliente::Busca::Endereco) {
    d->optEndereco_Click();
    caixa = d->txtEndereco;
  }
  medeDigitacao(state, d->lstLista, caixa, antes, depois);
}

// The dialog opened on every client, then its end reached; logo: at once
// after the name box is emptied, before the list is counted.
void BM_FimDaLista(benchmark::State& state, bool escolha, bool barra, bool logo) {
  BuscaCliente* d = abreDialogo(escolha);
  linhasNaTela(d->lstLista);
  const auto digita = [d] {
    d->txtNome->setText(QStringLiteral("M"));
    d->txtNome->clear();
  };
  medeFimDaLista(state, d->lstLista, barra, logo ? std::function<void()>(digita) : nullptr);
  fechaJanela(d);
}

// Each keystroke of searches that begin with a wildcard, as an operator
// types them: digits anywhere in a telephone, a surname anywhere in a name,
// a word anywhere in a street.
void registraCuringaNoInicio() {
  const struct {
    const char* caixa;
    Cliente::Busca busca;
    const char* texto;
  } buscas[] = {{"telephone", Cliente::Busca::Telefone, "%0014"},
                {"name", Cliente::Busca::Nome, "%SILVA"},
                {"street", Cliente::Busca::Endereco, "%VARGAS"}};
  for (const auto& b : buscas) {
    const QString texto = QString::fromUtf8(b.texto);
    for (qsizetype n = 1; n <= texto.size(); ++n)
      benchmark::RegisterBenchmark(QStringLiteral("client_search_window/%1 \"%2\" to \"%3\"")
                                       .arg(QLatin1String(b.caixa), texto.left(n - 1), texto.left(n))
                                       .toUtf8(),
                                   BM_Digita, b.busca, texto.left(n - 1), texto.left(n))
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // No display needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  DemoOptions o;
  o.clients = kClientes;
  o.orders = kPedidos;
  if (!usaBancoDemo("BENCH_SEARCH_DB", o, dir)) return 1;
  zeraPicoMemoria();
  const QString conexao = QString(kCnAuxiliar);
  Clock::setFixed(QDateTime(o.today, QTime(20, 0)));
  // Through the dialogs: these first, before the whole lists below swell
  // the process.
  const auto janela = [](const QString& nome, auto&& fn, auto&&... args) {
    benchmark::RegisterBenchmark(("client_search_window/" + nome).toUtf8(), fn, args...)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  };
  using B = Cliente::Busca;
  janela(QStringLiteral("open find dialog"), BM_Abre, false);
  janela(QStringLiteral("open pick dialog"), BM_Abre, true);
  janela(QStringLiteral("telephone \"9\""), BM_Digita, B::Telefone, QString(), QStringLiteral("9"));
  janela(QStringLiteral("telephone emptied"), BM_Digita, B::Telefone, QStringLiteral("9"), QString());
  janela(QStringLiteral("name \"M\""), BM_Digita, B::Nome, QString(), QStringLiteral("M"));
  janela(QStringLiteral("name \"MA\""), BM_Digita, B::Nome, QStringLiteral("M"), QStringLiteral("MA"));
  janela(QStringLiteral("name emptied"), BM_Digita, B::Nome, QStringLiteral("M"), QString());
  janela(QStringLiteral("street \"T\""), BM_Digita, B::Endereco, QString(), QStringLiteral("T"));
  janela(QStringLiteral("find dialog, Ctrl+End"), BM_FimDaLista, false, false, false);
  janela(QStringLiteral("pick dialog, Ctrl+End"), BM_FimDaLista, true, false, false);
  janela(QStringLiteral("find dialog, scroll bar to its end"), BM_FimDaLista, false, true, false);
  janela(QStringLiteral("find dialog, name emptied, Ctrl+End before the count"), BM_FimDaLista, false, false, true);
  janela(QStringLiteral("pick dialog, name emptied, Ctrl+End before the count"), BM_FimDaLista, true, false, true);
  registraCuringaNoInicio();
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
  // The first page of the whole list, and every client, in key order.
  const Busca todos{"all", Cliente::Busca::Todos, QString()};
  mostraPlano(conexao, todos);
  benchmark::RegisterBenchmark(QStringLiteral("client_search/all, first %1 (opening)").arg(ListaSql::kPagina).toUtf8(),
                               BM_Search, conexao, Busca{"all", Cliente::Busca::Todos, QString(), ListaSql::kPagina})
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
