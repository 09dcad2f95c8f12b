// One keystroke of the client find dialog on a large demo pizzeria. Through
// the real dialogs, shown offscreen, until the list's first rows are
// painted: the find and pick dialogs opened, a first character typed in a
// box and the box emptied again, and Ctrl+End or the scroll bar taking the
// whole list to its last client; peak_rss_mb is the process's peak memory
// since the set-up (these run first). Then the list queries read in full, with each
// client's order statistics, by telephone, name and street prefix, beside
// the same filter's plain row count, and the whole list (every client with
// statistics). The keystrokes of searches that begin with a wildcard are
// measured on a busy pizzeria's year (200,000 orders) as well. A
// keystroke's longest_unanswered_ms is the longest its dialog went without
// answering, longest_work_ms the most CPU its screen thread spent in one such
// stretch. BENCH_SEARCH_DB and BENCH_SEARCH_DB_200K name demo databases
// kept between runs.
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
#include "reports/engine/ReportPrinter.h"
#include "ui/ListaView.h"

namespace {

struct Busca {
  const char* nome;
  Cliente::Busca busca;
  QString prefixo;
  int limite = 0;
};

// The rows the dialog would list, read as it reads them.
void BM_Search(benchmark::State& state, const BancoDemo* banco, QString conexao, Busca b) {
  usaBanco(*banco);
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

void BM_Count(benchmark::State& state, const BancoDemo* banco, QString conexao, Busca b) {
  usaBanco(*banco);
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
void BM_Abre(benchmark::State& state, const BancoDemo* banco, bool escolha) {
  usaBanco(*banco);
  medeAbertura(state, [&] { return abreDialogo(escolha)->lstLista; });
}

// A box of the find dialog.
void BM_Digita(benchmark::State& state, const BancoDemo* banco, Cliente::Busca busca, QString antes, QString depois) {
  usaBanco(*banco);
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
void BM_FimDaLista(benchmark::State& state, const BancoDemo* banco, bool escolha, bool barra, bool logo) {
  usaBanco(*banco);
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
// a word anywhere in a street, a letter no name holds, and several pieces
// anywhere in a name.
void registraCuringaNoInicio(const QString& grupo, const BancoDemo* banco) {
  const struct {
    const char* caixa;
    Cliente::Busca busca;
    const char* texto;
  } buscas[] = {{"telephone", Cliente::Busca::Telefone, "%0014"},
                {"name", Cliente::Busca::Nome, "%SILVA"},
                {"street", Cliente::Busca::Endereco, "%VARGAS"},
                {"name", Cliente::Busca::Nome, "%Q"},
                {"name", Cliente::Busca::Nome, "%a%e%i%o%u%"}};
  for (const auto& b : buscas)
    registraTeclas(grupo, b.caixa, QString::fromUtf8(b.texto),
                   [banco, busca = b.busca](benchmark::State& s, QString antes, QString depois) {
                     BM_Digita(s, banco, busca, antes, depois);
                   });
}

}  // namespace

int main(int argc, char** argv) {
  // The program's heap policy, as Frumento sets it: a long list's row
  // positions come from memory the heap keeps, as at the counter.
  ReportPrinter::keepPageBuffers();
  // No display needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  BancosDeBusca bancos;
  if (!bancos.prepara()) return 1;
  zeraPicoMemoria();
  const BancoDemo& grande = bancos.grande;
  const DemoOptions& o = grande.opcoes;
  const QString conexao = QString(kCnAuxiliar);
  // Through the dialogs: these first, before the whole lists below swell
  // the process.
  const BancoDemo* g = &grande;
  const auto janela = [](const QString& nome, auto fn, auto... args) {
    registraNaJanela(QStringLiteral("client_search_window/") + nome, fn, args...);
  };
  using B = Cliente::Busca;
  janela(QStringLiteral("open find dialog"), BM_Abre, g, false);
  janela(QStringLiteral("open pick dialog"), BM_Abre, g, true);
  janela(QStringLiteral("telephone \"9\""), BM_Digita, g, B::Telefone, QString(), QStringLiteral("9"));
  janela(QStringLiteral("telephone emptied"), BM_Digita, g, B::Telefone, QStringLiteral("9"), QString());
  janela(QStringLiteral("name \"M\""), BM_Digita, g, B::Nome, QString(), QStringLiteral("M"));
  janela(QStringLiteral("name \"MA\""), BM_Digita, g, B::Nome, QStringLiteral("M"), QStringLiteral("MA"));
  janela(QStringLiteral("name emptied"), BM_Digita, g, B::Nome, QStringLiteral("M"), QString());
  janela(QStringLiteral("street \"T\""), BM_Digita, g, B::Endereco, QString(), QStringLiteral("T"));
  janela(QStringLiteral("find dialog, Ctrl+End"), BM_FimDaLista, g, false, false, false);
  janela(QStringLiteral("pick dialog, Ctrl+End"), BM_FimDaLista, g, true, false, false);
  janela(QStringLiteral("find dialog, scroll bar to its end"), BM_FimDaLista, g, false, true, false);
  janela(QStringLiteral("find dialog, name emptied, Ctrl+End before the count"), BM_FimDaLista, g, false, false, true);
  janela(QStringLiteral("pick dialog, name emptied, Ctrl+End before the count"), BM_FimDaLista, g, true, false, true);
  registraCuringaNoInicio(QStringLiteral("client_search_window"), g);
  registraCuringaNoInicio(QStringLiteral("client_search_window_200k"), &bancos.ano);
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
          g, conexao, b)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
  }
  // The first page of the whole list, and every client, in key order.
  const Busca todos{"all", Cliente::Busca::Todos, QString()};
  mostraPlano(conexao, todos);
  benchmark::RegisterBenchmark(QStringLiteral("client_search/all, first %1 (opening)").arg(ListaSql::kPagina).toUtf8(),
                               BM_Search, g, conexao, Busca{"all", Cliente::Busca::Todos, QString(), ListaSql::kPagina})
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  for (const auto& [tipo, fn] : {std::pair{"search", &BM_Search}, std::pair{"count", &BM_Count}})
    benchmark::RegisterBenchmark(QStringLiteral("client_%1/all (opening)").arg(QLatin1String(tipo)).toUtf8(), fn, g,
                                 conexao, todos)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
