#include <malloc.h>

#include <QDate>
#include <QtTest>
#include <limits>

#include "core/Relatorios.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPages.h"
#include "tests/common/TestBase.h"

// A report's rows kept as typed cells: every value comes back as it was
// given, whatever its kind, however many rows repeat or differ.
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
    t.acrescenta(QVariantList{QStringLiteral("antes"), qlonglong(1)});
    t.acrescenta(QVariantList{valor, valor});
    t.acrescenta(QVariantList{QStringLiteral("depois"), 2.5});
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
  // ones each row still reads its own. The columns keep theirs apart.
  void textsRepeatedAndDifferent_data() {
    QTest::addColumn<int>("diferentes");
    QTest::newRow("a few") << 3;
    QTest::newRow("more than are looked up") << 6000;
  }
  void textsRepeatedAndDifferent() {
    QFETCH(int, diferentes);
    TabelaRelatorio t({QStringLiteral("a"), QStringLiteral("b")});
    QList<QVariantList> esperadas;
    for (int volta = 0; volta < 2; ++volta)
      for (int i = 0; i < diferentes; ++i) {
        // The same text twice in a row, then the next; the other column
        // repeats one text throughout.
        const QString texto = QStringLiteral("Forma %1 ç").arg(i);
        const QByteArray bytes = texto.toUtf8();
        for (int k = 0; k < 2; ++k) {
          t.acrescentaTexto(bytes.constData(), int(bytes.size()));
          t.acrescentaTexto("2026-12-13", 10);
          esperadas << QVariantList{texto, QStringLiteral("2026-12-13")};
        }
      }
    QCOMPARE(t.linhas(), int(esperadas.size()));
    for (int r = 0; r < t.linhas(); ++r) {
      QCOMPARE(t.tipo(r, 0), TabelaRelatorio::Texto);
      QCOMPARE(t.linha(r), esperadas[r]);
      QCOMPARE(t.indiceTexto(r, 1), t.indiceTexto(0, 1));
    }
    if (diferentes == 3) QCOMPARE(t.indiceTexto(0, 0), t.indiceTexto(2 * diferentes, 0));
  }

  // Hundreds of thousands of rows: a copy taken part way and both then
  // added to keep their own rows.
  void manyRows() {
    constexpr int n = 300'007;
    const auto valores = [](int i) {
      return QVariantList{qlonglong(i) * 3, QStringLiteral("t%1").arg(i % 5), i % 11 ? QVariant(i / 4.0) : QVariant()};
    };
    TabelaRelatorio t({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (int i = 0; i < n - 10; ++i) t.acrescenta(valores(i));
    TabelaRelatorio copia = t;
    for (int i = n - 10; i < n; ++i) t.acrescenta(valores(i));
    copia.acrescenta(QVariantList{qlonglong(-1), QStringLiteral("outra"), QVariant()});
    QCOMPARE(t.linhas(), n);
    QCOMPARE(copia.linhas(), n - 9);
    QCOMPARE(copia.linha(n - 10), (QVariantList{qlonglong(-1), QStringLiteral("outra"), QVariant()}));
    QCOMPARE(t.linha(n - 10), valores(n - 10));
    for (int i = 0; i < n; i += 997) QCOMPARE(t.linha(i), valores(i));
    QCOMPARE(t.linha(n - 1), valores(n - 1));
    QCOMPARE(copia.linha(n - 11), valores(n - 11));
  }

  // The rows of the delivery-person report of years of orders (an order
  // number, a person or none, a status, a total) in no more memory than
  // their values need: 4 bytes for numbers of millions, 8 for a real, one
  // each for the person and the status, a tag for the column that mixes
  // Null and texts. A copy of the table shares them.
  void rowsTakeTheBytesTheirValuesNeed() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's allocator is not the C library's: its heap figures say nothing");
#endif
    constexpr int n = 200'000;
    const QByteArray nomes[] = {"CARLOS MOTOBOY", "MARCOS", "RONALDO"};
    const size_t antes = mallinfo2().uordblks;
    {
      TabelaRelatorio t({QStringLiteral("ped_Ono"), QStringLiteral("ped_Entregador"), QStringLiteral("ped_Status"),
                         QStringLiteral("ped_Total")});
      for (int i = 0; i < n; ++i) {
        t.acrescentaInteiro(1'000'000 + i);
        if (i % 4 == 3)
          t.acrescentaNulo();
        else
          t.acrescentaTexto(nomes[i % 4].constData(), int(nomes[i % 4].size()));
        t.acrescentaTexto(i % 9 ? "CONCLUIDO" : "CANCELADO", 9);
        t.acrescentaReal(10.5 + i % 300);
      }
      const TabelaRelatorio copia = t;
      const double porLinha = double(mallinfo2().uordblks - antes) / n;
      QVERIFY2(porLinha <= 16.0, qPrintable(QStringLiteral("%1 bytes a row").arg(porLinha)));
      QCOMPARE(copia.linha(n - 1), (QVariantList{qlonglong(1'000'000 + n - 1), QVariant(), QStringLiteral("CONCLUIDO"),
                                                 10.5 + (n - 1) % 300}));
      QCOMPARE(t.linha(9),
               (QVariantList{qlonglong(1'000'009), QStringLiteral("MARCOS"), QStringLiteral("CANCELADO"), 10.5 + 9}));
    }
  }

  // Rows put in another order (twice): the table read keeps its own, and a
  // row added to the new one goes after its rows in their new order.
  void reorderedRows() {
    TabelaRelatorio t({QStringLiteral("n"), QStringLiteral("forma")}, {{qlonglong(1), QStringLiteral("VISA")},
                                                                       {qlonglong(2), QVariant()},
                                                                       {qlonglong(3), QStringLiteral("Dinheiro")},
                                                                       {qlonglong(4), QByteArray("x")}});
    TabelaRelatorio r = t;
    r.reordena({3, 0, 2, 1});
    r.reordena({1, 0, 3, 2});
    const QList<QVariantList> esperadas{{qlonglong(1), QStringLiteral("VISA")},
                                        {qlonglong(4), QByteArray("x")},
                                        {qlonglong(2), QVariant()},
                                        {qlonglong(3), QStringLiteral("Dinheiro")}};
    QCOMPARE(r.linhas(), 4);
    for (int i = 0; i < 4; ++i) QCOMPARE(r.linha(i), esperadas[i]);
    TabelaRelatorio mais = r;
    mais.acrescenta(QVariantList{qlonglong(5), QStringLiteral("VISA")});
    QCOMPARE(mais.linhas(), 5);
    for (int i = 0; i < 4; ++i) QCOMPARE(mais.linha(i), esperadas[i]);
    QCOMPARE(mais.linha(4), (QVariantList{qlonglong(5), QStringLiteral("VISA")}));
    QCOMPARE(r.linhas(), 4);
    QCOMPARE(t.linha(0), esperadas[0]);
    QCOMPARE(t.linha(3), esperadas[1]);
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
