/*
 * Unit tests for PedidoRascunho: totalLinha turns price and quantity texts into a line total,
 * adiciona picks the target row from the current row and the global intLinhaGrid, and the total
 * text is kept in step. Because adiciona and taxaEntrega read and write intLinhaGrid, init sets it
 * back to 0 before every test.
 */
#include "core/Globals.h"
#include "core/PedidoRascunho.h"
#include "tests/common/TestSupport.h"
#include "ui/TrataErro.h"

namespace {
// Builds a one-unit PIZZAS line whose price and total are the same text.
ItemPedido item(const QString& nome, const QString& total) {
  return {QStringLiteral("PIZZAS"), nome, QStringLiteral("1"), total, total};
}

QStringList nomes(const PedidoRascunho& p) {
  QStringList out;
  for (const auto& i : p.linhas()) out << i.produto;
  return out;
}
}  // namespace

class TstPedidoRascunho : public QObject {
  Q_OBJECT
 private slots:
  void init() { intLinhaGrid = 0; }

  // An empty price or quantity counts as zero, while a text that cannot be read gives no value,
  // expected here as an empty string. For example, 12,5 × 2 gives R$ 25,00, and R$ 1.234,50 × 3
  // gives R$ 3.703,50.
  void totalDaLinha_data() {
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<QString>("total");  // empty: no number
    QTest::newRow("example") << "12,5"
                             << "2"
                             << "R$ 25,00";
    QTest::newRow("picker text") << "R$ 1.234,50"
                                 << "3"
                                 << "R$ 3.703,50";
    QTest::newRow("empty quantity") << "R$ 5,00"
                                    << ""
                                    << "R$ 0,00";
    QTest::newRow("empty price") << ""
                                 << "4"
                                 << "R$ 0,00";
    QTest::newRow("discount") << "R$ -4,55"
                              << "1"
                              << "R$ -4,55";
    QTest::newRow("only the sign") << "R$ "
                                   << "1"
                                   << "";
    QTest::newRow("two commas") << "1,,5"
                                << "1"
                                << "";
    QTest::newRow("quantity beyond range") << "R$ 5,00"
                                           << "99999999999999999"
                                           << "";
  }
  void totalDaLinha() {
    QFETCH(QString, preco);
    QFETCH(QString, quantidade);
    QFETCH(QString, total);
    const auto t = PedidoRascunho::totalLinha(preco, quantidade);
    // A missing result is compared as an empty string.
    QCOMPARE(t ? t->formatReais() : QString(), total);
  }

  // The first item fills the empty row, later ones are appended; a current
  // row equal to the counter is written over and the rows after it dropped.
  void linhaDeDestino() {
    PedidoRascunho p;
    QCOMPARE(p.itens().size(), 0);
    // The row passed is the current row; adding at row 1 fills the empty first row, and the next
    // two are appended.
    QCOMPARE(p.adiciona(item("A", "R$ 10,00"), 1), 1);
    QCOMPARE(p.adiciona(item("B", "R$ 5,00"), 1), 2);
    QCOMPARE(p.adiciona(item("C", "R$ 1,00"), 2), 3);
    QCOMPARE(nomes(p), QStringList({"A", "B", "C"}));
    // The total is 10 + 5 + 1 = 16,00, with no "R$" in front.
    QCOMPARE(p.totalTexto(), QStringLiteral("16,00"));
    QCOMPARE(p.intUltimaLinha, 3);

    // With the counter at 1 and current row 2, D replaces B and C is dropped from the lines, yet
    // rowCount still reports 3.
    intLinhaGrid = 1;
    QCOMPARE(p.adiciona(item("D", "R$ 2,00"), 2), 2);
    QCOMPARE(nomes(p), QStringList({"A", "D"}));
    QCOMPARE(p.rowCount(), 3);

    // The delivery fee sets the counter to 2 and writes its own total with "R$". E then replaces
    // the row after the fee, giving 5 + 20 = 25,00.
    p.taxaEntrega(QStringLiteral("TAXA CENTRO"), QStringLiteral("1"), Money::fromCents(500));
    QCOMPARE(intLinhaGrid, qint16(2));
    QCOMPARE(p.totalTexto(), QStringLiteral("R$ 5,00"));
    QCOMPARE(p.adiciona(item("E", "R$ 20,00"), 1), 2);
    QCOMPARE(nomes(p), QStringList({"TAXA CENTRO", "E"}));
    QCOMPARE(p.totalTexto(), QStringLiteral("25,00"));
  }

  // The total box may have been written by another window: the next addition
  // counts what it shows; a text that is no amount stops the addition.
  void totalEscritoPorOutraJanela() {
    PedidoRascunho p;
    // The next addition counts the shown 1.000,00 plus 0,50.
    p.setTotalTexto(QStringLiteral("R$ 1.000,00"));
    p.adiciona(item("A", "R$ 0,50"), 1);
    QCOMPARE(p.totalTexto(), QStringLiteral("1.000,50"));
    p.setTotalTexto(QStringLiteral("abc"));
    // An unreadable total throws AppError before any row is added, so only A remains and the
    // counter stays at 1.
    QVERIFY_THROWS_EXCEPTION(AppError, p.adiciona(item("B", "R$ 1,00"), 1));
    QCOMPARE(nomes(p), QStringList({"A"}));
    QCOMPARE(intLinhaGrid, qint16(1));
  }
};

FRUMENTO_TEST_MAIN(TstPedidoRascunho)
#include "tst_pedidorascunho.moc"
