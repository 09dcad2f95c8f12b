/*
 * Drives the order window by keyboard and mouse through the path taken for an unknown phone
 * number. A search raises a yes/no question, the modal registration dialog opens, and the test
 * fills and saves it from a zero-delay timer. It then checks that the order window holds the saved
 * client in capitals and that the client table has it. Last, a second search for the same number
 * must find the client with no question.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Dados.h"
#include "orders/FrmCad_Cli_Ped.h"
#include "orders/FrmPedido.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"

// An unknown caller registered from the order window, as the operator does it.
class TstClienteNovoPedido : public QObject {
  Q_OBJECT
 private slots:
  void unknownNumberIsRegisteredAndThenFound() {
    TestProgram p;
    QVERIFY(p.runMain());
    FrmPedido* pedido = frmPedido();
    pedido->show();
    QVERIFY(QTest::qWaitForWindowActive(pedido));
    pedido->mskTelefone->setFocus();
    // Eight digits are typed with no dash; the dialog and the order window are expected to show
    // them with one.
    QTest::keyClicks(pedido->mskTelefone, QStringLiteral("34567890"));

    bool registered = false;
    // The registration dialog is modal, so the click below blocks inside its event loop; this
    // zero-delay timer runs within that loop and fills the dialog while it is open.
    QTimer::singleShot(0, [&] {
      auto* cad = qobject_cast<FrmCad_Cli_Ped*>(QApplication::activeModalWidget());
      if (!cad) return;
      QCOMPARE(cad->mskTelefone->text(), QStringLiteral("3456-7890"));
      for (auto [box, text] :
           {std::pair{cad->txtNome, "maria"}, {cad->txtLogradouro, "das flores"}, {cad->txtNumero, "7"}}) {
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(text));
      }
      QTest::mouseClick(cad->btnSalvar, Qt::LeftButton);
      registered = true;
    });
    // The answer is set before the click that raises the question.
    MessageBox::setNextAnswer(MessageBox::Yes);  // "Cliente não cadastrado!!! Deseja cadastrar o cliente?"
    QTest::mouseClick(pedido->btnProcurar, Qt::LeftButton);
    // registered is set only when the timer found the dialog as the active modal widget; if none
    // opened, the lambda returns early and this check fails.
    QVERIFY(registered);
    QCOMPARE(MessageBox::shown().value(0).text,
             QString::fromUtf8("Cliente não cadastrado!!! Deseja cadastrar o cliente?"));

    QCOMPARE(pedido->mskTelefone->text(), QStringLiteral("3456-7890"));
    QCOMPARE(pedido->txtNome->text(), QStringLiteral("MARIA"));
    QCOMPARE(pedido->txtLogradouro->text(), QStringLiteral("DAS FLORES"));
    QVERIFY(pedido->btnNovo->isEnabled());  // ready for the items
    QCOMPARE(
        ValorUnico("SELECT cli_Nome FROM TB_Cliente WHERE cli_Telefone = ?", {"3456-7890"}, kCnAuxiliar).toString(),
        QStringLiteral("MARIA"));

    // The next call from the same number finds the client at once.
    MessageBox::clear();
    // The order is cleared so that the retyped number starts from an empty phone box.
    pedido->LimpaPedido();
    QTest::keyClicks(pedido->mskTelefone, QStringLiteral("34567890"));
    QTest::mouseClick(pedido->btnProcurar, Qt::LeftButton);
    QCOMPARE(pedido->txtNome->text(), QStringLiteral("MARIA"));
    for (const auto& box : MessageBox::shown())
      QVERIFY2(!box.text.contains(QStringLiteral("não cadastrado")), qPrintable(box.text));
    pedido->unload();
  }
};

FRUMENTO_TEST_MAIN(TstClienteNovoPedido)
#include "tst_clientenovopedido.moc"
