#include <QComboBox>

#include "core/Globals.h"
#include "core/Texto.h"
#include "tests/common/TestSupport.h"
#include "ui/Combos.h"

class TstTexto : public QObject {
  Q_OBJECT
 private slots:
  void formataTelefone_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("variable");
    QTest::newRow("formatted 8") << "3333-4444"
                                 << "3333-4444"
                                 << "33334444";
    QTest::newRow("nine digits") << "933334444"
                                 << "93333-4444"
                                 << "933334444";
    QTest::newRow("ten digits unchanged") << "(11) 3333-4444"
                                          << "(11) 3333-4444"
                                          << "1133334444";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("letters only") << "abc"
                                  << "abc"
                                  << "";
    QTest::newRow("seven digits") << "1234567"
                                  << "1234567"
                                  << "1234567";
  }
  void formataTelefone() {
    QFETCH(QString, in);
    QFETCH(QString, result);
    QFETCH(QString, variable);
    QCOMPARE(FormataTelefone(in), result);
    QCOMPARE(in, variable);
  }

  void somenteNumeros() {
    QCOMPARE(SomenteNumeros(QStringLiteral("a1b2")), QStringLiteral("12"));
    QCOMPARE(SomenteNumeros(QVariant()), QString());
    QCOMPARE(SomenteNumeros(QString::fromUtf8("١٢3")), QStringLiteral("3"));  // only ASCII digits count
  }

  void formataNome_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("particle da") << QString::fromUtf8("  JOSÉ DA SILVA  ") << QString::fromUtf8("José da Silva");
    QTest::newRow("dos") << "maria dos anjos"
                         << "Maria dos Anjos";
    QTest::newRow("hyphen") << "ana-maria"
                            << "Ana-maria";
    QTest::newRow("leading particle") << "de souza"
                                      << "De Souza";
    QTest::newRow("trailing e") << "maria e"
                                << "Maria E";
    QTest::newRow("middle de") << "maria de lourdes"
                               << "Maria de Lourdes";
    QTest::newRow("apostrophe") << "joana d'arc"
                                << "Joana D'Arc";
    QTest::newRow("e between") << "pedro e paulo"
                               << "Pedro e Paulo";
    QTest::newRow("final apostrophe") << "rua d'"
                                      << "Rua D'";
    QTest::newRow("empty") << ""
                           << "";
  }
  void formataNome() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(FormataNome(in), out);
  }

  void formataDataSQL_data() {
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("brazilian") << QVariant("25/12/1980") << "#12/25/1980#";
    QTest::newRow("blanks") << QVariant(" 01/02/2003 ") << "#02/01/2003#";
    QTest::newRow("empty") << QVariant("") << "NULL";
    QTest::newRow("empty mask") << QVariant("__/__/____") << "NULL";
    QTest::newRow("partial") << QVariant("12/05/19__") << "NULL";
    QTest::newRow("impossible") << QVariant("31/02/2001") << "NULL";
    QTest::newRow("null") << QVariant() << "NULL";
    QTest::newRow("date") << QVariant(QDate(2015, 3, 5)) << "#03/05/2015#";
  }
  void formataDataSQL() {
    QFETCH(QVariant, in);
    QFETCH(QString, out);
    QCOMPARE(FormataDataSQL(in), out);
  }

  void montaValoresSQL() {
    QVariantList row = {7, QStringLiteral(" O'Brien "), QVariant(), QDate(2015, 3, 5)};
    blnServidorSQL = false;
    QCOMPARE(MontaValoresSQL(row), QStringLiteral("7,'O''Brien',Null,#2015-03-05#"));
    QCOMPARE(row[1].toString(), QStringLiteral("O'Brien"));  // the caller's element is trimmed
    QVariantList row2 = {7, QStringLiteral("O'Brien"), QVariant(), QDate(2015, 3, 5)};
    blnServidorSQL = true;
    QCOMPARE(MontaValoresSQL(row2), QStringLiteral("7,'O''Brien',Null,'2015-03-05'"));
    blnServidorSQL = false;

    QVariantList more = {QStringLiteral("   "), QDateTime(QDate(2015, 3, 5), QTime(14, 30)), 12.5, 3.0, 0.12346};
    QCOMPARE(MontaValoresSQL(more), QStringLiteral("Null,#2015-03-05 14:30#,12.5,3,0.1235"));
    QVariantList none;
    QCOMPARE(MontaValoresSQL(none), QString());
  }

  void validaEmail_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "ana.silva@pizza.com.br" << true;
    QTest::newRow("blanks trimmed") << "  jo_a-1@x.com " << true;
    QTest::newRow("ends with dot") << "ana@pizza.com." << false;
    QTest::newRow("two at") << "a@b@c.com" << false;
    QTest::newRow("starts with at") << "@pizza.com" << false;
    QTest::newRow("at then dot") << "ana@.com" << false;
    QTest::newRow("dot then at") << "ana.@x.com" << false;
    QTest::newRow("double dot after at") << "ana@pizza..com" << false;
    QTest::newRow("double dot before at") << "an..a@pizza.com" << true;
    QTest::newRow("no dot after at") << "an.a@pizzacom" << false;
    QTest::newRow("short") << "a@b." << false;
    QTest::newRow("blank inside") << "ana silva@x.com" << false;
    QTest::newRow("accent") << QString::fromUtf8("joão@x.com") << false;
    QTest::newRow("ends with semicolon") << "ana@x.com;" << false;
  }
  void validaEmail() {
    QFETCH(QString, in);
    QFETCH(bool, ok);
    QCOMPARE(ValidaEmail(in), ok);
    QCOMPARE(in, in.trimmed());
  }

  void listsAreAppended() {
    QComboBox c;
    c.addItem(QStringLiteral("X"));
    CarregaUF(&c);
    QCOMPARE(c.count(), 28);
    QCOMPARE(c.itemText(1), QStringLiteral("AC"));
    QCOMPARE(c.itemText(27), QStringLiteral("TO"));
    QComboBox t;
    CarregaTipoLogradouro(&t);
    QCOMPARE(t.count(), 42);
    QCOMPARE(t.itemText(1), QString::fromUtf8("ÁREA"));
    QCOMPARE(t.itemText(41), QStringLiteral("VILA"));
  }
};

FRUMENTO_TEST_MAIN(TstTexto)
#include "tst_texto.moc"
