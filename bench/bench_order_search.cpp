// One keystroke of the order search on a large pizzeria (2,000,000 orders).
// Through the real window, shown offscreen, until the list's first rows are
// painted: its opening (today's orders, and a client's history), a first
// character typed in a box and the box emptied again, and Ctrl+End or the
// scroll bar taking a long list to its last order; peak_rss_mb is the
// process's peak memory since the set-up (these run first; for the whole
// lists below, since each began), and
// rss_kept_after_close_mb what a long list's window still holds once closed. Then the whole lists of
// the searches by date, telephone, name and number prefix, and a client's
// order history with its summary and the products the client orders most,
// each read in full as the window read them before it read by pages.
// The keystrokes of searches that begin with a wildcard are measured on a
// busy pizzeria's year (200,000 orders) as well. A keystroke's
// longest_unanswered_ms is the longest its window went without answering,
// longest_work_ms the most CPU its screen thread spent in one such stretch.
// BENCH_SEARCH_DB and BENCH_SEARCH_DB_200K name demo databases kept between
// runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>

#include "bench/DemoData.h"
#include "bench/MedeJanela.h"
#include "core/BuscaPedido.h"
#include "core/Dados.h"
#include "followup/FrmLocalizar_Pedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "reports/engine/ReportPrinter.h"
#include "ui/ListaView.h"

