// The report data sorted and grouped outside the database must come out
// exactly as the database's own ORDER BY and GROUP BY give it, on values
// that stress the comparison: nulls, integers beside reals, texts and
// blobs in a number column, names differing only in case or accent, and
// items whose order is missing.
#include <QtTest>

#include "core/Dados.h"
#include "core/Money.h"
#include "core/Relatorios.h"
#include "tests/common/TestSupport.h"

namespace {

QList<qint64> numerosSql(const QString& sql, const QVariantList& params = {}) {
  Recordset rs(sql, params);
  QList<qint64> r;
  for (const QVariantList& l : rs.rows()) r << l.value(0).toLongLong();
  return r;
}

QList<qint64> numeros(const TabelaRelatorio& t) {
  const int c = t.coluna(QStringLiteral("ped_Ono"));
  QList<qint64> r;
  for (int i = 0; i < t.linhas(); ++i) r << t.valor(i, c).toLongLong();
  return r;
}

// Orders out of their numbers' order, their values written as SQL.
void pedidos() {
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
  // Each row is inserted separately on kCnBanco, so a row keeps the storage type its literal gives
  // it.
  for (const char* l : linhas)
    Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, "
                           "ped_Entregador) VALUES ") +
                QString::fromUtf8(l),
            {}, kCnBanco);
}

}  // namespace

class TstRelatorioOrdem : public QObject {
  Q_OBJECT

