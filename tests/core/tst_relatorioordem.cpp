// The report data sorted and grouped outside the database must come out
// exactly as the database's own ORDER BY and GROUP BY give it, on values
// that stress the comparison: nulls, integers beside reals, texts and
// blobs in a number column, names differing only in case or accent, and
// items whose order is missing.
#include <sqlite3.h>

#include <QtTest>
#include <optional>

#include "core/Dados.h"
#include "core/Money.h"
#include "core/Relatorios.h"
#include "core/SqliteFunctions.h"
#include "tests/common/TestProgram.h"

namespace {

// Runs the statement on the default connection and keeps the first column of each row as a number;
// a Null there becomes 0 through toLongLong.
QList<qint64> numerosSql(const QString& sql, const QVariantList& params = {}) {
  Recordset rs(sql, params);
  QList<qint64> r;
  for (const QVariantList& l : rs.rows()) r << l.value(0).toLongLong();
  return r;
}

// Reads the report's ped_Ono column, found by name, so its order of rows can be compared with the
// list from numerosSql.
QList<qint64> numeros(const TabelaRelatorio& t) {
  const int c = t.coluna(QStringLiteral("ped_Ono"));
  QList<qint64> r;
  for (int i = 0; i < t.linhas(); ++i) r << t.valor(i, c).toLongLong();
  return r;
}

// Orders out of their numbers' order, their values written as SQL.
void pedidos() {
  // Each total stresses the comparison differently: integers beside equal reals (5 and 5.0), a tie
  // (4.99 twice), text ('10,00', 'abc', 'ABC'), a blob, a Null, a negative, and an integer just
  // above 2^53 beside a real at 2^53. Methods and names vary only in case or accent.
  const char* linhas[] = {
      "(9, '2026-12-01', 5, 'Dinheiro', 'beta')",
      "(3, '2026-12-01', 4.99, 'DINHEIRO', NULL)",
      "(7, '2026-12-02', 5.0, 'visa', 'BETA')",
      "(1, '2026-12-02', NULL, NULL, 'Álvaro')",
      "(12, '2026-12-03', '10,00', 'VISA', 'alvaro')",
      "(4, '2026-12-03', 'abc', 'Visa', 'ALVARO')",
      "(15, '2026-12-04', x'00', 'DINHEIRO', 'zeca')",
      "(2, '2026-12-04', -1, 'dinheiro', 'Beta')",
      "(20, '2026-12-05', 5.000001, 'VISA', NULL)",
      "(6, '2026-12-05', 4.99, 'VISA', 'álvaro')",
      "(11, '2026-12-06', 9007199254740993, 'VISA', 'Zeca')",
      "(5, '2026-12-06', 9007199254740992.0, 'VISA', 'ÁLVARO')",
      "(8, '2026-12-07', 'ABC', 'VISA', 'alvarô')",
  };
  // One statement per row, so each row keeps the storage type of its literal.
  for (const char* l : linhas)
    Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, "
                           "ped_Entregador) VALUES ") +
                QString::fromUtf8(l),
            {}, kCnBanco);
}

