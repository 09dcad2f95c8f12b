// The printable reports on two demo pizzerias: a busy one (200,000 orders a
// year) for a month and a year, and a large one (2,000,000 orders over two
// years) for the whole period. Each report's data is read and its first
// page laid out, as the preview shows it; beside it, the rows the report
// reads, read by a bare sqlite3_step loop on the same connection: a lower
// limit for the report. peak_rss_mb is the process's peak memory so far;
// longest_unanswered_ms the longest the screen's thread went without a turn
// of its event loop (the window neither painting nor taking a key), and
// longest_work_ms the most it worked in one such stretch. The largest
// reports are also shown in the preview and taken to their last page.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <ctime>
#include <functional>

#include "bench/DemoData.h"
#include "bench/MedeJanela.h"
#include "core/Dados.h"
#include "core/Relatorios.h"
#include "core/SqliteFunctions.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportOffScreen.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPreview.h"
#include "reports/engine/ReportPrinter.h"

namespace {

struct Banco {
  QString arquivo;
  DemoOptions opcoes;
};

struct Caso {
  const Banco* banco;
  QString sql;  // the bare SELECT of the report's rows
  QVariantList params;
  std::function<qint64()> relatorio;  // data and first page; returns the rows
};

// cnBanco on the case's database.
void usa(const Banco& b) {
  static const Banco* aberto = nullptr;
  if (aberto == &b) return;
  openSqlite(kCnBanco, b.arquivo);
  aberto = &b;
}

void BM_Select(benchmark::State& state, const Caso* c) {
  usa(*c->banco);
  sqlite3* db = sqliteHandle(cnBanco());
  qint64 linhas = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = c->sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      return;
    }
    for (int i = 0; i < c->params.size(); ++i) {
      const QByteArray v = c->params[i].toString().toUtf8();
      sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    const int n = sqlite3_column_count(st);
    linhas = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
            break;
          case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(st, i));
            break;
          default:
            benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            break;
        }
      }
      ++linhas;
    }
    sqlite3_finalize(st);
  }
  state.counters["rows"] = double(linhas);
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

void BM_Relatorio(benchmark::State& state, const Caso* c) {
  usa(*c->banco);
  qint64 linhas = 0;
  double maior = 0, trabalho = 0;
  for (auto _ : state) {
    Batimento b;
    linhas = c->relatorio();
    maior = std::max(maior, b.maiorMs());
    trabalho = std::max(trabalho, b.maiorTrabalhoMs());
  }
  state.counters["rows"] = double(linhas);
  state.counters["longest_unanswered_ms"] = maior;
  state.counters["longest_work_ms"] = trabalho;
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

// The report in its preview at the first page, painted, then its "last
// page" button: until the last page is painted.
void BM_UltimaPagina(benchmark::State& state, const Banco* b, const std::function<ReportLayout()>& relatorio) {
  usa(*b);
  const ReportLayout r = relatorio();
  int paginas = 0;
  double maior = 0, trabalho = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ReportPreview* previa = ReportPreview::showReport(r);
    auto* ultima = previa->findChild<QToolButton*>(QStringLiteral("last"));
    QCoreApplication::processEvents();
    previa->repaint();
    state.ResumeTiming();
    Batimento batida;
    ultima->click();
    while (!previa->pages().complete() || previa->currentPage() + 1 < previa->pages().laidOut())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Painted as the window paints, at a turn of its own.
    QCoreApplication::processEvents();
    maior = std::max(maior, batida.maiorMs());
    trabalho = std::max(trabalho, batida.maiorTrabalhoMs());
    paginas = previa->pages().laidOut();
    state.PauseTiming();
    delete previa;
    state.ResumeTiming();
  }
  state.counters["pages"] = paginas;
  state.counters["longest_unanswered_ms"] = maior;
  state.counters["longest_work_ms"] = trabalho;
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

ReportLayout comDados(ReportLayout r, const TabelaRelatorio& t) {
  r.setDataSource(ReportData(t));
  r.setTitle(QStringLiteral("domingo, 13 de dezembro de 2026"));
  return r;
}

// A report's read, as its window makes it: away from the screen's thread.
template <class F>
auto le(F f) {
  using T = decltype(f());
  return reportOffScreen<T>(std::function<T()>(f));
}

// The first page, as the preview shows it at once: planned away from the
// screen's thread, as the window does.
qint64 pagina(ReportLayout r, const TabelaRelatorio& t) {
  r = comDados(std::move(r), t);
  const ReportPages p = le([&] {
    ReportPages planned(r);
    planned.hasPage(0);
    return planned;
  });
  benchmark::DoNotOptimize(p.page(0));
  return t.linhas();
}

// Real and CPU time summed over the stretches between start() and stop();
// CPU of every thread of the process.
class Stopwatch {
 public:
  void start() {
    m_real.start();
    m_cpuAtStart = processCpu();
  }
  void stop() {
    m_realNs += m_real.nsecsElapsed();
    m_cpu += processCpu() - m_cpuAtStart;
  }
  double realSeconds() const { return double(m_realNs) / 1e9; }
  double cpuSeconds() const { return m_cpu; }

 private:
  static double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  }
  QElapsedTimer m_real;
  qint64 m_realNs = 0;
  double m_cpuAtStart = 0;
  double m_cpu = 0;
};

