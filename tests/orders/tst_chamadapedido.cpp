/*
 * Checks that a caller number reported to the main window's caller-ID handler reaches the order
 * window's phone box and starts a client lookup through the window's search timer. Each row
 * prepares the order window differently first: closed, open with an empty phone box, or open with
 * a number already typed. In the last case the incoming number is dropped, the typed number stays
 * and no lookup starts.
 */
#include <QLineEdit>

#include "core/Dados.h"
#include "orders/FrmPedido.h"
#include "platform/MessageBox.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/TestSupport.h"
#include "ui/Formularios.h"

// A caller's number handed from the main window to the real order window.
class TstChamadaPedido : public QObject {
  Q_OBJECT
 private slots:
  void callerNumberReachesTheOrderWindow_data() {
    QTest::addColumn<QString>("open");  // "": closed; else the number already typed
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    QTest::newRow("closed window") << ""
                                   << "3333-4444"
                                   << "ANA";
    // "-" opens the window without typing anything, because an empty string already means the
    // window stays closed.
    QTest::newRow("open and empty") << "-"
                                    << "3333-4444"
                                    << "ANA";
    QTest::newRow("order being taken") << "98765-4321"
                                       << "98765-4321"
                                       << "";
  }
  void callerNumberReachesTheOrderWindow() {
    QFETCH(QString, open);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    Executa("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (1, '3333-4444', 'ANA')");
    if (!open.isEmpty()) {
      frmPedido()->show();
      if (open != QStringLiteral("-")) frmPedido()->mskTelefone->setText(open);
    }
    // The first two rows expect this raw string to show as 3333-4444, the phone of the client
    // inserted above, so the lookup can find that client's name.
    MDIPrincipal()->tonaviBoxX1_OnCallerNumber(QStringLiteral("A1133334444C"));
    auto* pedido = qobject_cast<FrmPedido*>(RetornaFormulario(WindowName::frmPedido));
    QVERIFY(pedido);
    QVERIFY(pedido->isVisible());
    QCOMPARE(pedido->mskTelefone->text(), shown);
    if (name.isEmpty()) {
      QVERIFY(!pedido->tmrBtnProcurar->isActive());  // the call was dropped: no lookup
      QCOMPARE(pedido->txtNome->text(), QString());
    } else {
      QVERIFY(pedido->tmrBtnProcurar->isActive());
      QTRY_COMPARE(pedido->txtNome->text(), name);  // the timer's tick ran the lookup
    }
    // No row may end with a message box, neither for the dropped call nor for the lookup.
    QVERIFY(MessageBox::shown().isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstChamadaPedido)
#include "tst_chamadapedido.moc"