// Orders on every day of more than a year, two a day, so that each range a
// long period is read in starts and ends among them; some stored with a
// time, one without a date, one whose date is a number and one whose
// date has words after the day.
void pedidosDeUmAno() {
  // All 843 inserts run in one transaction, committed at the end.
  Transaction t(kCnBanco);
  const QStringList formas{QStringLiteral("Dinheiro"), QStringLiteral("DINHEIRO"), QStringLiteral("Visa"),
                           QStringLiteral("visa"), QString()};
  const QStringList entregadores{QStringLiteral("Zeca"), QStringLiteral("álvaro"), QStringLiteral("ÁLVARO"), QString()};
  const QDate inicio(2025, 11, 1);
  qint64 numero = 1000;
  for (int dia = 0; dia < 420; ++dia)
    for (int k = 0; k < 2; ++k) {
      // The order's running index, 0 to 839.
      const int i = dia * 2 + k;
      QString data = inicio.addDays(dia).toString(Qt::ISODate);
      // Every seventh order gets a time after its day; for example, i = 0 stores '2025-11-01
      // 23:59:59', so a text comparison against a bare end day must still take it in.
      if (i % 7 == 0) data += QStringLiteral(" 23:59:59");
      // Numbers out of the dates' order, totals with ties.
      Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status, "
                             "ped_Entregador) VALUES (?, ?, ?, ?, ?, ?)"),
              {numero + (i % 3 == 0 ? 5000 : 0) - i, data, (i % 9) * 1.25 + (i % 2 ? 0 : 10),
               formas[i % formas.size()].isNull() ? QVariant() : QVariant(formas[i % formas.size()]),
               i % 10 == 0 ? QStringLiteral("Cancelado") : QStringLiteral("Entregue"),
               entregadores[i % entregadores.size()].isNull() ? QVariant()
                                                              : QVariant(entregadores[i % entregadores.size()])},
              kCnBanco);
      // The number is 1000 + 2i, plus 5000 when i % 3 == 0. For example, i = 0 gives 6000, i = 1
      // gives 1002 and i = 3 gives 6006. The two bands (1000 to 2678 and 6000 to 7676) never meet,
      // so numbers stay unique but out of date order. Totals tie too: i = 0 and i = 18 both give
      // 10.
      numero += 3;
    }
  // Numbers 1 to 3 lie below every number above, so these three odd dates cannot collide with the
  // generated orders.
  Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento) VALUES "
                         "(1, NULL, 3, 'Visa'), (2, 20260101, 4, 'visa'), (3, '2026-12-24 sem hora', 5, 'PIX')"),
          {}, kCnBanco);
  t.commit();
}

QList<QVariantList> linhas(const TabelaRelatorio& t) {
  QList<QVariantList> r;
  for (int i = 0; i < t.linhas(); ++i) r << t.linha(i);
  return r;
}

// The rows of a report over the period (every order without one).
QList<QVariantList> dadosDe(const QString& relatorio, const std::optional<Periodo>& p) {
  // "visa" asks for the upper-case method, while the stored spellings vary in case.
  if (relatorio == QLatin1String("entregadores")) return linhas(dadosEntregador(p, kTodos));
  if (relatorio == QLatin1String("formas")) return linhas(dadosFormaPagamento(p, kTodos));
  if (relatorio == QLatin1String("visa")) return linhas(dadosFormaPagamento(p, QStringLiteral("VISA")));
  CriterioPedidos c;
  if (p) {
    c.tipo = CriterioPedidos::PorPeriodo;
    c.periodo = *p;
  }
  // Any other name reads the orders report, sorted by total only for "total". Without a period, c
  // keeps its default criterion.
  const DadosPedidos d = dadosRelatorioPedidos(
      c, relatorio == QLatin1String("total") ? QStringLiteral("ped_Total") : QStringLiteral("ped_Ono"));
  QList<QVariantList> r = linhas(d.detalhe);
  // The summary rows and the totals row are appended in cents, so one comparison covers detail,
  // summary and totals together.
  for (const ResumoFormaPagamento& f : d.resumo) r << QVariantList{f.forma, f.quantidade, f.soma.cents()};
  return r << QVariantList{d.pedidos, d.total.cents()};
}

// The statements run on cnBanco that read the orders' rows.
struct Leituras {
  int vezes = 0;
  // Called at the start of each traced statement. Statements containing min( are not counted, even
  // when they read TB_Pedido.
  static int anota(unsigned, void* ctx, void* p, void*) {
    const QByteArray texto(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
    if (texto.contains("FROM TB_Pedido") && !texto.contains("min(")) ++static_cast<Leituras*>(ctx)->vezes;
    return 0;
  }
};

}  // namespace

// Each test fills a fresh database through TestProgram, then compares a report with a query that
// the database sorts or groups itself.
class TstRelatorioOrdem : public QObject {
  Q_OBJECT

