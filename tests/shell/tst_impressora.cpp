/*
 * Tests the printer window, which shows key 6 of the configuration file in an editable box and
 * stores it on Adicionar. Each test builds its own TestProgram, writes the configuration file and
 * only then opens the window, since opening reads the file again and also sets strImpressora from
 * it. A save is judged by the file's exact bytes and by the single message box recorded, while
 * Escape and a failed write must leave the file and the window as they were.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "core/Configuracao.h"
#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/FrmImpressora.h"
#include "tests/common/TestSupport.h"

namespace {
// Another key 6 in another section, scrambled values with odd bytes, a
// comment and mixed line ends: only the key's own line may change.
const QByteArray kConfig =
    "; configura\xe7\xe3o da loja\r\n"
    "[Geral]\r\n"
    "1=Qjgu\x7f\x1d\r\n"
    "5=rgqrlbhz\r\n"
    "6=CUPOM\r\n"
    "8=1\n"
    "15=R\r\n"
    "\r\n"
    "[Outra]\r\n"
    "6=fica\r\n";

// Takes the window by name from the registry and casts it, so the tests can reach txtImpressora
// and btnAdicionar directly.
FrmImpressora* openPrinter() {
  auto* f = qobject_cast<FrmImpressora*>(FormRegistry::instance(WindowName::frmImpressora));
  f->show();
  return f;
}
}  // namespace

class TstImpressora : public QObject {
  Q_OBJECT
 private slots:
  // Drops the boxes recorded by earlier tests, so that takeShown and shown see only this test's
  // own.
  void init() { MessageBox::clear(); }

  // Each row pairs what is typed with the bytes key 6 should hold: "cupom" becomes "CUPOM", so the
  // box upper-cases while typing, and the empty row leaves the line as "6=" followed by its line
  // end.
  void savingChangesOnlyKey6_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("upper-cased") << "cupom" << QByteArray("CUPOM");
    QTest::newRow("share name") << "\\\\caixa\\epson tm" << QByteArray("\\\\CAIXA\\EPSON TM");
    QTest::newRow("empty") << "" << QByteArray();
  }
  void savingChangesOnlyKey6() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    TestProgram p;
    writeFile(p.configFile(), kConfig);
    // A QPointer, because a successful save deletes the window and the wait at the end of the test
    // needs to see it go.
    QPointer<FrmImpressora> f = openPrinter();
    QCOMPARE(f->txtImpressora->currentText(), QStringLiteral("CUPOM"));
    // Empties the "CUPOM" read from the file, so the box holds only what is typed next.
    f->txtImpressora->lineEdit()->clear();
    // Typed where the keyboard sends it: the box with the focus.
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->txtImpressora->setFocus();
    QWidget* foco = QApplication::focusWidget();
    QVERIFY(foco == f->txtImpressora || foco == f->txtImpressora->lineEdit());
    QTest::keyClicks(foco, typed);
    QCOMPARE(f->txtImpressora->currentText(), QString::fromLatin1(stored));
    QTest::mouseClick(f->btnAdicionar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Impressora ") + QString::fromLatin1(stored) +
                                QStringLiteral(" Cadastrada com sucesso.  "));
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QTRY_VERIFY(!f);
    QByteArray expected = kConfig;
    // Comparing the whole file proves that the comment, the line ending in a bare "\n", and the
    // other section's key 6 keep their bytes.
    expected.replace("6=CUPOM\r\n", "6=" + stored + "\r\n");
    QCOMPARE(bytesOf(p.configFile()), expected);
    QCOMPARE(strImpressora, QStringLiteral("CUPOM"));  // the ticket uses it after a reopening
  }

  void openingReadsTheFileAgain() {
    TestProgram p;
    writeFile(p.configFile(), "[Geral]\r\n6=\\\\balcao\\Termica\r\n");
    strImpressora = QStringLiteral("CUPOM");
    FrmImpressora* f = openPrinter();
    QCOMPARE(f->txtImpressora->currentText(), QStringLiteral("\\\\balcao\\Termica"));
    QCOMPARE(strImpressora, QStringLiteral("\\\\balcao\\Termica"));
  }

  void closingStoresNothing() {
    TestProgram p;
    writeFile(p.configFile(), kConfig);
    QPointer<FrmImpressora> f = openPrinter();
    QTest::keyClicks(f->txtImpressora->lineEdit(), QStringLiteral("X"));
    // Escape after an edit closes the window, with no box shown and no byte of the file changed.
    QTest::keyClick(f, Qt::Key_Escape);
    QTRY_VERIFY(!f);
    QCOMPARE(bytesOf(p.configFile()), kConfig);
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void aFailedWriteIsNoSuccess() {
    TestProgram p;
    // A folder where the configuration file should be: nothing can be written.
    QVERIFY(QFile::remove(p.configFile()));
    // With a folder at the configuration file's path, the write must fail: an error box (style 16)
    // names the path and the window stays open.
    QVERIFY(QDir().mkpath(p.configFile()));
    QPointer<FrmImpressora> f = openPrinter();
    QTest::keyClicks(f->txtImpressora->lineEdit(), QStringLiteral("cupom"));
    QTest::mouseClick(f->btnAdicionar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].style, 16);
    QVERIFY(boxes[0].text.contains(p.configFile()));
    QVERIFY(f && f->isVisible());
  }
};

FRUMENTO_TEST_MAIN(TstImpressora)
#include "tst_impressora.moc"
