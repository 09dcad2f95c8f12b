// The printable reports on a large demo pizzeria (2,000,000 orders over two
// years): each report's data read and laid out on pages, for one month and
// for the whole period, beside the bare SELECT of the same rows, which
// bounds what the report can reach.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

#include "bench/DemoData.h"
#include "core/Dados.h"
#include "core/Relatorios.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportPages.h"

namespace {

constexpr int kClientes = 100'000;
constexpr int kPedidos = 2'000'000;

struct Caso {
  QString sql;  // the bare SELECT of the report's rows
  QVariantList params;
  std::function<qint64()> relatorio;  // data and pages; returns the rows
};

void BM_Select(benchmark::State& state, const Caso* c) {
  qint64 linhas = 0;
  for (auto _ : state) {
    QSqlQuery q(cnBanco());
    q.setForwardOnly(true);
    q.prepare(c->sql);
    for (const QVariant& v : c->params) q.addBindValue(v);
    if (!q.exec()) state.SkipWithError("query failed");
    const int n = q.record().count();
    linhas = 0;
    while (q.next()) {
      for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(q.value(i));
      ++linhas;
    }
  }
  state.counters["rows"] = double(linhas);
}

void BM_Relatorio(benchmark::State& state, const Caso* c) {
  qint64 linhas = 0;
  for (auto _ : state) linhas = c->relatorio();
  state.counters["rows"] = double(linhas);
}

// Lays the rows out and makes the first page, as the preview shows it.
qint64 pagina(ReportLayout r, const TabelaRelatorio& t) {
  r.setDataSource(ReportData(t));
  r.setTitle(QStringLiteral("domingo, 13 de dezembro de 2026"));
  const ReportPages p(r);
  benchmark::DoNotOptimize(p.page(0));
  benchmark::DoNotOptimize(p.count());
  return t.linhas();
}

QVariantList periodo(const Periodo& p) {
  return {p.inicio.toString(Qt::ISODate), p.fim.addDays(1).toString(Qt::ISODate)};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  DemoOptions o;
  o.clients = kClientes;
  o.orders = kPedidos;
  // BENCH_REPORTS_DB keeps the database in that file between runs (made
  // when missing): making it takes longer than the runs themselves. The
  // day it was made on is kept beside it, so that the periods stay the same.
  const QString guardado = qEnvironmentVariable("BENCH_REPORTS_DB");
  QFile dia(guardado + QStringLiteral(".today"));
  if (!guardado.isEmpty() && QFileInfo::exists(guardado) && dia.open(QIODevice::ReadOnly)) {
    o.today = QDate::fromString(QString::fromLatin1(dia.readAll().trimmed()), Qt::ISODate);
    openSqlite(kCnBanco, guardado);
    if (!atualizaEsquemaDemo(kCnBanco)) return 1;
  } else if (!abreBancoDemo(guardado.isEmpty() ? dir.filePath(QStringLiteral("large.db")) : guardado, o, kCnBanco,
                            true)) {
    return 1;
  } else if (!guardado.isEmpty() && dia.open(QIODevice::WriteOnly)) {
    dia.write(o.today.toString(Qt::ISODate).toLatin1());
  }

  const Periodo mes{o.today.addMonths(-1).addDays(1), o.today};
  const Periodo tudo{o.today.addYears(-2), o.today};
  const QString detalhePedidos = QStringLiteral(
      "SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido "
      "WHERE ped_Data >= ? AND ped_Data < ? ORDER BY ped_Ono");
  const QString formas = QStringLiteral(
      "SELECT ped_Forma_Pagamento, sum(ped_Total) FROM TB_Pedido WHERE ped_Data >= ? AND ped_Data < ? "
      "GROUP BY ped_Forma_Pagamento");
  const QString entregas = QStringLiteral(
      "SELECT ped_Ono, ped_Entregador, ped_Status, ped_Total FROM TB_Pedido WHERE ped_Data >= ? AND ped_Data < ? "
      "ORDER BY ped_Entregador");
  const QString categorias = QStringLiteral(
      "SELECT i.ite_cat, i.ite_Nome, sum(i.ite_Quantidade), sum(i.ite_Total) FROM TB_Pedido p "
      "INNER JOIN TB_Item i ON p.ped_Ono = i.ite_Ono WHERE p.ped_Data >= ? AND p.ped_Data < ? "
      "GROUP BY i.ite_cat, i.ite_Nome");

  QList<std::pair<QString, Caso>> casos;
  for (const auto& [nome, p] :
       {std::pair{QStringLiteral("month"), mes}, std::pair{QStringLiteral("two_years"), tudo}}) {
    casos.append({QStringLiteral("orders_by_period/") + nome,
                  {detalhePedidos, periodo(p), [p] {
                     CriterioPedidos c;
                     c.tipo = CriterioPedidos::PorPeriodo;
                     c.periodo = p;
                     const DadosPedidos d = dadosRelatorioPedidos(c, QStringLiteral("ped_Ono"));
                     ReportLayout r = drpRel_Pedidos();
                     const TextosResumo s = textosResumo(d.resumo);
                     r.setCaption(QStringLiteral("Section5"), QStringLiteral("lblFormaPagamento"), s.formas);
                     r.setCaption(QStringLiteral("Section5"), QStringLiteral("lblTotal"), d.total.formatReais());
                     return pagina(std::move(r), d.detalhe);
                   }}});
    casos.append(
        {QStringLiteral("payment_methods/") + nome,
         {formas, periodo(p), [p] { return pagina(drpRel_Forma_Pagamento(), dadosFormaPagamento(p, kTodos)); }}});
    casos.append({QStringLiteral("delivery_persons/") + nome,
                  {entregas, periodo(p), [p] { return pagina(drpRel_Entregador(), dadosEntregador(p, kTodos)); }}});
    casos.append({QStringLiteral("category_sales/") + nome, {categorias, periodo(p), [p] {
                                                               CriterioVendaCategoria c;
                                                               c.periodo = p;
                                                               return pagina(drpRel_Venda_Categoria(),
                                                                             dadosVendaCategoria(c));
                                                             }}});
  }
  casos.append({QStringLiteral("orders_all/no_criterion"),
                {QStringLiteral("SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido "
                                "ORDER BY ped_Total"),
                 {},
                 [] {
                   const DadosPedidos d = dadosRelatorioPedidos({}, QStringLiteral("ped_Total"));
                   return pagina(drpRel_Pedidos(), d.detalhe);
                 }}});
  casos.append({QStringLiteral("client_list/by_name"),
                {QStringLiteral("SELECT * FROM TB_Cliente ORDER BY cli_Nome"), {}, [] {
                   return pagina(drpRel_Clientes(), dadosClientes(QStringLiteral("cli_Nome")));
                 }}});
  casos.append({QStringLiteral("product_list/by_price"),
                {QStringLiteral("SELECT * FROM TB_Produto ORDER BY pro_Preco"), {}, [] {
                   return pagina(drpRel_Produtos(), dadosProdutos(QStringLiteral("pro_Preco")));
                 }}});

  for (const auto& [nome, caso] : casos) {
    const Caso* c = &caso;
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("reports/") + nome + QStringLiteral("/select")),
                                 [c](benchmark::State& s) { BM_Select(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(qPrintable(QStringLiteral("reports/") + nome + QStringLiteral("/report")),
                                 [c](benchmark::State& s) { BM_Relatorio(s, c); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
