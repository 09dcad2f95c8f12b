/*
 * Drives the order window through "&Finalizar" on a fresh database for each test, then checks the
 * rows in TB_Pedido and TB_Item, the bytes written to Cupom.txt and the text left on the
 * clipboard. Each test builds the order as an operator would. A customer row is inserted by SQL
 * and found by phone, and pickAndAdd pushes items through the add button. Payment is typed
 * straight into the order's payment boxes or comes from the payment dialog. Message boxes take
 * their answers from a queue filled before the click, so the answers must be queued in the order
 * finalisation asks for them. The clock is fixed so the ticket header and ped_Data are
 * predictable.
 */
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmMensagem.h"
#include "orders/FrmPagamento.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"

// "&Finalizar" on the real order window: the order shown is stored, its
// ticket written to Cupom.txt, the kitchen text put on the clipboard, and
// the window cleared for the next call.
class TstFinalizaPedido : public QObject {
  Q_OBJECT

  // What the flavour picker and the payment dialog write into the window.
  static void pickAndAdd(FrmPedido* w, const QString& category, const QString& product, const QString& price) {
    // The category goes into the global strCategoriaItem before the add click, and it stays set
    // after this helper returns.
    strCategoriaItem = category;
    w->txtProduto->setText(product);
    w->txtPreco->setText(price);
    // The quantity is always 1, so each line total equals its price: 47,90 + 12,00 gives the 59,90
    // checked in finalisingStoresPrintsAndClears.
    w->txtQuantidade->setText(QStringLiteral("1"));
    // The item boxes and the add button are enabled by hand because QTest clicks on a disabled
    // button emit nothing.
    for (QWidget* box : {static_cast<QWidget*>(w->txtProduto), static_cast<QWidget*>(w->txtPreco),
                         static_cast<QWidget*>(w->txtQuantidade), static_cast<QWidget*>(w->txtPreco_Total)})
      box->setEnabled(true);
    w->btnAdicionar->setEnabled(true);
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
  }

  // ANA of 3333-4444, with these values of her complement, district, city,
  // postal code and remark (SQL literals), looked up in the order window as
  // the operator types her number.
  static FrmPedido* abreComCliente(const QString& complementoEmDiante) {
    // complementoEmDiante is pasted straight into the VALUES list. It must hold five SQL literals
    // in this order: complement, district, city, CEP and remark. NULL and '' are different values
    // here, and emptyTextsAreNoNull depends on that difference. cli_ID is fixed at 1, so this can
    // run only once per database.
    Executa(
        "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome, cli_Tipo, cli_Logradouro, cli_Numero, "
        "cli_Complemento, cli_Bairro, cli_Cidade, cli_CEP, cli_Observacao) "
        "VALUES (1, '3333-4444', 'ANA', 'RUA', 'DAS FLORES', '7', " +
        complementoEmDiante + ")");
    FrmPedido* w = frmPedido();
    w->show();
    // It returns nullptr instead of failing because QVERIFY returns void and cannot be used in a
    // function that returns a pointer. Callers check the result themselves.
    if (!QTest::qWaitForWindowActive(w)) return nullptr;
    // Only digits are typed. The name check after each call shows that the search still finds the
    // row stored as 3333-4444.
    QTest::keyClicks(w->mskTelefone, QStringLiteral("33334444"));
    QTest::mouseClick(w->btnProcurar, Qt::LeftButton);
    return w;
  }