 private slots:
  void ordemDosPedidos_data() {
    QTest::addColumn<QString>("ordem");
    QTest::addColumn<bool>("porPeriodo");
    QTest::addColumn<bool>("soNumeros");  // only the orders whose total is stored as a number below 2^53
    // An SQL statement run after the rows and any trimming, to reshape the totals just before the
    // report reads them.
    QTest::addColumn<QString>("ajuste");  // run last
    QTest::newRow("by total") << "ped_Total" << false << false << QString();
    // The column name in upper case must be accepted; the expected query uses the same spelling.
    QTest::newRow("by total, in a period") << "PED_TOTAL" << true << false << QString();
    QTest::newRow("by total, numbers only") << "ped_Total" << false << true << QString();
    // Leaves only totals that are whole cents no larger than 1e9 in magnitude.
    QTest::newRow("by total, whole cents only")
        << "ped_Total" << false << true
        << "DELETE FROM TB_Pedido WHERE abs(ped_Total) > 1e9 OR round(ped_Total, 2) <> ped_Total";
    // Instead of deleting them, gives the other totals values far apart: odd numbers get
    // 9000000.01, even ones -0.07.
    QTest::newRow("by total, whole cents far apart")
        << "ped_Total" << false << true
        << "UPDATE TB_Pedido SET ped_Total = CASE WHEN ped_Ono % 2 THEN 9000000.01 ELSE -0.07 END "
           "WHERE abs(ped_Total) > 1e9 OR round(ped_Total, 2) <> ped_Total";
    QTest::newRow("by number") << "ped_Ono" << false << false << QString();
    // Adds a very large number and a negative one, both with a Null total.
    QTest::newRow("by number, far apart")
        << "ped_Ono" << false << false
        << "INSERT INTO TB_Pedido (ped_Ono, ped_Data) VALUES (1000000000000, '2026-12-03'), (-5, '2026-12-01')";
  }
  void ordemDosPedidos() {
    QFETCH(QString, ordem);
    QFETCH(bool, porPeriodo);
    QFETCH(bool, soNumeros);
    QFETCH(QString, ajuste);
    TestProgram p;
    p.openDatabase();
    pedidos();
    // Drops texts, blobs, Nulls and totals beyond 2^53 in magnitude, then adds the ties -2.5 and
    // 0.01.
    if (soNumeros) {
      // Whole numbers beside reals, ties (4.99 twice, 5 and 5.0, -2.5 twice)
      // and negative totals among them.
      Executa(QStringLiteral("DELETE FROM TB_Pedido WHERE typeof(ped_Total) NOT IN ('real', 'integer') OR "
                             "abs(ped_Total) > 9007199254740992"),
              {}, kCnBanco);
      Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total) VALUES (30, '2026-12-01', -2.5), "
                             "(29, '2026-12-01', -2.5), (31, '2026-12-01', 0.01)"),
              {}, kCnBanco);
      // Exactly two storage types must remain, integer and real, or the row would not test numbers
      // beside each other.
      QCOMPARE(ValorUnico(QStringLiteral("SELECT count(DISTINCT typeof(ped_Total)) FROM TB_Pedido")).toInt(), 2);
    }
    if (!ajuste.isEmpty()) Executa(ajuste, {}, kCnBanco);
    CriterioPedidos c;
    QString onde;
    if (porPeriodo) {
      c.tipo = CriterioPedidos::PorPeriodo;
      c.periodo = {QDate(2026, 12, 2), QDate(2026, 12, 6)};
      // Dates here carry no time, so a text BETWEEN on the day strings picks the same orders as
      // the period.
      onde = QStringLiteral(" WHERE ped_Data BETWEEN '2026-12-02' AND '2026-12-06'");
    }
    const DadosPedidos d = dadosRelatorioPedidos(c, ordem);
    // ped_Ono breaks ties in the expected order, so the report must break equal sort values by
    // number as well.
    QCOMPARE(numeros(d.detalhe), numerosSql(QStringLiteral("SELECT ped_Ono FROM TB_Pedido") + onde +
                                            QStringLiteral(" ORDER BY ") + ordem + QStringLiteral(", ped_Ono")));
  }

  void ordemDosEntregadores_data() {
    QTest::addColumn<bool>("porPeriodo");
    QTest::addColumn<QString>("nomeBlob");  // a name stored as a blob, or none
    QTest::newRow("every order") << false << QString();
    QTest::newRow("in a period") << true << QString();
    // A blob name sorts after every text in SQLite, so order 7 must move to the end of the report.
    QTest::newRow("a name stored as a blob") << false << "x'41'";
  }
  void ordemDosEntregadores() {
    QFETCH(bool, porPeriodo);
    QFETCH(QString, nomeBlob);
    TestProgram p;
    p.openDatabase();
    pedidos();
    if (!nomeBlob.isEmpty())
      Executa(
          QStringLiteral("UPDATE TB_Pedido SET ped_Entregador = ") + nomeBlob + QStringLiteral(" WHERE ped_Ono = 7"),
          {}, kCnBanco);
    std::optional<Periodo> periodo;
    QString onde;
    if (porPeriodo) {
      periodo = Periodo{QDate(2026, 12, 2), QDate(2026, 12, 6)};
      onde = QStringLiteral(" WHERE ped_Data BETWEEN '2026-12-02' AND '2026-12-06'");
    }
    const TabelaRelatorio t = dadosEntregador(periodo, kTodos);
    QCOMPARE(numeros(t), numerosSql(QStringLiteral("SELECT ped_Ono FROM TB_Pedido") + onde +
                                    QStringLiteral(" ORDER BY ped_Entregador, ped_Ono")));
    // The names themselves as stored, beside their orders.
    const QList<qint64> n = numeros(t);
    const int nome = t.coluna(QStringLiteral("ped_Entregador"));
    // Each row's name must match the stored one in Null-ness as well as text, since a Null and an
    // empty text both give "" through toString.
    for (int i = 0; i < n.size(); ++i) {
      const QVariant guardado =
          ValorUnico(QStringLiteral("SELECT ped_Entregador FROM TB_Pedido WHERE ped_Ono = ?"), {n[i]});
      QCOMPARE(t.valor(i, nome).isNull(), guardado.isNull());
      QCOMPARE(t.valor(i, nome).toString(), guardado.toString());
    }
  }

  // A long period, or every order, is read on cnBanco itself in one
  // snapshot: each report comes out exactly as when read inside a
  // transaction the caller opened.
  void longPeriodsReadInOneSnapshot_data() {
    QTest::addColumn<QString>("relatorio");
    QTest::addColumn<std::optional<Periodo>>("periodo");
    // Starts two days after the first order and ends a month before the last, so the range
    // boundaries fall among stored orders.
    const std::optional<Periodo> ano = Periodo{QDate(2025, 11, 3), QDate(2026, 11, 30)};
    const std::optional<Periodo> todos;
    QTest::newRow("orders by number, a year") << "pedidos" << ano;
    QTest::newRow("orders by number, every order") << "pedidos" << todos;
    QTest::newRow("orders by total, every order") << "total" << todos;
    QTest::newRow("delivery persons, a year") << "entregadores" << ano;
    QTest::newRow("delivery persons, every order") << "entregadores" << todos;
    QTest::newRow("payment methods, a year") << "formas" << ano;
    QTest::newRow("payment methods, every order") << "formas" << todos;
    QTest::newRow("one payment method, every order") << "visa" << todos;
  }
  void longPeriodsReadInOneSnapshot() {
    QFETCH(QString, relatorio);
    QFETCH(std::optional<Periodo>, periodo);
    TestProgram p;
    p.openDatabase();
    pedidosDeUmAno();
    sqlite3* db = sqliteHandle(cnBanco());
    Leituras fora, dentro;
    // The trace counts order-reading statements only while the report runs; it is removed before
    // the next statement.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Leituras::anota, &fora);
    const QList<QVariantList> emFaixas = dadosDe(relatorio, periodo);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    QList<QVariantList> inteiro;
    {
      // A transaction opened by the caller; it is left without a commit, since it only reads.
      Transaction t(kCnBanco);
      sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Leituras::anota, &dentro);
      inteiro = dadosDe(relatorio, periodo);
      sqlite3_trace_v2(db, 0, nullptr, nullptr);
    }
    // A count above zero shows the trace saw the report's reads, so the equal counts below are not
    // both zero.
    QVERIFY(dentro.vezes > 0);
    QCOMPARE(fora.vezes, dentro.vezes);
    // An empty result would make the equality below pass for nothing.
    QVERIFY(!emFaixas.isEmpty());
    QCOMPARE(emFaixas, inteiro);
  }

  // Items read through the join give the sums of the database's GROUP BY.
  void vendasPorCategoria_data() {
    QTest::addColumn<bool>("porPeriodo");
    QTest::addColumn<QString>("categoria");
    QTest::newRow("every order (one pass over the items)") << false << QString();
    QTest::newRow("one day (joined)") << true << QString();
    QTest::newRow("one category, every order") << false << "pizzas";
  }
  void vendasPorCategoria() {
    QFETCH(bool, porPeriodo);
    QFETCH(QString, categoria);
    TestProgram p;
    p.openDatabase();
    // Order 99 does not exist, so the inner join must drop its 50 pizzas. 'Água' and 'Agua' differ
    // only by accent.
    pedidos();
    // Items of existing orders in mixed case, one of a missing order (99),
    // Null quantities and totals, a Null category.
    const char* itens[] = {
        "(9, 'Mussarela', 2, 60.5, 'PIZZAS')",
        "(9, 'mussarela', 1, 30.25, 'Pizzas')",
        "(3, 'Mussarela', 1, 30.25, 'pizzas')",
        "(7, 'Coca', 3, 15.3, 'BEBIDAS')",
        "(7, 'Coca', NULL, NULL, 'Bebidas')",
        "(99, 'Mussarela', 50, 1000, 'PIZZAS')",
        "(1, 'Água', 1, 3.1, 'BEBIDAS')",
        "(2, 'Agua', 2, 6.2, 'bebidas')",
        "(4, 'Brinde', 1, 0, NULL)",
        "(12, 'Calabresa', 1, 0.1, 'PIZZAS')",
        "(12, 'Calabresa', 1, 0.2, 'PIZZAS')",
    };
    for (const char* l : itens)
      Executa(QStringLiteral("INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Total, ite_cat) VALUES ") +
                  QString::fromUtf8(l),
              {}, kCnBanco);
    CriterioVendaCategoria c;
    if (!categoria.isEmpty()) c.categoria = categoria;
    // "1=1" lets each optional condition be appended with AND.
    QString onde = QStringLiteral(" WHERE 1=1");
    QVariantList params;
    if (porPeriodo) {
      c.periodo = Periodo{QDate(2026, 12, 1), QDate(2026, 12, 1)};
      onde += QStringLiteral(" AND p.ped_Data = '2026-12-01'");
    }
    if (!categoria.isEmpty()) {
      onde += QStringLiteral(" AND i.ite_cat = ?");
      params << categoria;
    }
    const TabelaRelatorio t = dadosVendaCategoria(c);
    // Each item's total is rounded to cents before summing. For example, 0.1 and 0.2 give 10 + 20
    // = 30 cents, not the sum of two reals.
    Recordset rs(QStringLiteral("SELECT i.ite_cat, i.ite_Nome, sum(i.ite_Quantidade), sum(round(i.ite_Total * 100)) "
                                "FROM TB_Pedido p INNER JOIN TB_Item i ON p.ped_Ono = i.ite_Ono") +
                     onde + QStringLiteral(" GROUP BY i.ite_cat, i.ite_Nome ORDER BY i.ite_cat, i.ite_Nome"),
                 params);
    QCOMPARE(t.linhas(), rs.rows().size());
    for (int i = 0; i < t.linhas(); ++i) {
      const QVariantList l = t.linha(i);
      const QVariantList& e = rs.rows()[i];
      // Categories and names are compared after case folding, since the report may spell a group
      // in another case than the database's first row. Null-ness is checked apart, because
      // toString hides it.
      QCOMPARE(l[0].toString().toCaseFolded(), e[0].toString().toCaseFolded());
      QCOMPARE(l[0].isNull(), e[0].isNull());
      QCOMPARE(l[1].toString().toCaseFolded(), e[1].toString().toCaseFolded());
      QCOMPARE(l[2].isNull(), e[2].isNull());
      QCOMPARE(l[2].toLongLong(), e[2].toLongLong());
      QCOMPARE(l[3].isNull(), e[3].isNull());
      // The database's sum of cents is a real, truncated here; the report's value is turned into
      // cents through Money.
      QCOMPARE(Money::fromSql(l[3]).cents(), qint64(e[3].toDouble()));
    }
    // Only without a filter does every sold category appear, so only then is the category list
    // compared, case folded and in order.
    if (!porPeriodo && categoria.isEmpty()) {
      QStringList cats;
      const Recordset distintas(QStringLiteral("SELECT DISTINCT i.ite_cat FROM TB_Pedido p INNER JOIN TB_Item i ON "
                                               "p.ped_Ono = i.ite_Ono WHERE i.ite_cat IS NOT NULL ORDER BY 1"),
                                {});
      for (const QVariantList& e : distintas.rows()) cats << e[0].toString().toCaseFolded();
      QStringList vendidas;
      for (const QString& v : categoriasVendidas()) vendidas << v.toCaseFolded();
      QCOMPARE(vendidas, cats);
    }
  }
};

FRUMENTO_CORE_TEST_MAIN(TstRelatorioOrdem)
#include "tst_relatorioordem.moc"