QVariantList periodo(const Periodo& p) {
  return {p.inicio.toString(Qt::ISODate), p.fim.addDays(1).toString(Qt::ISODate)};
}

// The database in arquivo, kept between runs when it exists (making it
// takes longer than the runs themselves); the day it was made on is kept
// beside it, so that the periods stay the same.
bool prepara(Banco& b) {
  QFile dia(b.arquivo + QStringLiteral(".today"));
  if (QFileInfo::exists(b.arquivo) && dia.open(QIODevice::ReadOnly)) {
    b.opcoes.today = QDate::fromString(QString::fromLatin1(dia.readAll().trimmed()), Qt::ISODate);
    openSqlite(kCnBanco, b.arquivo);
    return atualizaEsquemaDemo(kCnBanco);
  }
  QFile::remove(b.arquivo);
  if (!abreBancoDemo(b.arquivo, b.opcoes, kCnBanco, true)) return false;
  if (dia.open(QIODevice::WriteOnly)) dia.write(b.opcoes.today.toString(Qt::ISODate).toLatin1());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's heap policy, as Frumento sets it; BENCH_REPORTS_NO_TOP_PAD
  // runs without it, to see what printing gains by it.
  if (!qEnvironmentVariableIsSet("BENCH_REPORTS_NO_TOP_PAD")) ReportPrinter::keepPageBuffers();
  // No display needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // BENCH_REPORTS_DB keeps the large database in that file between runs,
  // and the busy one beside it (".year").
  QTemporaryDir dir;
  const QString guardado = qEnvironmentVariable("BENCH_REPORTS_DB");
  Banco grande{guardado.isEmpty() ? dir.filePath(QStringLiteral("large.db")) : guardado, {}};
  grande.opcoes.clients = 100'000;
  grande.opcoes.orders = 2'000'000;
  Banco ano{grande.arquivo + QStringLiteral(".year"), {}};
  ano.opcoes.clients = 20'000;
  ano.opcoes.orders = 400'000;  // 200,000 a year
  if (!prepara(ano) || !prepara(grande)) return 1;

  // The listings read the period's orders by number.
  const QString faixa = QStringLiteral(" WHERE ped_Data >= ? AND ped_Data < ? ORDER BY ped_Ono");
  const QString pedidos =
      QStringLiteral("SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido") + faixa;
  const QString formas = QStringLiteral(
      "SELECT ped_Forma_Pagamento, CAST(round(ped_Total * 100) AS INTEGER) FROM TB_Pedido "
      "WHERE ped_Data >= ? AND ped_Data < ?");
  const QString entregas =
      QStringLiteral("SELECT ped_Ono, ped_Entregador, ped_Status, ped_Total FROM TB_Pedido") + faixa;
  const QString categorias = QStringLiteral(
      "SELECT res_cat, res_Nome, res_Quantidade, res_Total FROM TB_Venda_Resumo WHERE res_Data >= ? AND res_Data < ?");

  QList<std::pair<QString, Caso>> casos;
  const auto periodos = {
      std::tuple{QStringLiteral("month"), &ano, Periodo{ano.opcoes.today.addMonths(-1).addDays(1), ano.opcoes.today}},
      std::tuple{QStringLiteral("year"), &ano, Periodo{ano.opcoes.today.addYears(-1).addDays(1), ano.opcoes.today}},
      std::tuple{QStringLiteral("two_years_2m"), &grande,
                 Periodo{grande.opcoes.today.addYears(-2), grande.opcoes.today}}};
  for (const auto& [nome, banco, p] : periodos) {
    casos.append({QStringLiteral("orders_by_period/") + nome,
                  {banco, pedidos, periodo(p), [p] {
                     CriterioPedidos c;
                     c.tipo = CriterioPedidos::PorPeriodo;
                     c.periodo = p;
                     const DadosPedidos d = le([&] { return dadosRelatorioPedidos(c, QStringLiteral("ped_Ono")); });
                     ReportLayout r = drpRel_Pedidos();
                     const TextosResumo s = textosResumo(d.resumo);
                     r.setCaption(QStringLiteral("Section5"), QStringLiteral("lblFormaPagamento"), s.formas);
                     r.setCaption(QStringLiteral("Section5"), QStringLiteral("lblTotal"), d.total.formatReais());
                     return pagina(std::move(r), d.detalhe);
                   }}});
    casos.append({QStringLiteral("payment_methods/") + nome,
                  {banco, formas, periodo(p), [p] {
                     return pagina(drpRel_Forma_Pagamento(), le([&] { return dadosFormaPagamento(p, kTodos); }));
                   }}});
    casos.append({QStringLiteral("delivery_persons/") + nome,
                  {banco, entregas, periodo(p),
                   [p] { return pagina(drpRel_Entregador(), le([&] { return dadosEntregador(p, kTodos); })); }}});
    casos.append({QStringLiteral("category_sales/") + nome,
                  {banco, categorias, periodo(p), [p] {
                     CriterioVendaCategoria c;
                     c.periodo = p;
                     return pagina(drpRel_Venda_Categoria(), le([&] { return dadosVendaCategoria(c); }));
                   }}});
  }
  for (Banco* b : {&ano, &grande}) {
    const QString sufixo = b == &ano ? QStringLiteral("year") : QStringLiteral("two_years_2m");
    casos.append({QStringLiteral("orders_all_by_total/") + sufixo,
                  {b,
                   QStringLiteral("SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido "
                                  "ORDER BY ped_Total, ped_Ono"),
                   {},
                   [] {
                     const DadosPedidos d = le([&] { return dadosRelatorioPedidos({}, QStringLiteral("ped_Total")); });
                     return pagina(drpRel_Pedidos(), d.detalhe);
                   }}});
    casos.append({QStringLiteral("client_list_by_name/") + sufixo,
                  {b, QStringLiteral("SELECT * FROM TB_Cliente ORDER BY cli_Nome, cli_ID"), {}, [] {
                     return pagina(drpRel_Clientes(), le([&] { return dadosClientes(QStringLiteral("cli_Nome")); }));
                   }}});
    casos.append({QStringLiteral("product_list_by_price/") + sufixo,
                  {b, QStringLiteral("SELECT * FROM TB_Produto ORDER BY pro_Preco, pro_ID"), {}, [] {
                     return pagina(drpRel_Produtos(), le([&] { return dadosProdutos(QStringLiteral("pro_Preco")); }));
                   }}});
  }

  for (const auto& [nome, caso] : casos) {
    const Caso* c = &caso;
    for (const char* tipo : {"select", "report"}) {
      const bool select = tipo[0] == 's';
      benchmark::RegisterBenchmark(qPrintable(QStringLiteral("reports/%1/%2").arg(nome, QLatin1String(tipo))),
                                   [c, select](benchmark::State& s) { select ? BM_Select(s, c) : BM_Relatorio(s, c); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1)
          ->Repetitions(3);
    }
  }
  const auto ultimaPagina = [&grande](const char* nome, std::function<ReportLayout()> relatorio) {
    benchmark::RegisterBenchmark(nome,
                                 [&grande, relatorio](benchmark::State& s) { BM_UltimaPagina(s, &grande, relatorio); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3);
  };
  ultimaPagina("reports/delivery_persons/all_2m/last_page",
               [] { return comDados(drpRel_Entregador(), dadosEntregador(std::nullopt, kTodos)); });
  ultimaPagina("reports/client_list_by_name/two_years_2m/last_page",
               [] { return comDados(drpRel_Clientes(), dadosClientes(QStringLiteral("cli_Nome"))); });
  // The whole order report of a busy year, as "Exportar" writes it: every
  // page laid out, and the same pages written to a PDF under the progress
  // the window shows. The export should cost at most about twice the layout.
  ReportLayout todos;
  const auto preparaTodos = [&ano, &todos] {
    if (!todos.name.isEmpty()) return;
    usa(ano);
    const DadosPedidos d = dadosRelatorioPedidos({}, QStringLiteral("ped_Ono"));
    todos = drpRel_Pedidos();
    todos.setDataSource(ReportData(d.detalhe));
    todos.setTitle(QStringLiteral("domingo, 13 de dezembro de 2026"));
  };
  const auto layOutEveryPage = [&todos] {
    const ReportPages p(todos);
    const int paginas = p.count();
    for (int i = 0; i < paginas; ++i) benchmark::DoNotOptimize(p.page(i));
    return paginas;
  };
  benchmark::RegisterBenchmark("reports/orders_all_year/layout_every_page",
                               [&](benchmark::State& s) {
                                 preparaTodos();
                                 int paginas = 0;
                                 for (auto _ : s) paginas = layOutEveryPage();
                                 s.counters["pages"] = paginas;
                                 s.counters["peak_rss_mb"] = picoMemoriaMb();
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  // Each run lays the pages out alone as well (not in its time), so that the
  // ratio compares the two on the same machine at the same moment; CPU is the
  // whole process's. BENCH_REPORTS_PDF keeps the export in that file.
  const QString kept = qEnvironmentVariable("BENCH_REPORTS_PDF");
  const QString pdf = kept.isEmpty() ? dir.filePath(QStringLiteral("todos.pdf")) : kept;
  benchmark::RegisterBenchmark("reports/orders_all_year/export_pdf",
                               [&](benchmark::State& s) {
                                 preparaTodos();
                                 int paginas = 0;
                                 Stopwatch layout, export_;
                                 for (auto _ : s) {
                                   s.PauseTiming();
                                   layout.start();
                                   benchmark::DoNotOptimize(layOutEveryPage());
                                   layout.stop();
                                   s.ResumeTiming();
                                   export_.start();
                                   const bool ok = ReportPrinter::writePdf(todos, pdf, [&](int feitas, int total) {
                                     if (total >= 0) paginas = total;
                                     benchmark::DoNotOptimize(feitas);
                                     return true;
                                   });
                                   export_.stop();
                                   if (!ok) s.SkipWithError("the PDF was not written");
                                 }
                                 s.counters["pages"] = paginas;
                                 s.counters["pdf_mb"] = double(QFileInfo(pdf).size()) / 1e6;
                                 s.counters["layout_s"] = layout.realSeconds();
                                 s.counters["layout_cpu_s"] = layout.cpuSeconds();
                                 s.counters["export_s"] = export_.realSeconds();
                                 s.counters["export_cpu_s"] = export_.cpuSeconds();
                                 s.counters["export_to_layout"] = export_.realSeconds() / layout.realSeconds();
                                 s.counters["export_to_layout_cpu"] = export_.cpuSeconds() / layout.cpuSeconds();
                                 s.counters["peak_rss_mb"] = picoMemoriaMb();
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  // The same report printed, as a print queue gets it: Qt's own PDF engine.
  const QString impresso = dir.filePath(QStringLiteral("impresso.pdf"));
  benchmark::RegisterBenchmark("reports/orders_all_year/print_pdf",
                               [&](benchmark::State& s) {
                                 preparaTodos();
                                 for (auto _ : s) {
                                   QPrinter printer(QPrinter::HighResolution);
                                   printer.setOutputFormat(QPrinter::PdfFormat);
                                   printer.setOutputFileName(impresso);
                                   printer.setPageSize(QPageSize(QPageSize::A4));
                                   if (!ReportPrinter::print(todos, &printer)) s.SkipWithError("nothing was printed");
                                 }
                                 s.counters["pdf_mb"] = double(QFileInfo(impresso).size()) / 1e6;
                                 s.counters["peak_rss_mb"] = picoMemoriaMb();
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
