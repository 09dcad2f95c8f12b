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

  // Hundreds of thousands of rows span many blocks: a copy taken part way
  // and both then added to keep their own rows, and a new order (of as many
  // rows as are moved column by column at once) moves every value.
  void manyRows() {
    constexpr int n = 300'007;  // a prime: i * 7919 % n visits every row
    const auto valores = [](int i) {
      return QVariantList{qlonglong(i) * 3, QStringLiteral("t%1").arg(i % 5), i % 11 ? QVariant(i / 4.0) : QVariant()};
    };
    TabelaRelatorio t({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (int i = 0; i < n - 10; ++i) t.acrescenta(valores(i));
    TabelaRelatorio copia = t;
    for (int i = n - 10; i < n; ++i) t.acrescenta(valores(i));
    copia.acrescenta({qlonglong(-1), QStringLiteral("outra"), QVariant()});
    QCOMPARE(t.linhas(), n);
    QCOMPARE(copia.linhas(), n - 9);
    QCOMPARE(copia.linha(n - 10), (QVariantList{qlonglong(-1), QStringLiteral("outra"), QVariant()}));
    QCOMPARE(t.linha(n - 10), valores(n - 10));
    QCOMPARE(t.valores[1].textos().size(), 5);

    std::vector<int> ordem(n);
    for (int i = 0; i < n; ++i) ordem[size_t(i)] = int(qint64(i) * 7919 % n);
    t.reordena(ordem);
    for (int i = 0; i < n; i += 997) QCOMPARE(t.linha(i), valores(ordem[size_t(i)]));
    QCOMPARE(t.linha(n - 1), valores(ordem[size_t(n) - 1]));
    QCOMPARE(copia.linha(n - 11), valores(n - 11));
  }

  // Tables read in parts are joined one after the other: texts met in
  // several parts are kept once, other values (blobs) keep their own, and
  // an empty part adds nothing.
  void juntaKeepsTheRowsOfEveryPart_data() {
    QTest::addColumn<int>("porParte");
    QTest::newRow("a few rows") << 3;
    QTest::newRow("enough rows to join the columns at once") << 60'000;
  }
  void juntaKeepsTheRowsOfEveryPart() {
    QFETCH(int, porParte);
    const QStringList nomes{QStringLiteral("n"), QStringLiteral("forma"), QStringLiteral("x")};
    const auto linha = [](int parte, int i) {
      const QVariant x = i % 3 == 0 ? QVariant(QByteArray(1, char('a' + parte)))
                                    : (i % 3 == 1 ? QVariant() : QVariant(parte + i / 8.0));
      return QVariantList{qlonglong(parte) * 1'000'000 + i,
                          i % 4 == 3 ? QVariant() : QVariant(QStringLiteral("Forma %1").arg((parte + i) % 4)), x};
    };
    std::vector<TabelaRelatorio> partes;
    QList<QVariantList> esperadas;
    for (int parte = 0; parte < 4; ++parte) {
      TabelaRelatorio t(nomes);
      const int linhas = parte == 2 ? 0 : porParte;
      for (int i = 0; i < linhas; ++i) {
        t.acrescenta(linha(parte, i));
        esperadas << linha(parte, i);
      }
      partes.push_back(t);
    }
    const TabelaRelatorio junta = TabelaRelatorio::junta(partes);
    QCOMPARE(junta.colunas, nomes);
    QCOMPARE(junta.linhas(), int(esperadas.size()));
    for (int i = 0; i < junta.linhas(); ++i) QCOMPARE(junta.linha(i), esperadas[i]);
    QCOMPARE(junta.valores[1].textos().size(), 4);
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
