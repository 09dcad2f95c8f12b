#include <QDate>
#include <QtTest>
#include <limits>

#include "core/Relatorios.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPages.h"
#include "tests/common/TestBase.h"

// A report's rows kept column by column: every value comes back as it was
// given, whatever its kind, however many rows repeat or differ, and after
// the rows are put in another order.
class TstTabelaRelatorio : public QObject {
  Q_OBJECT

 private slots:
  void keepsEveryKindOfValue_data() {
    QTest::addColumn<QVariant>("valor");
    QTest::newRow("null") << QVariant();
    QTest::newRow("null text as a query gives it") << QVariant(QMetaType(QMetaType::QString));
    QTest::newRow("whole number") << QVariant(qlonglong(-42));
    QTest::newRow("largest whole number") << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("real") << QVariant(4.99);
    QTest::newRow("negative zero") << QVariant(-0.0);
    QTest::newRow("text") << QVariant(QStringLiteral("Cartão de Crédito"));
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("blob") << QVariant(QByteArray("\x00\xff", 2));
    QTest::newRow("date") << QVariant(QDate(2026, 12, 13));
    QTest::newRow("int") << QVariant(7);
  }
  void keepsEveryKindOfValue() {
    QFETCH(QVariant, valor);
    TabelaRelatorio t({QStringLiteral("a"), QStringLiteral("b")});
    // Between other values, so that a value read from the wrong row shows.
    t.acrescenta({QStringLiteral("antes"), qlonglong(1)});
    t.acrescenta({valor, valor});
    t.acrescenta({QStringLiteral("depois"), 2.5});
    QCOMPARE(t.linhas(), 3);
    for (int c = 0; c < 2; ++c) {
      const QVariant lido = t.valor(1, c);
      QCOMPARE(lido.isNull(), valor.isNull());
      if (valor.isNull()) continue;
      QCOMPARE(lido.typeId(), valor.typeId());
      QCOMPARE(lido, valor);
    }
    QCOMPARE(t.linha(0), (QVariantList{QStringLiteral("antes"), qlonglong(1)}));
    QCOMPARE(t.linha(2), (QVariantList{QStringLiteral("depois"), 2.5}));
    QVERIFY(!t.valor(3, 0).isValid());
    QVERIFY(!t.valor(0, 2).isValid());
  }

  // Texts read as UTF-8 bytes, as the database gives them: repeated ones
  // are kept once while there are few; past a few thousand different
  // ones each row still reads its own.
  void textsRepeatedAndDifferent_data() {
    QTest::addColumn<int>("diferentes");
    QTest::newRow("a few") << 3;
    QTest::newRow("more than are looked up") << 6000;
  }
  void textsRepeatedAndDifferent() {
    QFETCH(int, diferentes);
    ColunaRelatorio c;
    QStringList esperados;
    for (int volta = 0; volta < 2; ++volta)
      for (int i = 0; i < diferentes; ++i) {
        // The same text twice in a row, then the next.
        const QString texto = QStringLiteral("Forma %1 ç").arg(i);
        const QByteArray bytes = texto.toUtf8();
        for (int k = 0; k < 2; ++k) {
          c.acrescentaTexto(bytes.constData(), int(bytes.size()));
          esperados << texto;
        }
      }
    if (diferentes == 3) QCOMPARE(c.textos().size(), 3);
    // Rows added once the column is done still read their own text.
    c.conclui();
    c.acrescentaTexto(QStringLiteral("Forma 1 ç"));
    esperados << QStringLiteral("Forma 1 ç");
    QCOMPARE(c.tamanho(), int(esperados.size()));
    for (int r = 0; r < c.tamanho(); ++r) {
      QCOMPARE(c.tipo(r), ColunaRelatorio::Texto);
      QCOMPARE(c.texto(r), esperados[r]);
    }
  }

  void reordenaMovesEveryColumn() {
    TabelaRelatorio t({QStringLiteral("n"), QStringLiteral("forma"), QStringLiteral("total")},
                      {{qlonglong(1), QStringLiteral("VISA"), 10.0},
                       {qlonglong(2), QVariant(), QVariant()},
                       {qlonglong(3), QStringLiteral("Dinheiro"), 4.99},
                       {qlonglong(4), QStringLiteral("VISA"), QByteArray("x")}});
    const TabelaRelatorio antes = t;
    t.reordena({3, 0, 2, 1});
    QCOMPARE(t.linha(0), (QVariantList{qlonglong(4), QStringLiteral("VISA"), QByteArray("x")}));
    QCOMPARE(t.linha(1), (QVariantList{qlonglong(1), QStringLiteral("VISA"), 10.0}));
    QCOMPARE(t.linha(2), (QVariantList{qlonglong(3), QStringLiteral("Dinheiro"), 4.99}));
    QCOMPARE(t.valor(3, 0), QVariant(qlonglong(2)));
    QVERIFY(t.valor(3, 1).isNull());
    QVERIFY(t.valor(3, 2).isNull());
    // A copy taken before keeps its own order.
    QCOMPARE(antes.valor(0, 0), QVariant(qlonglong(1)));
    QCOMPARE(antes.valor(3, 2), QVariant(QByteArray("x")));
  }

  // Group keys compare numbers by value whatever their kind, texts
  // without regard to case, and Null only with Null.
  void groupKeysOfEveryKind() {
    ReportLayout r(QStringLiteral("g"));
    ReportGroup& g = r.addGroup(QStringLiteral("k"));
    g.header.height = 100;
    g.header.field("key", "k", {0, 0, 1000, 100});
    g.footer.height = 100;
    g.footer.count("rows", "v", {0, 0, 1000, 100});
    g.footer.sum("sum", "v", {1000, 0, 1000, 100}, {}, ReportFormat::Currency);
    r.detail.height = 100;
    ReportData d(
        TabelaRelatorio({QStringLiteral("k"), QStringLiteral("v")}, {{qlonglong(1), qlonglong(2)},
                                                                     {1.0, 0.5},
                                                                     {QStringLiteral("Pizza"), 1.25},
                                                                     {QStringLiteral("PIZZA"), QStringLiteral("2,50")},
                                                                     {QVariant(), 3.0},
                                                                     {QVariant(), QVariant()},
                                                                     {QStringLiteral(""), 4.0},
                                                                     {qlonglong(2), 5.0}}));
    r.setDataSource(d);
    const QList<PlacedItem> items = ReportPages(r).page(0);
    QStringList keys, rows, sums;
    for (const PlacedItem& it : items) {
      if (it.name == QLatin1String("key")) keys << it.text;
      if (it.name == QLatin1String("rows")) rows << it.text;
      if (it.name == QLatin1String("sum")) sums << it.text;
    }
    QCOMPARE(keys, (QStringList{"1", "Pizza", "", "", "2"}));
    QCOMPARE(rows, (QStringList{"2", "2", "1", "1", "1"}));
    QCOMPARE(sums, (QStringList{"R$ 2,50", "R$ 3,75", "R$ 3,00", "R$ 4,00", "R$ 5,00"}));
  }
};

FRUMENTO_TEST_MAIN(TstTabelaRelatorio)
#include "tst_tabelarelatorio.moc"