 private slots:
  void finalisingStoresPrintsAndClears() {
    // Every test builds its own TestProgram with the same two settings, so the first order stored
    // gets number 1, as the ped_Ono = 1 queries expect.
    TestProgram p({{"6", "cupom"}, {"8", "0"}});
    // The clock is fixed before runMain so the ticket reads 12/05/2026 and 19:45:10 and ped_Data
    // reads 2026-05-12.
    Clock::setFixed(QDateTime(QDate(2026, 5, 12), QTime(19, 45, 10)));
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmPedido* w = abreComCliente(QStringLiteral("NULL, NULL, NULL, NULL, NULL"));
    QVERIFY(w);
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA"));
    pickAndAdd(w, QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA / CALABRESA"), QStringLiteral("R$ 47,90"));
    pickAndAdd(w, QStringLiteral("BEBIDAS"), QStringLiteral("REFRIGERANTE"), QStringLiteral("R$ 12,00"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("59,90"));
    w->txtFormaPagamento->setText(QStringLiteral("Dinheiro"));
    w->txtValorPago->setText(QStringLiteral("100,00"));
    // The payment boxes are filled directly, without the payment dialog: 100,00 - 59,90 = 40,10
    // change.
    w->txtTroco->setText(QStringLiteral("40,10"));

    MessageBox::clear();
    // The answers are consumed in queue order. Five are queued because the flow asks five
    // questions, which is checked right after the click.
    for (int a : {MessageBox::Yes, MessageBox::Ok, MessageBox::Yes, MessageBox::No, MessageBox::Ok})
      MessageBox::setNextAnswer(a);  // confirm, success, print, not again, kitchen text
    QTest::mouseClick(w->btnFinalizar, Qt::LeftButton);

    const auto boxes = MessageBox::takeShown();
    // The box count is printed on failure, which shows how far the flow got.
    QVERIFY2(boxes.size() == 5, qPrintable(QString::number(boxes.size())));
    QVERIFY(boxes[1].text.startsWith(QStringLiteral("Pedido..: 1")));
    QVERIFY(boxes[1].text.endsWith(QStringLiteral("Finalizado com sucesso!!!")));
    QCOMPARE(boxes[4].text,
             QStringLiteral("Mensagem Gerada com Sucesso.\r\nVincule o ENTREGADOR quando o Produto estiver pronto."));

    // Stored as shown.
    rsDados.Open("SELECT * FROM TB_Pedido WHERE ped_Ono = 1", {}, kCnAuxiliar);
    QCOMPARE(rsDados.RecordCount(), 1);
    QCOMPARE(rsDados.text("ped_cli_Nome"), QStringLiteral("ANA"));
    QCOMPARE(rsDados.text("ped_Data"), QStringLiteral("2026-05-12"));
    // The money columns are compared as doubles parsed from the comma texts: "59,90" becomes 59.9
    // and "40,10" becomes 40.1.
    QCOMPARE(rsDados.value("ped_Total").toDouble(), 59.9);
    QCOMPARE(rsDados.value("ped_Troco").toDouble(), 40.1);
    QCOMPARE(rsDados.text("ped_Status"), QStringLiteral("CONCLUIDO"));
    // The expected string relies on group_concat returning the items in the order they were added.
    QCOMPARE(
        ValorUnico("SELECT group_concat(ite_Nome, '|') FROM TB_Item WHERE ite_Ono = 1", {}, kCnAuxiliar).toString(),
        QStringLiteral("MUSSARELA / CALABRESA|REFRIGERANTE"));
    FechaRecordset();

    // One ticket in Cupom.txt, the kitchen text on the clipboard.
    QFile cupom(p.folder() + QStringLiteral("/Cupom.txt"));
    QVERIFY(cupom.open(QIODevice::ReadOnly));
    const QByteArray bytes = cupom.readAll();
    // The literal is split after \x1b because "\x1bF" would read F as one more hex digit of the
    // escape. The same split guards the other escapes below.
    QVERIFY(
        bytes.startsWith("\x1b"
                         "F\r\n12/05/2026       CUPOM NAO FISCAL      19:45:10\r\n"));
    QVERIFY(bytes.contains("PEDIDO: 1 - ANA\r\n"));
    QVERIFY(bytes.contains("ITEM(S) 2  TROCO R$ 40,10  ** TOTAL R$ 59,90 **\r\n"));
    const QString kitchen = QGuiApplication::clipboard()->text();
    // The mixed case "CLIente" is expected exactly as written.
    QVERIFY2(kitchen.contains(QStringLiteral("PEDIDO: 1\r\nCLIente: ANA\r\n")), qPrintable(kitchen));
    QVERIFY(kitchen.contains(QStringLiteral("PRODUTO.: REFRIGERANTE\r\n")));

    // Cleared for the next call.
    QCOMPARE(w->mskTelefone->text(), QString());
    QCOMPARE(w->txtNome->text(), QString());
    QCOMPARE(w->lblPedido->text(), QString());
    w->unload();
  }

  // A remark stored with a line break and a message typed on two lines
  // (Ctrl+Enter) print on two lines each, as the kitchen text has them.
  void lineBreaksReachTheTicket() {
    TestProgram p({{"6", "cupom"}, {"8", "0"}});
    Clock::setFixed(QDateTime(QDate(2026, 5, 12), QTime(19, 45, 10)));
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmPedido* w = abreComCliente(
        QStringLiteral("'CASA 2', 'CENTRO', 'SANTOS', '11010-000', 'LINHA UM' || char(10) || 'LINHA DOIS'"));
    QVERIFY(w);
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA"));
    pickAndAdd(w, QStringLiteral("PIZZAS"), QStringLiteral("ATUM"), QStringLiteral("R$ 45,50"));
    // Grid columns 4 and 5 both show R$ 45,50 because the quantity is 1.
    QCOMPARE(w->fgdPedido->item(0, 4)->text(), QStringLiteral("R$ 45,50"));
    QCOMPARE(w->fgdPedido->item(0, 5)->text(), QStringLiteral("R$ 45,50"));
    w->txtFormaPagamento->setText(QStringLiteral("Dinheiro"));
    w->txtValorPago->setText(QStringLiteral("50,00"));
    w->txtTroco->setText(QStringLiteral("4,50"));

    // The click returns with the message window still open, so the window is fetched from
    // FormRegistry and driven directly.
    QTest::mouseClick(w->btnMensagem, Qt::LeftButton);
    auto* m = qobject_cast<FrmMensagem*>(FormRegistry::find(WindowName::frmMensagem));
    QVERIFY(m);
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    m->txtMensagem->setFocus();
    typeText(m->txtMensagem, QStringLiteral("sem cebola"));
    // Ctrl+Return breaks the line inside the box, and the plain Return after it ends the entry.
    // The text is stored upper-cased with CRLF, as checked next.
    QTest::keyClick(m->txtMensagem, Qt::Key_Return, Qt::ControlModifier);
    typeText(m->txtMensagem, QStringLiteral("troco 50"));
    QTest::keyClick(m->txtMensagem, Qt::Key_Return);
    QCOMPARE(strMensagemPedido, QStringLiteral("SEM CEBOLA\r\nTROCO 50"));

    MessageBox::clear();
    for (int a : {MessageBox::Yes, MessageBox::Ok, MessageBox::Yes, MessageBox::No, MessageBox::Ok})
      MessageBox::setNextAnswer(a);  // confirm, success, print, not again, kitchen text
    QTest::mouseClick(w->btnFinalizar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 5);

    // Forty-eight dashes form each separator line of the ticket.
    const QByteArray tracos(48, '-');
    // This is the whole file byte for byte. The city line joins complement, district and city with
    // " - ". Both the remark and the message keep their two lines, and RECEBER prints with no
    // blank after R$.
    const QByteArray esperado =
        "\x1b"
        "F\r\n"
        "12/05/2026       CUPOM NAO FISCAL      19:45:10\r\n"
        " \r\n"
        "PEDIDO: 1 - ANA\r\n"
        "TELEFONE: 3333-4444\r\n"
        "RUA: DAS FLORES, 7\r\n"
        "CASA 2 - CENTRO - SANTOS\r\n"
        "CEP: 11010-000\r\n"
        " \r\n"
        "OBSERVACAO\r\n"
        "LINHA UM\r\n"
        "LINHA DOIS\r\n"
        "\r\n"
        "\r\n" +
        tracos + "\r\n" +
        "QTD. PRODUTO                  VL.ITEM  TOTAL\r\n"
        "1    ATUM                     R$ 45,50 R$ 45,50\r\n" +
        tracos + "\r\n" +
        "ITEM(S) 1  TROCO R$ 4,50  ** TOTAL R$ 45,50 **\r\n"
        "MODO: Dinheiro - RECEBER: R$50,00\r\n" +
        tracos + "\r\n" +
        "\x1b"
        "EMENSAGEM\x1b"
        "F\r\n"
        "SEM CEBOLA\r\n"
        "TROCO 50\r\n"
        "\x07\r\n"
        "\x1b"
        "w\r\n"
        "\x1b"
        "m\r\n" +
        QByteArray(
            "\x1d"
            "V\0\r\n",
            5);
    QCOMPARE(bytesOf(p.folder() + QStringLiteral("/Cupom.txt")), esperado);
    const QString kitchen = QGuiApplication::clipboard()->text();
    QVERIFY2(kitchen.contains(QStringLiteral("MENSAGEM\r\nSEM CEBOLA\r\nTROCO 50\r\n")), qPrintable(kitchen));
    w->unload();
  }

  // A product chosen and still waiting in the item boxes (the Enter on
  // the quantity never came): "&Finalizar" stores nothing, says so and puts
  // the keyboard on "&Adicionar"; the first item of the order counts too.
  void productWaitingInTheItemBoxesStopsFinalisation_data() {
    // When itemAntes is false the waiting product is the first one. When it is true, one item is
    // already in the order.
    QTest::addColumn<bool>("itemAntes");
    QTest::newRow("first item waiting") << false;
    QTest::newRow("second item waiting") << true;
  }
  void productWaitingInTheItemBoxesStopsFinalisation() {
    QFETCH(bool, itemAntes);
    TestProgram p({{"6", "cupom"}, {"8", "0"}});
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmPedido* w = frmPedido();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    if (itemAntes) pickAndAdd(w, QStringLiteral("BEBIDAS"), QStringLiteral("REFRIGERANTE"), QStringLiteral("R$ 12,00"));
    // What the picker writes, and no Enter after it.
    strCategoriaItem = QStringLiteral("PIZZAS");
    w->txtProduto->setText(QStringLiteral("CALABRESA / MUSSARELA"));
    w->txtPreco->setText(QStringLiteral("R$ 30,00"));
    w->txtQuantidade->setText(QStringLiteral("2"));
    for (QWidget* box : {static_cast<QWidget*>(w->txtProduto), static_cast<QWidget*>(w->txtPreco),
                         static_cast<QWidget*>(w->txtQuantidade), static_cast<QWidget*>(w->txtPreco_Total)})
      box->setEnabled(true);
    w->btnAdicionar->setEnabled(true);
    w->txtFormaPagamento->setText(QStringLiteral("DINHEIRO"));
    w->txtValorPago->setText(QStringLiteral("200,00"));
    w->txtTroco->setText(QStringLiteral("188,00"));

    MessageBox::clear();
    // No answers are queued, because the single warning must stop the flow before the confirmation
    // question.
    QTest::mouseClick(w->btnFinalizar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()),
             QStringList{QStringLiteral("O produto escolhido ainda não foi adicionado ao pedido")});
    QCOMPARE(ValorUnico("SELECT count(*) FROM TB_Pedido", {}, kCnAuxiliar).toInt(), 0);
    QVERIFY(!FormRegistry::find(WindowName::frmSelecionar_Sabor));
    QCOMPARE(QApplication::focusWidget(), w->btnAdicionar);
    QVERIFY(w->btnAdicionar->isDefault());
    // The waiting product stays in its box, ready to be added.
    QCOMPARE(w->txtProduto->text(), QStringLiteral("CALABRESA / MUSSARELA"));
    w->unload();
  }

  // Part of the money taken now: the payment dialog takes 40,00 of a 45,50
  // order, and the shortfall is kept as negative change in the order and on
  // its ticket.
  void shortPaymentIsStoredAndPrinted() {
    TestProgram p({{"6", "cupom"}, {"8", "0"}});
    Clock::setFixed(QDateTime(QDate(2026, 5, 12), QTime(19, 45, 10)));
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmPedido* w = frmPedido();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    pickAndAdd(w, QStringLiteral("PIZZAS"), QStringLiteral("ATUM"), QStringLiteral("R$ 45,50"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("45,50"));
    MessageBox::clear();
    // The step is registered before the click because the dialog is modal, so the click does not
    // return until the dialog closes.
    naJanela<FrmPagamento>(this, QStringLiteral("frmPagamento"), [](FrmPagamento* d) {
      QTest::keyClicks(d->txtPagamento, QStringLiteral("40"));
      QTest::keyClick(d->txtPagamento, Qt::Key_Return);
    });
    // Typing 40 against a total of 45,50 gives 40 - 45,50 = -5,50 change.
    QTest::mouseClick(w->btnPagamento, Qt::LeftButton);
    // No box is shown: a short payment is accepted without a word.
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(w->txtTroco->text(), QStringLiteral("-5,50"));
    QCOMPARE(w->txtTroco->palette().color(QPalette::Text), QColor(255, 0, 0));

    for (int a : {MessageBox::Yes, MessageBox::Ok, MessageBox::Yes, MessageBox::No, MessageBox::Ok})
      MessageBox::setNextAnswer(a);  // confirm, success, print, not again, kitchen text
    QTest::mouseClick(w->btnFinalizar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 5);

    rsDados.Open("SELECT ped_Valor_Pago, ped_Troco, ped_Total FROM TB_Pedido WHERE ped_Ono = 1", {}, kCnAuxiliar);
    QCOMPARE(rsDados.RecordCount(), 1);
    // The stored change is the amount paid minus the total: 40 - 45.5 = -5.5.
    QCOMPARE(rsDados.value("ped_Valor_Pago").toDouble(), 40.0);
    QCOMPARE(rsDados.value("ped_Troco").toDouble(), -5.5);
    QCOMPARE(rsDados.value("ped_Total").toDouble(), 45.5);
    FechaRecordset();
    const QByteArray ticket = bytesOf(p.folder() + QStringLiteral("/Cupom.txt"));
    QVERIFY2(ticket.contains("ITEM(S) 1  TROCO R$ -5,50  ** TOTAL R$ 45,50 **\r\n"), ticket.constData());
    w->unload();
  }

  // A column holding an empty text is no Null: its box stays empty, the
  // order stores it empty and the ticket prints no block for it. Only a
  // Null column gets the single blank.
  void emptyTextsAreNoNull() {
    TestProgram p({{"6", "cupom"}, {"8", "0"}});
    Clock::setFixed(QDateTime(QDate(2026, 5, 12), QTime(19, 45, 10)));
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmPedido* w = abreComCliente(QStringLiteral("NULL, '', 'SANTOS', '', ''"));
    QVERIFY(w);
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA"));
    // The NULL complement and txtUF, whose column the INSERT leaves out, both show a single blank.
    // The '' columns stay empty.
    QCOMPARE(w->txtComplemento->text(), QStringLiteral(" "));
    QCOMPARE(w->txtUF->text(), QStringLiteral(" "));
    QCOMPARE(w->txtBairro->text(), QString());
    QCOMPARE(w->txtCep->text(), QString());
    QCOMPARE(w->txtObservacao->toPlainText(), QString());
    pickAndAdd(w, QStringLiteral("PIZZAS"), QStringLiteral("ATUM"), QStringLiteral("R$ 40,00"));
    w->txtFormaPagamento->setText(QStringLiteral("VISA"));
    w->txtValorPago->setText(QStringLiteral("40,00"));
    w->txtTroco->setText(QStringLiteral("R$ 0,00"));

    MessageBox::clear();
    for (int a : {MessageBox::Yes, MessageBox::Ok, MessageBox::Yes, MessageBox::No, MessageBox::Ok})
      MessageBox::setNextAnswer(a);  // confirm, success, print, not again, kitchen text
    QTest::mouseClick(w->btnFinalizar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 5);

    rsDados.Open("SELECT * FROM TB_Pedido WHERE ped_Ono = 1", {}, kCnAuxiliar);
    QCOMPARE(rsDados.RecordCount(), 1);
    // Each of these must be stored as an empty string, not NULL. ped_Mensagem is empty because no
    // message was typed.
    for (const char* vazia : {"ped_cli_Bairro", "ped_cli_CEP", "ped_cli_Observacao", "ped_Mensagem"}) {
      QVERIFY2(!rsDados.isNull(vazia), vazia);
      QCOMPARE(rsDados.text(vazia), QString());
    }
    QCOMPARE(rsDados.text("ped_cli_Complemento"), QStringLiteral(" "));
    FechaRecordset();

    const QByteArray ticket = bytesOf(p.folder() + QStringLiteral("/Cupom.txt"));
    // The complement " " joined with the empty district and then SANTOS gives " " + " - " + "" + "
    // - " + "SANTOS", which is "  -  - SANTOS". The empty CEP and remark print no lines at all.
    QVERIFY(ticket.contains("RUA: DAS FLORES, 7\r\n  -  - SANTOS\r\n----"));
    QVERIFY(!ticket.contains("CEP:"));
    QVERIFY(!ticket.contains("OBSERVACAO"));
    w->unload();
  }
};

FRUMENTO_TEST_MAIN(TstFinalizaPedido)
#include "tst_finalizapedido.moc"
