/*
 * Checks that the information window shows keys 1 and 2 of the configuration, the product name and
 * the program file's own version, and that it closes on Escape.
 */
#include <QLabel>

#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "shell/FrmInformacoes.h"
#include "tests/common/TestSupport.h"

class TstInformacoes : public QObject {
  Q_OBJECT
 private slots:
  void showsOwnerProductAndFileVersion_data() {
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("company");
    QTest::newRow("configured") << QString::fromUtf8("José da Silva") << "PIZZARIA BELLA";
    // With both keys empty the labels must stay empty, with no other text put in their place.
    QTest::newRow("keys 1 and 2 empty") << ""
                                        << "";
  }
  void showsOwnerProductAndFileVersion() {
    QFETCH(QString, owner);
    QFETCH(QString, company);
    // The two keys are handed to the configuration, and runMain must succeed before the window can
    // be taken from the registry.
    TestProgram p({{"1", owner}, {"2", company}});
    QVERIFY(p.runMain());
    QPointer<QWidget> w = FormRegistry::instance(WindowName::frmInformacoes);
    w->show();
    auto label = [&](const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); };
    QCOMPARE(label("lblRegistro"), owner);
    QCOMPARE(label("lblEmpresa"), company);
    QCOMPARE(label("lblProductName"), QStringLiteral("Frumento"));
    // The program file's version, not the version text of the other windows.
    QCOMPARE(label("lblVersion"), QString::fromUtf8("Versão 3.1.9"));
    QTest::keyClick(w, Qt::Key_Escape);
    // The QPointer turns null once Escape has deleted the window.
    QTRY_VERIFY(!w);
  }
};

FRUMENTO_TEST_MAIN(TstInformacoes)
#include "tst_informacoes.moc"
