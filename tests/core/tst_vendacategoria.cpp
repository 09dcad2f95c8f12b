#include <sqlite3.h>

#include <QtTest>
#include <optional>

#include "core/Dados.h"
#include "core/Migracao.h"
#include "core/OrderStorage.h"
#include "core/Relatorios.h"
#include "core/Schema.h"
#include "core/SqliteFunctions.h"
#include "tests/common/TestProgram.h"
#include "tests/orders/PedidoExemplo.h"

// The category sales figures, from the sales summary or, in a database
// not yet brought up to it, from the items themselves.
namespace {

// Orders every two thirds of a day from 2025-12-01 to about 2026-08-28
// (every fifth at 23:59 of its day; every seventh number missing), and
// items of existing and missing orders: categories and names in mixed
// letter case, the empty category (a discount entered before any product)
// and a Null one, Null quantities.
void fixture() {
  Executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                         "INSERT INTO TB_Pedido (ped_Ono, ped_cli_Telefone, ped_Data, ped_Total, ped_Status) "
                         "SELECT i, '3333-0000', date('2025-12-01', '+' || (i * 2 / 3) || ' days') || "
                         "CASE WHEN i % 5 = 0 THEN ? ELSE '' END, 10, 'CONCLUIDO' FROM n WHERE i % 7 <> 0"),
          {QStringLiteral(" 23:59:00")}, kCnBanco);
  Executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1300) "
                         "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total, ite_cat) "
                         "SELECT i % 420 + 1, CASE i % 4 WHEN 0 THEN 'Mussarela' WHEN 1 THEN 'MUSSARELA' "
                         "WHEN 2 THEN 'coca' ELSE 'Calabresa' END, CASE WHEN i % 11 = 0 THEN NULL ELSE i % 3 END, 1, "
                         "(i % 50) + 0.25, CASE i % 5 WHEN 0 THEN 'PIZZAS' WHEN 1 THEN 'pizzas' WHEN 2 THEN 'Bebidas' "
                         "WHEN 3 THEN 'BEBIDAS' WHEN 4 THEN CASE WHEN i % 2 = 0 THEN '' END END FROM n"),
          {}, kCnBanco);
}

void migra() {
  atualizaTamanhoNomeItem(kCnBanco);
  migraBanco(kCnBanco);
  QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
}

// A database brought up to the item report index, without the sales
// summary that came after it: the report reads the items themselves.
void migraSemResumo() {
  migra();
  const Recordset gatilhos(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'TR\\_%\\_Venda\\_%' "
                     "ESCAPE '\\'"),
      {}, kCnBanco);
  QCOMPARE(gatilhos.rows().size(), 6);
  for (const QVariantList& g : gatilhos.rows())
    Executa(QStringLiteral("DROP TRIGGER ") + g[0].toString(), {}, kCnBanco);
  Executa(QStringLiteral("DROP TABLE TB_Venda_Resumo"), {}, kCnBanco);
  Executa(QStringLiteral("PRAGMA user_version = 10"), {}, kCnBanco);
}

// The report's rows as "CATEGORY|NAME|quantity|cents" lines.
QStringList linhas(const TabelaRelatorio& t) {
  QStringList l;
  for (int r = 0; r < t.linhas(); ++r) {
    const QVariant q = t.valor(r, 2), v = t.valor(r, 3);
    l << QStringLiteral("%1|%2|%3|%4")
             .arg(t.valor(r, 0).isNull() ? QStringLiteral("<null>") : t.valor(r, 0).toString().toUpper(),
                  t.valor(r, 1).toString().toUpper(), q.isNull() ? QStringLiteral("<null>") : q.toString(),
                  v.isNull() ? QStringLiteral("<null>") : QString::number(qRound64(v.toDouble() * 100)));
  }
  return l;
}

// The same figures grouped by the database itself.
QStringList esperado(const std::optional<Periodo>& periodo, const std::optional<QString>& categoria) {
  QString sql = QStringLiteral(
      "SELECT ite_cat, ite_Nome, sum(ite_Quantidade), sum(ite_Total) FROM TB_Item JOIN TB_Pedido ON ped_Ono = "
      "ite_Ono WHERE 1 = 1");
  QVariantList params;
  if (periodo) {
    sql += QStringLiteral(" AND date(ped_Data) BETWEEN ? AND ?");
    params << periodo->inicio.toString(Qt::ISODate) << periodo->fim.toString(Qt::ISODate);
  }
  if (categoria) {
    sql += QStringLiteral(" AND ite_cat = ?");
    params << *categoria;
  }
  sql += QStringLiteral(" GROUP BY ite_cat, ite_Nome ORDER BY ite_cat, ite_Nome");
  const Recordset rs(sql, params, kCnBanco);
  QStringList l;
  for (const QVariantList& r : rs.rows())
    l << QStringLiteral("%1|%2|%3|%4")
             .arg(r[0].isNull() ? QStringLiteral("<null>") : r[0].toString().toUpper(), r[1].toString().toUpper(),
                  r[2].isNull() ? QStringLiteral("<null>") : r[2].toString(),
                  r[3].isNull() ? QStringLiteral("<null>") : QString::number(qRound64(r[3].toDouble() * 100)));
  return l;
}

