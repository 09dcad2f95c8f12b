// A test program whose tests leave queued answers or file names unused;
// tst_filas runs it and expects it to fail.
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"

class Sobra : public QObject {
  Q_OBJECT
 private slots:
  void respostaNaoUsada() {
    TestProgram p;
    MessageBox::setNextAnswer(MessageBox::Yes);
    MessageBox::show(QStringLiteral("Aviso"), MessageBox::Information);  // takes the answer
    MessageBox::setNextAnswer(MessageBox::No);                           // never asked for
  }
  void nomeNaoUsado() {
    TestProgram p;
    FileDialog::setNextFileName(QStringLiteral("/tmp/nada.mdb"));
  }
  void tudoUsado() {
    TestProgram p;
    MessageBox::setNextAnswer(MessageBox::Yes);
    QCOMPARE(MessageBox::show(QStringLiteral("Sim?"), MessageBox::YesNo), int(MessageBox::Yes));
    FileDialog::setNextFileName(QStringLiteral("/tmp/a"));
    QCOMPARE(FileDialog::getOpenFileName(nullptr, QString()), QStringLiteral("/tmp/a"));
  }
  // No program folder: the answer stays queued until the program ends.
  void sobraNoFim() { MessageBox::setNextAnswer(MessageBox::Yes); }
};

FRUMENTO_TEST_MAIN(Sobra)
#include "sobra.moc"
