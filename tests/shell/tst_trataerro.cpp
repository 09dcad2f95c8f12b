/*
 * Checks TrataErro and trapErrors through the MessageBox record of shown boxes. Each check expects
 * exactly one box and reads its text, style and title back with takeShown. MessageBox::clear
 * before each check keeps boxes from earlier tests out of that count.
 */
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "ui/TrataErro.h"

class TstTrataErro : public QObject {
  Q_OBJECT
 private slots:
  void boxByNumber_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    // Known numbers (the database in use, 70 for an open Excel file) give a fixed notice with
    // style 64 and title "Aviso"; an unknown number such as 13 gives the full summary with style
    // 16, with the error's source as both title and last line.
    QTest::newRow("in use")
        << int(kErroBancoEmUso)
        << "Banco de dados em uso por outro processo.\r\nClique em \"SALVAR ou FINALIZAR\" novamente." << 64 << "Aviso";
    QTest::newRow("excel") << 70
                           << "O arquivo excel esta sendo usado por algum processo.\r\n"
                              "Feche todos os arquivos excel abertos e tente executar novamente."
                           << 64 << "Aviso";
    QTest::newRow("type mismatch")
        << 13
        << QString::fromUtf8(
               "O programa não pode executar essa ação. Favor entrar em contato     \r\n"
               "com o Administrador do sistema!!!\r\n\r\nResumo do Erro \r\n\r\nTipos incompatíveis\r\n\r\n"
               "Erro número #13\r\nNa Linha 0\r\nGerado por Frumento")
        << 16 << "Frumento";
  }
  void boxByNumber() {
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(int, style);
    QFETCH(QString, title);
    MessageBox::clear();
    TrataErro(AppError(number, QString::fromUtf8("Tipos incompatíveis"), QStringLiteral("Frumento")));
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, text);
    QCOMPARE(boxes[0].style, style);
    QCOMPARE(boxes[0].title, title);
  }

  void trapStopsTheHandlerAndKeepsWhatWasDone() {
    MessageBox::clear();
    int done = 0;
    // trapErrors returns false when the handler throws, and its box ends with the name passed
    // here.
    const bool ok = trapErrors(QStringLiteral("frmX.btn_Click"), [&] {
      ++done;
      throw AppError(13, QStringLiteral("x"));
      ++done;  // never reached
    });
    QVERIFY(!ok);
    QCOMPARE(done, 1);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].text.endsWith(QStringLiteral("Gerado por frmX.btn_Click")));
  }
};

FRUMENTO_TEST_MAIN(TstTrataErro)
#include "tst_trataerro.moc"