// The plan of every statement run on cnBanco's handle that reads items.
struct Planos {
  QStringList sql;
  static int anota(unsigned, void* ctx, void* p, void*) {
    const char* texto = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
    if (texto && QByteArray(texto).contains("ite_cat") && !QByteArray(texto).startsWith("EXPLAIN"))
      static_cast<Planos*>(ctx)->sql << QString::fromUtf8(texto);
    return 0;
  }
};

}  // namespace

class TstVendaCategoria : public QObject {
  Q_OBJECT

 private slots:
  void sameFiguresAsTheDatabase_data() {
    QTest::addColumn<int>("migrado");  // 0 not at all, 1 up to the item index, 2 with the summary
    QTest::addColumn<std::optional<Periodo>>("periodo");
    QTest::addColumn<std::optional<QString>>("categoria");
    const std::optional<Periodo> longo = Periodo{QDate(2025, 12, 20), QDate(2026, 7, 31)};
    const std::optional<Periodo> curto = Periodo{QDate(2026, 3, 1), QDate(2026, 3, 20)};
    for (const int migrado : {0, 1, 2}) {
      const char* m = migrado == 2 ? "from the sales summary" : (migrado ? "with the item index" : "without it");
      const std::optional<QString> todas;
      QTest::addRow("long period, %s", m) << migrado << longo << todas;
      QTest::addRow("long period, one category, %s", m) << migrado << longo << std::optional(QStringLiteral("pizzas"));
      QTest::addRow("every order, %s", m) << migrado << std::optional<Periodo>() << todas;
      QTest::addRow("short period, %s", m) << migrado << curto << todas;
      QTest::addRow("period of one day, %s", m)
          << migrado << std::optional<Periodo>(Periodo{QDate(2026, 1, 4), QDate(2026, 1, 4)}) << todas;
      // The empty category holds its own items only, not every category's.
      QTest::addRow("the empty category, %s", m) << migrado << longo << std::optional(QString(""));
      QTest::addRow("the empty category, every order, %s", m)
          << migrado << std::optional<Periodo>() << std::optional(QString(""));
      QTest::addRow("a category spelt in other letter case, %s", m)
          << migrado << std::optional<Periodo>() << std::optional(QStringLiteral("Bebidas"));
    }
  }
  void sameFiguresAsTheDatabase() {
    QFETCH(int, migrado);
    QFETCH(std::optional<Periodo>, periodo);
    QFETCH(std::optional<QString>, categoria);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    fixture();
    if (migrado == 1) migraSemResumo();
    if (migrado == 2) migra();
    CriterioVendaCategoria c;
    c.periodo = periodo;
    c.categoria = categoria;
    const QStringList e = esperado(periodo, categoria);
    QVERIFY(e.size() > 1);
    QCOMPARE(linhas(dadosVendaCategoria(c)), e);
  }

