/*
 * Tests how Money reads Brazilian-style amounts into whole cents, writes them back as text, and
 * rounds in its arithmetic and conversions. Each `_data` function fills a table of rows, and the
 * test function of the same name runs once per row, taking the values with QFETCH. A row whose
 * expected `ok` is false only checks that `parse` returns no value, so its cents column is never
 * read. The `format` test also parses its own output, which ties the two directions together.
 */
#include "core/Money.h"
#include "tests/common/TestProgram.h"

class TstMoney : public QObject {
  Q_OBJECT
 private slots:
  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("cents");
    QTest::newRow("currency") << "R$ 1.234,50" << true << 123450LL;
    QTest::newRow("currency no blank") << "R$45,5" << true << 4550LL;
    QTest::newRow("negative") << "-4,50" << true << -450LL;
    QTest::newRow("currency negative") << "R$ -4,50" << true << -450LL;
    QTest::newRow("one decimal") << "12,5" << true << 1250LL;
    QTest::newRow("whole") << "25" << true << 2500LL;
    QTest::newRow("thousands") << "1.234.567" << true << 123456700LL;
    QTest::newRow("leading comma") << ",50" << true << 50LL;
    QTest::newRow("blanks") << "  0,50 " << true << 50LL;
    // A dot is taken only as a thousands mark, never as the decimal point, so a dot followed by a
    // single digit is refused rather than read as 12,50.
    QTest::newRow("dot as decimal") << "12.5" << false << 0LL;
    // More decimals round to the cent, halves away from zero, digit by digit.
    QTest::newRow("three decimals") << "1,234" << true << 123LL;
    // Worked: 12,555 keeps 55 cents and rounds on the third decimal, 5, up to 1256. In 346, 9,999
    // gives 999 cents plus one, carrying into the units as 1000.
    QTest::newRow("half a cent up") << "12,555" << true << 1256LL;
    // The digits after the cents are 49, and the result is 123456, not 123457.
    QTest::newRow("currency, many decimals") << "R$ 1.234,5649" << true << 123456LL;
    QTest::newRow("negative half a cent") << "-12,555" << true << -1256LL;
    QTest::newRow("below half a cent") << "0,0049999" << true << 0LL;
    QTest::newRow("rounds into the units") << "9,999" << true << 1000LL;
    QTest::newRow("letter among the decimals") << "1,23a" << false << 0LL;
    QTest::newRow("two commas") << "1,2,3" << false << 0LL;
    QTest::newRow("letters") << "abc" << false << 0LL;
    QTest::newRow("empty") << "" << false << 0LL;
    QTest::newRow("only sign") << "R$ " << false << 0LL;
    QTest::newRow("inner blank") << "1 234" << false << 0LL;
    // Twenty digits are already more than a qlonglong holds, even before they become cents, so the
    // parse must fail rather than wrap.
    QTest::newRow("huge") << "99999999999999999999" << false << 0LL;
  }
  void parse() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qlonglong, cents);
    const auto m = Money::parse(text);
    QCOMPARE(m.has_value(), ok);
    if (ok) QCOMPARE(m->cents(), cents);
  }

  void format_data() {
    QTest::addColumn<qlonglong>("cents");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("reais");
    QTest::newRow("thousands") << 123450LL << "1.234,50"
                               << "R$ 1.234,50";
    QTest::newRow("under one") << 50LL << "0,50"
                               << "R$ 0,50";
    QTest::newRow("negative") << -450LL << "-4,50"
                              << "R$ -4,50";
    QTest::newRow("zero") << 0LL << "0,00"
                          << "R$ 0,00";
    QTest::newRow("millions") << 123456789LL << "1.234.567,89"
                              << "R$ 1.234.567,89";
  }
  void format() {
    QFETCH(qlonglong, cents);
    QFETCH(QString, plain);
    QFETCH(QString, reais);
    const Money m = Money::fromCents(cents);
    QCOMPARE(m.format(), plain);
    QCOMPARE(m.formatReais(), reais);
    // Parsing the `formatReais` text must give the starting cents back, so format and parse agree
    // on every row.
    QCOMPARE(Money::parse(reais)->cents(), cents);  // read back
  }

  void arithmeticAndRounding() {
    QCOMPARE((Money::parse("12,5")->operator*(2)).formatReais(), QStringLiteral("R$ 25,00"));
    QCOMPARE(Money::fromCents(4550).percent(5).cents(), 228);  // 2,275 rounds away from zero
    QCOMPARE(Money::fromCents(-4550).percent(5).cents(), -228);
    QCOMPARE(Money::fromCents(1000).percent(10).cents(), 100);
    // 2.275 has no exact binary double, yet the expected result is still 228 cents, the same as
    // `percent`.
    QCOMPARE(Money::fromDouble(2.275).cents(), 228);
    QCOMPARE(Money::fromDouble(-0.004).format(), QStringLiteral("0,00"));  // negative zero
    // From SQL, a double, a text with a dot as its decimal point, and a null value are all
    // accepted. The null gives zero.
    QCOMPARE(Money::fromSql(QVariant(45.5)).cents(), 4550);
    QCOMPARE(Money::fromSql(QVariant("12.30")).cents(), 1230);
    QCOMPARE(Money::fromSql(QVariant()).cents(), 0);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstMoney)
#include "tst_money.moc"
