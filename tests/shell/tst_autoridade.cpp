/*
 * Checks how the four authority levels map to the two rights, user register and reports, in both
 * directions, and checks the password hashes. Each data row is one level, so the checks are driven
 * by rows. levelsAndRights goes through the Autoridade functions. checkBoxes goes through the real
 * check boxes and the global intAutoridadeCadastro, which it seeds with 9 so that a row yielding
 * no level shows the global untouched. passwordHashes checks the stored text's prefix, its salting
 * and that malformed stored values are refused.
 */
#include <QCheckBox>

#include "core/Autoridade.h"
#include "core/Globals.h"
#include "core/Senha.h"
#include "tests/common/TestSupport.h"
#include "ui/CaixasAutoridade.h"

class TstAutoridade : public QObject {
  Q_OBJECT
 private slots:
  // The four rows cover every pair of the two rights, so deCaixas is checked on each combination
  // and must give back the row's level.
  void levelsAndRights_data() {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<bool>("usuarios");
    QTest::addColumn<bool>("relatorios");
    QTest::newRow("1") << 1 << true << true;
    QTest::newRow("2") << 2 << true << false;
    QTest::newRow("3") << 3 << false << true;
    QTest::newRow("4") << 4 << false << false;
  }
  void levelsAndRights() {
    QFETCH(int, nivel);
    QFETCH(bool, usuarios);
    QFETCH(bool, relatorios);
    // The boxes of the user register are the two rights.
    QCOMPARE(Autoridade::caixas(nivel)->cadUsuarios, usuarios ? 1 : 0);
    QCOMPARE(Autoridade::caixas(nivel)->relatorio, relatorios ? 1 : 0);
    QCOMPARE(Autoridade::deCaixas(usuarios, relatorios), std::optional<int>(nivel));
    // Each check lets through exactly the levels that hold its right.
    QCOMPARE(Autoridade::permite(Direito::Usuarios, nivel), usuarios);
    QCOMPARE(Autoridade::permite(Direito::Relatorios, nivel), relatorios);
  }

  void checkBoxes_data() {
    QTest::addColumn<int>("cad");  // Qt::CheckState
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("nivel");  // intAutoridadeCadastro afterwards, from 9
    QTest::newRow("both") << int(Qt::Checked) << int(Qt::Checked) << 1;
    QTest::newRow("users only") << int(Qt::Checked) << int(Qt::Unchecked) << 2;
    QTest::newRow("reports only") << int(Qt::Unchecked) << int(Qt::Checked) << 3;
    QTest::newRow("neither") << int(Qt::Unchecked) << int(Qt::Unchecked) << 4;
    // A grey users box matches no level, so ObtemAutoridade must leave the seeded 9 in place.
    QTest::newRow("grey box") << int(Qt::PartiallyChecked) << int(Qt::Checked) << 9;
  }
  void checkBoxes() {
    QFETCH(int, cad);
    QFETCH(int, rel);
    QFETCH(int, nivel);
    QCheckBox ckbCadUsuarios, ckbRelatorio;
    // Only the users box is tristate, because the grey row needs PartiallyChecked; the reports box
    // stays two-state.
    ckbCadUsuarios.setTristate(true);
    ckbCadUsuarios.setCheckState(Qt::CheckState(cad));
    ckbRelatorio.setCheckState(Qt::CheckState(rel));
    // Seeded outside 1..4 so that a call that stores nothing is visible afterwards.
    intAutoridadeCadastro = 9;
    ObtemAutoridade(&ckbCadUsuarios, &ckbRelatorio);
    QCOMPARE(intAutoridadeCadastro, qint16(nivel));

    // And back: a level ticks the boxes; an unknown level leaves them alone.
    QCheckBox a, b;
    a.setTristate(true);
    a.setCheckState(Qt::PartiallyChecked);
    // The call takes no level, yet the expected states follow the level just stored in
    // intAutoridadeCadastro; box a starts grey so an untouched box can be told apart.
    ExibeAutoridade(&a, &b);
    if (nivel == 9) {
      QCOMPARE(a.checkState(), Qt::PartiallyChecked);
      return;
    }
    QCOMPARE(int(a.checkState()), cad);
    QCOMPARE(int(b.checkState()), rel);
  }

  void passwordHashes() {
    // The password mixes case, a symbol and a non-ASCII letter; the iteration count 1000 must
    // appear in the prefix, and an upper-cased variant must fail.
    const QString h = Senha::hash(QString::fromUtf8("sEnh@ç"), 1000);
    QVERIFY(h.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    QVERIFY(!h.contains(QString::fromUtf8("sEnh@ç")));
    QVERIFY(Senha::confere(QString::fromUtf8("sEnh@ç"), h));
    QVERIFY(!Senha::confere(QString::fromUtf8("SENH@Ç"), h));
    // An empty password never matches a real hash.
    QVERIFY(!Senha::confere(QString(), h));
    // Salted: the same password never gives the same text twice.
    QVERIFY(Senha::hash(QStringLiteral("X"), 1000) != Senha::hash(QStringLiteral("X"), 1000));
    // A value that is no hash of ours never matches, not even itself.
    for (const QString& v :
         {QString(), QStringLiteral("sEnh"), QStringLiteral("pbkdf2-sha256$1000$$"),
          QStringLiteral("pbkdf2-sha256$0$c2Fs$Y2hhdmU="), QStringLiteral("pbkdf2-sha256$abc$c2Fs$Y2hhdmU="),
          QStringLiteral("pbkdf2-sha256$99999999$c2Fs$Y2hhdmU=")})
      QVERIFY2(!Senha::confere(v, v), qPrintable(v));
  }
};

FRUMENTO_TEST_MAIN(TstAutoridade)
#include "tst_autoridade.moc"