 private slots:
  void ordemDosPedidos_data() {
    QTest::addColumn<QString>("ordem");
    QTest::addColumn<bool>("porPeriodo");
    // "PED_TOTAL" in the second row checks that the ordering column is accepted in any letter
    // case, as SQL accepts it.
    QTest::addColumn<bool>("soNumeros");  // only the orders whose total is stored as a number below 2^53
    QTest::newRow("by total") << "ped_Total" << false << false;
    QTest::newRow("by total, in a period") << "PED_TOTAL" << true << false;
    QTest::newRow("by total, numbers only") << "ped_Total" << false << true;
    QTest::newRow("by number") << "ped_Ono" << false << false;
  }
  void ordemDosPedidos() {
    QFETCH(QString, ordem);
    QFETCH(bool, porPeriodo);
    QFETCH(bool, soNumeros);
    TestProgram p;
    p.openDatabase();
    pedidos();
    // For the numbers-only row, every total that is not an integer or a real is deleted: texts,
    // the blob and the NULL of order 1. So is any total whose absolute value exceeds 2^53, which
    // removes 9007199254740993. Ties and negatives are then added, with orders 29 and 30 both at
    // -2.5.
    if (soNumeros) {
      // Whole numbers beside reals, ties (4.99 twice, 5 and 5.0, -2.5 twice)
      // and negative totals among them.
      Executa(QStringLiteral("DELETE FROM TB_Pedido WHERE typeof(ped_Total) NOT IN ('real', 'integer') OR "
                             "abs(ped_Total) > 9007199254740992"),
              {}, kCnBanco);
      Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total) VALUES (30, '2026-12-01', -2.5), "
                             "(29, '2026-12-01', -2.5), (31, '2026-12-01', 0.01)"),
              {}, kCnBanco);
      // Exactly two storage types must remain (integer and real), so the case still compares
      // integers against reals.
      QCOMPARE(ValorUnico(QStringLiteral("SELECT count(DISTINCT typeof(ped_Total)) FROM TB_Pedido")).toInt(), 2);
    }
    CriterioPedidos c;
    QString onde;
    if (porPeriodo) {
      c.tipo = CriterioPedidos::PorPeriodo;
      c.periodo = {QDate(2026, 12, 2), QDate(2026, 12, 6)};
      onde = QStringLiteral(" WHERE ped_Data BETWEEN '2026-12-02' AND '2026-12-06'");
    }
    const DadosPedidos d = dadosRelatorioPedidos(c, ordem);
    // ped_Ono is appended to the SQL ordering as the tie-break. The report's detail must therefore
    // break equal totals by order number, e.g. 29 before 30 at -2.5. For the "by number" row this
    // becomes ORDER BY ped_Ono, ped_Ono.
    QCOMPARE(numeros(d.detalhe), numerosSql(QStringLiteral("SELECT ped_Ono FROM TB_Pedido") + onde +
                                            QStringLiteral(" ORDER BY ") + ordem + QStringLiteral(", ped_Ono")));
  }

  void ordemDosEntregadores_data() {
    QTest::addColumn<bool>("porPeriodo");
    QTest::addColumn<QString>("nomeBlob");  // a name stored as a blob, or none
    QTest::newRow("every order") << false << QString();
    QTest::newRow("in a period") << true << QString();
    // The blob row replaces order 7's name with a blob. In SQLite's ordering, blobs sort after
    // every text.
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
    // The report's sequence must equal SQLite's default ordering of the name column, which is
    // binary: NULLs first, then texts by their bytes, so case and accents are not folded.
    const TabelaRelatorio t = dadosEntregador(periodo, kTodos);
    QCOMPARE(numeros(t), numerosSql(QStringLiteral("SELECT ped_Ono FROM TB_Pedido") + onde +
                                    QStringLiteral(" ORDER BY ped_Entregador, ped_Ono")));
    // The names themselves as stored, beside their orders.
    const QList<qint64> n = numeros(t);
    const int nome = t.coluna(QStringLiteral("ped_Entregador"));
    // Each name is also read back by its order number: nullness and text must match the stored
    // value, not a normalised one.
    for (int i = 0; i < n.size(); ++i) {
      const QVariant guardado =
          ValorUnico(QStringLiteral("SELECT ped_Entregador FROM TB_Pedido WHERE ped_Ono = ?"), {n[i]});
      QCOMPARE(t.valor(i, nome).isNull(), guardado.isNull());
      QCOMPARE(t.valor(i, nome).toString(), guardado.toString());
    }
  }

  // Both ways of reading the items (the database's join for a few orders,
  // a pass over every item for many) give the sums of the database's GROUP BY.
  void vendasPorCategoria_data() {
    // Orders 9 and 3 are the only ones on 2026-12-01, so the one-day row reads only their items.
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
    // Order 99 does not exist, so the inner join drops its item; the report must drop it too.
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
    c.categoria = categoria;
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
    // Totals are summed as rounded cents. For example, Calabresa's 0.1 and 0.2 give 10 + 20 = 30
    // cents, with no binary residue. Grouping uses SQLite's case-sensitive comparison, so
    // 'PIZZAS', 'Pizzas' and 'pizzas' are separate groups.
    Recordset rs(QStringLiteral("SELECT i.ite_cat, i.ite_Nome, sum(i.ite_Quantidade), sum(round(i.ite_Total * 100)) "
                                "FROM TB_Pedido p INNER JOIN TB_Item i ON p.ped_Ono = i.ite_Ono") +
                     onde + QStringLiteral(" GROUP BY i.ite_cat, i.ite_Nome ORDER BY i.ite_cat, i.ite_Nome"),
                 params);
    // The report must produce exactly as many groups as the GROUP BY, so case-distinct spellings
    // must not be merged.
    QCOMPARE(t.linhas(), rs.rows().size());
    for (int i = 0; i < t.linhas(); ++i) {
      const QVariantList l = t.linha(i);
      const QVariantList& e = rs.rows()[i];
      // Category and item names are compared after case folding, while nullness is compared
      // exactly. The NULL category of the Brinde item must stay NULL.
      QCOMPARE(l[0].toString().toCaseFolded(), e[0].toString().toCaseFolded());
      QCOMPARE(l[0].isNull(), e[0].isNull());
      QCOMPARE(l[1].toString().toCaseFolded(), e[1].toString().toCaseFolded());
      QCOMPARE(l[2].isNull(), e[2].isNull());
      QCOMPARE(l[2].toLongLong(), e[2].toLongLong());
      QCOMPARE(l[3].isNull(), e[3].isNull());
      // A group with a NULL total alongside a number sums only the number: the two Coca rows give
      // 1530 cents.
      QCOMPARE(Money::fromSql(l[3]).cents(), qint64(e[3].toDouble()));
    }
    // Only for the unfiltered run: categoriasVendidas must list the non-null categories of
    // existing orders in the order of SQL DISTINCT. Spellings that fold to the same text still
    // appear once each.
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

FRUMENTO_TEST_MAIN(TstRelatorioOrdem)
#include "tst_relatorioordem.moc"