  // The sales summary follows every change to items and orders: after
  // each, the report gives the database's own grouping of the raw rows.
  void summaryFollowsEveryChange_data() {
    QTest::addColumn<QStringList>("mudancas");
    QTest::newRow("an item added") << QStringList{
        "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Total, ite_cat) VALUES (3, 'Nova', 2, 7.5, "
        "'Pizzas')"};
    QTest::newRow("an item of a missing order, then the order") << QStringList{
        "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Total, ite_cat) VALUES (7, "
        "'Nova', 2, 7.5, 'Pizzas')",
        "INSERT INTO TB_Pedido (ped_Ono, ped_Data) VALUES (7, '2026-01-05')"};
    QTest::newRow("an item changed in every column summed") << QStringList{
        "UPDATE TB_Item SET ite_cat = 'BEBIDAS', ite_Nome = 'coca', ite_Quantidade = 5, ite_Total = 1.1 "
        "WHERE rowid IN (10, 11, 12)"};
    QTest::newRow("items moved to another order, and to a missing one") << QStringList{
        "UPDATE TB_Item SET ite_Ono = 300 WHERE ite_Ono = 2", "UPDATE TB_Item SET ite_Ono = 14 WHERE ite_Ono = 3"};
    QTest::newRow("items deleted") << QStringList{"DELETE FROM TB_Item WHERE ite_Ono BETWEEN 10 AND 40"};
    QTest::newRow("an order moved to another day")
        << QStringList{"UPDATE TB_Pedido SET ped_Data = '2025-12-25' WHERE ped_Ono = 200"};
    QTest::newRow("an order given the number of a missing one")
        << QStringList{"UPDATE TB_Pedido SET ped_Ono = 7 WHERE ped_Ono = 8"};
    QTest::newRow("orders deleted, then their items")
        << QStringList{"DELETE FROM TB_Pedido WHERE ped_Ono < 50", "DELETE FROM TB_Item WHERE ite_Ono < 30"};
    QTest::newRow("Nulls in every column, then zeros")
        << QStringList{"UPDATE TB_Item SET ite_Quantidade = NULL, ite_Total = NULL WHERE ite_Ono IN (5, 6)",
                       "UPDATE TB_Item SET ite_cat = NULL, ite_Nome = NULL WHERE ite_Ono = 9",
                       "UPDATE TB_Pedido SET ped_Data = NULL WHERE ped_Ono = 10",
                       "UPDATE TB_Item SET ite_Quantidade = 0, ite_Total = 0 WHERE ite_Ono = 6"};
    QTest::newRow("every item deleted") << QStringList{"DELETE FROM TB_Item"};
  }
  void summaryFollowsEveryChange() {
    QFETCH(QStringList, mudancas);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    fixture();
    migra();
    for (const QString& m : mudancas) Executa(m, {}, kCnBanco);
    const std::optional<Periodo> longo = Periodo{QDate(2025, 12, 20), QDate(2026, 7, 31)};
    for (const std::optional<Periodo>& periodo : {std::optional<Periodo>(), longo})
      for (const std::optional<QString>& categoria :
           {std::optional<QString>(), std::optional(QStringLiteral("pizzas")), std::optional(QString(""))}) {
        CriterioVendaCategoria c;
        c.periodo = periodo;
        c.categoria = categoria;
        QCOMPARE(linhas(dadosVendaCategoria(c)), esperado(periodo, categoria));
      }
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Venda_Resumo WHERE res_Itens <= 0")).toInt(), 0);
  }

  // An order stored as the order window stores it counts at once.
  void anOrderStoredCountsAtOnce() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    fixture();
    migra();
    const QString itens = QStringLiteral("SELECT count(*) FROM TB_Item");
    const int antes = ValorUnico(itens).toInt();
    // Items already stored under the number it takes count from now on too.
    QVERIFY(storeOrder(pedidoExemplo()) > 0);
    QCOMPARE(ValorUnico(itens).toInt(), antes + 2);
    QCOMPARE(linhas(dadosVendaCategoria({})), esperado(std::nullopt, {}));
  }

  // Without the summary, the items of a short or a long period come from
  // the item report index alone, through the join, in one statement.
  void itemsComeFromTheReportIndex_data() {
    QTest::addColumn<Periodo>("periodo");
    QTest::addColumn<QString>("leitura");
    QTest::newRow("short period") << Periodo{QDate(2026, 3, 1), QDate(2026, 3, 20)}
                                  << QStringLiteral("SEARCH i USING COVERING INDEX IX_Item_Relatorio (ite_Ono=?)");
    QTest::newRow("long period") << Periodo{QDate(2025, 12, 1), QDate(2026, 12, 31)}
                                 << QStringLiteral("SEARCH i USING COVERING INDEX IX_Item_Relatorio (ite_Ono=?)");
  }
  void itemsComeFromTheReportIndex() {
    QFETCH(Periodo, periodo);
    QFETCH(QString, leitura);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    fixture();
    migraSemResumo();
    sqlite3* db = sqliteHandle(cnBanco());
    Planos planos;
    Transaction t(kCnBanco);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Planos::anota, &planos);
    CriterioVendaCategoria c;
    c.periodo = periodo;
    const TabelaRelatorio lidas = dadosVendaCategoria(c);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    QVERIFY(lidas.linhas() > 0);
    QCOMPARE(planos.sql.size(), 1);
    // Prepared on the handle: its values are left unbound.
    const QByteArray explica = "EXPLAIN QUERY PLAN " + planos.sql[0].toUtf8();
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, explica.constData(), -1, &st, nullptr), SQLITE_OK);
    QStringList plano;
    while (sqlite3_step(st) == SQLITE_ROW)
      plano << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    QVERIFY2(plano.contains(leitura), qPrintable(plano.join(u'\n')));
  }
};

FRUMENTO_CORE_TEST_MAIN(TstVendaCategoria)
#include "tst_vendacategoria.moc"
