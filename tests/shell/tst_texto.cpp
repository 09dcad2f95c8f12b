/*
 * Checks the text helpers through Qt Test: phone formatting, digit extraction, name capitalization
 * and the building of an SQL value list. Each data-driven slot fills a table in its _data twin,
 * and the test slot runs once per row. montaValoresSQL switches the global blnServidorSQL between
 * its two date forms and sets it back to false at the end, so later tests start from the same
 * setting.
 */
#include <QDateTime>

#include "core/Globals.h"
#include "core/Texto.h"
#include "tests/common/TestSupport.h"

class TstTexto : public QObject {
  Q_OBJECT
 private slots:
  void formataTelefone_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("result");
    // What the argument holds after the call, which the test compares at the end: FormataTelefone
    // leaves only the digits in it, so "(11) 3333-4444" comes back unchanged but the argument ends
    // as "1133334444".
    QTest::addColumn<QString>("variable");
    QTest::newRow("formatted 8") << "3333-4444"
                                 << "3333-4444"
                                 << "33334444";
    // Nine digits gain a hyphen before the last four: "933334444" gives "93333-4444".
    QTest::newRow("nine digits") << "933334444"
                                 << "93333-4444"
                                 << "933334444";
    QTest::newRow("ten digits unchanged") << "(11) 3333-4444"
                                          << "(11) 3333-4444"
                                          << "1133334444";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // Letters come back unchanged while the argument is emptied, since it keeps digits only.
    QTest::newRow("letters only") << "abc"
                                  << "abc"
                                  << "";
    // Seven digits match no form and are returned as they came.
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
    // A particle is lowercased only between words: first or last it is capitalized, so "de souza"
    // gives "De Souza" and "maria e" gives "Maria E".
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

  void montaValoresSQL() {
    QVariantList row = {7, QStringLiteral(" O'Brien "), QVariant(), QDate(2015, 3, 5)};
    blnServidorSQL = false;
    // Without the server the date goes between # signs; the text is trimmed and its quote doubled,
    // and an empty QVariant becomes Null.
    QCOMPARE(MontaValoresSQL(row), QStringLiteral("7,'O''Brien',Null,#2015-03-05#"));
    QCOMPARE(row[1].toString(), QStringLiteral("O'Brien"));  // the caller's element is trimmed
    // A second row is built because the first call trimmed the text inside row.
    QVariantList row2 = {7, QStringLiteral("O'Brien"), QVariant(), QDate(2015, 3, 5)};
    blnServidorSQL = true;
    QCOMPARE(MontaValoresSQL(row2), QStringLiteral("7,'O''Brien',Null,'2015-03-05'"));
    blnServidorSQL = false;

    QVariantList more = {QStringLiteral("   "), QDateTime(QDate(2015, 3, 5), QTime(14, 30)), 12.5, 3.0, 0.12346};
    // A blank string counts as Null, a whole double drops its decimals (3.0 gives "3"), and
    // 0.12346 is rounded to four places.
    QCOMPARE(MontaValoresSQL(more), QStringLiteral("Null,#2015-03-05 14:30#,12.5,3,0.1235"));
    QVariantList none;
    // An empty list gives an empty string, with no separators.
    QCOMPARE(MontaValoresSQL(none), QString());
  }
};

FRUMENTO_TEST_MAIN(TstTexto)
#include "tst_texto.moc"