namespace {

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
  zeraPicoMemoria();
  int linhas = 0;
  for (auto _ : state) linhas = leLista(consulta(), conexao);
  state.counters["rows"] = linhas;
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

void BM_Historico(benchmark::State& state, QString conexao, QString telefone) {
  zeraPicoMemoria();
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
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

FrmLocalizar_Pedido* abreJanela(const QString& telefoneHistorico = {}) {
  FrmLocalizar_Pedido* b = frmLocalizar_Pedido();
  if (!telefoneHistorico.isEmpty()) {
    b->setOrigem(QStringLiteral("frmPedido"));
    b->setTelefone(telefoneHistorico);
  }
  FormRegistry::show(b, false);
  return b;
}

void BM_Abre(benchmark::State& state, const BancoDemo* banco, QString telefoneHistorico) {
  usaBanco(*banco);
  medeAbertura(state, [&] { return abreJanela(telefoneHistorico)->lstSelecionar_Pedido; });
}

void BM_Digita(benchmark::State& state, const BancoDemo* banco, int opcao, QString antes, QString depois) {
  usaBanco(*banco);
  FrmLocalizar_Pedido* b = abreJanela();
  linhasNaTela(b->lstSelecionar_Pedido);
  QRadioButton* const opcoes[] = {b->optTelefone, b->optNome_Cliente, b->optNumero_Pedido};
  QLineEdit* const caixas[] = {b->mskTelefone, b->txtNome_Cliente, b->txtNumero_Pedido};
  opcoes[opcao]->click();
  medeDigitacao(state, b->lstSelecionar_Pedido, caixas[opcao], antes, depois);
}

// Every order listed (the number box emptied), or a name search, then its
// end reached; logo: at once after typing, before the list is counted.
void BM_FimDaLista(benchmark::State& state, const BancoDemo* banco, bool porNome, bool barra, bool logo) {
  usaBanco(*banco);
  const double antes = residentMb();
  FrmLocalizar_Pedido* b = abreJanela();
  const auto digita = [b, porNome] {
    if (porNome) {
      b->txtNome_Cliente->setText(QStringLiteral("MA"));
      b->txtNome_Cliente->setText(QStringLiteral("M"));
    } else {
      b->txtNumero_Pedido->setText(QStringLiteral("1"));
      b->txtNumero_Pedido->clear();
    }
  };
  (porNome ? b->optNome_Cliente : b->optNumero_Pedido)->click();
  digita();
  linhasNaTela(b->lstSelecionar_Pedido);
  medeFimDaLista(state, b->lstSelecionar_Pedido, barra, logo ? std::function<void()>(digita) : nullptr);
  fechaJanela(b);
  // What the closed window kept of the memory it took.
  state.counters["rss_kept_after_close_mb"] = residentMb() - antes;
}

// Each keystroke of searches that begin with a wildcard, as an operator
// types them: digits anywhere in a telephone, a surname anywhere in a name,
// a letter no name holds, and several pieces anywhere in a name.
void registraCuringaNoInicio(const QString& grupo, const BancoDemo* banco) {
  const struct {
    const char* caixa;
    int opcao;
    const char* texto;
  } buscas[] = {{"telephone", 0, "%0014"}, {"name", 1, "%SILVA"}, {"name", 1, "%Q"}, {"name", 1, "%a%e%i%o%u%"}};
  for (const auto& b : buscas)
    registraTeclas(grupo, b.caixa, QString::fromUtf8(b.texto),
                   [banco, opcao = b.opcao](benchmark::State& s, QString antes, QString depois) {
                     BM_Digita(s, banco, opcao, antes, depois);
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
  // Through the window: these first, before the whole lists below swell the
  // process.
  const BancoDemo* g = &grande;
  const auto janela = [](const QString& nome, auto fn, auto... args) {
    registraNaJanela(QStringLiteral("order_search_window/") + nome, fn, args...);
  };
  janela(QStringLiteral("open (today's orders)"), BM_Abre, g, QString());
  janela(QStringLiteral("open history"), BM_Abre, g, telefone);
  janela(QStringLiteral("number \"1\""), BM_Digita, g, 2, QString(), QStringLiteral("1"));
  janela(QStringLiteral("number emptied"), BM_Digita, g, 2, QStringLiteral("1"), QString());
  janela(QStringLiteral("telephone \"9\""), BM_Digita, g, 0, QString(), QStringLiteral("9"));
  janela(QStringLiteral("telephone emptied"), BM_Digita, g, 0, QStringLiteral("9"), QString());
  janela(QStringLiteral("telephone \"%0014\""), BM_Digita, g, 0, QString(), QStringLiteral("%0014"));
  janela(QStringLiteral("whole telephone"), BM_Digita, g, 0, QString(), telefone);
  janela(QStringLiteral("name \"M\""), BM_Digita, g, 1, QString(), QStringLiteral("M"));
  janela(QStringLiteral("name \"MA\""), BM_Digita, g, 1, QStringLiteral("M"), QStringLiteral("MA"));
  janela(QStringLiteral("name \"%SILVA\""), BM_Digita, g, 1, QString(), QStringLiteral("%SILVA"));
  janela(QStringLiteral("name emptied"), BM_Digita, g, 1, QStringLiteral("M"), QString());
  janela(QStringLiteral("every order, Ctrl+End"), BM_FimDaLista, g, false, false, false);
  janela(QStringLiteral("every order, scroll bar to its end"), BM_FimDaLista, g, false, true, false);
  janela(QStringLiteral("every order, Ctrl+End before the count"), BM_FimDaLista, g, false, false, true);
  janela(QStringLiteral("name \"M\", Ctrl+End"), BM_FimDaLista, g, true, false, false);
  janela(QStringLiteral("name \"M\", Ctrl+End before the count"), BM_FimDaLista, g, true, false, true);
  registraCuringaNoInicio(QStringLiteral("order_search_window"), g);
  registraCuringaNoInicio(QStringLiteral("order_search_window_200k"), &bancos.ano);
  for (const auto& l : listas)
    benchmark::RegisterBenchmark(QStringLiteral("order_search/%1").arg(QLatin1String(l.nome)).toUtf8(),
                                 [&grande, l = l](benchmark::State& s) {
                                   usaBanco(grande);
                                   BM_Lista(s, QString(kCnAuxiliar), l.consulta);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("order_search/history",
                               [&grande, conexao, telefone](benchmark::State& s) {
                                 usaBanco(grande);
                                 BM_Historico(s, conexao, telefone);
                               })
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
