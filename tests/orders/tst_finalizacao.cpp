/*
 * Tests how an order is finalised, stored and printed. storeOrder writes one TB_Pedido row and its
 * TB_Item rows, numbering after the last stored order. A failure must leave no row and use up no
 * number. finaliseOrder drives a Janela through confirmation, storing, printing and clearing. Each
 * MessageBox takes the next scripted answer in the order queued, and the shown boxes are read
 * back. A pseudo-terminal stands in for the printer, and the fixed clock set in init makes dates
 * and texts repeatable.
 */
#include <termios.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>

#include "core/CupomPedido.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/MensagemEntregador.h"
#include "core/Money.h"
#include "core/OrderStorage.h"
#include "orders/OrderFinalisation.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TicketPrinter.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/PedidoExemplo.h"
#include "tests/orders/Pty.h"

namespace {
// Every date checked below comes from this instant: "12/05/2016" in the success box and
// "2016-05-12" in ped_Data.
const QDateTime kAgora(QDate(2016, 5, 12), QTime(19, 45, 10));

// The order window's side of finalisation, as the window will do it.
class Janela : public OrderWindow {
 public:
  // Starts from the sample order; each test edits dados before calling finaliseOrder, which reads
  // it through pedido().
  PedidoDados dados = pedidoExemplo();
  QString numero;
  // Records window calls in the order they happen, so tests can require exactly {"numero","limpa"}
  // or no calls at all.
  QStringList chamadas;
  PedidoDados pedido() const override { return dados; }
  void showOrderNumber(const QString& n) override {
    numero = n;
    chamadas << "numero";
  }
  void openFlavourPicker() override { chamadas << "sabor"; }
  void openPayment() override { chamadas << "pagamento"; }
  // Resetting dados and the number lets a test see that the window was really cleared, not just
  // told to be.
  void clearOrder() override {
    chamadas << "limpa";
    dados = PedidoDados();
    numero.clear();
  }
};

// A delivery fee, two products and a discount, paid in cash.
PedidoDados pedidoCompleto() {
  PedidoDados p = pedidoExemplo();
  p.observacao = QStringLiteral("INTERFONE QUEBRADO");
  p.mensagem = QStringLiteral("SEM CEBOLA");
  // Totals trace as 5,00 + 47,90 + 2.024,00 − 7,69 = 2.069,21. The drink line checks a thousands
  // separator: 2 × 1.012,00 = 2.024,00. The discount line checks a negative amount.
  p.itens = {item("TAXA DE ENTREGA", "TAXA CENTRO", "1", "R$ 5,00", "R$ 5,00"),
             item("PIZZAS", "MUSSARELA / CALABRESA", "1", "R$ 47,90", "R$ 47,90"),
             item("BEBIDAS", "REFRIGERANTE 2 LITROS", "2", "R$ 1.012,00", "R$ 2.024,00"),
             item("DESCONTO", "DESCONTO", "1", "R$ -7,69", "R$ -7,69")};
  // Paid 2.100,00 minus total 2.069,21 leaves 30,79 change.
  pagamento(p, "2.069,21", "2.100,00", "30,79");
  return p;
}

// The table name is pasted into the SQL text, so only the fixed names in this file are passed.
int contagem(const QString& table) { return ValorUnico("SELECT count(*) FROM " + table).toInt(); }

// The success box pads each value with spaces and ends lines with CRLF. Name and phone come from
// the sample order, and the date from kAgora.
const QString kSucesso = QStringLiteral(
    "Pedido..: 1        \r\n\r\nCliente.: José da Silva        \r\nTelefone: 3333-4444        \r\n"
    "Data....: 12/05/2016        \r\n\r\nFinalizado com sucesso!!!");
const QString kMensagemOk =
    QStringLiteral("Mensagem Gerada com Sucesso.\r\nVincule o ENTREGADOR quando o Produto estiver pronto.");
}  // namespace

class TstFinalizacao : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test slot, so recorded boxes and the clock never carry over between tests.
  void init() {
    MessageBox::clear();
    Clock::setFixed(kAgora);
  }

  // Money columns are compared in cents after Money::fromSql: 2.100,00 → 210000, 30,79 → 3079,
  // 2.069,21 → 206921.
  void storedRowsHoldTheOrderValueByValue() {
    TestProgram p;
    p.openDatabase();
    QCOMPARE(storeOrder(pedidoCompleto()), 1);
    QSqlQuery q(cnBanco());
    QVERIFY(q.exec("SELECT * FROM TB_Pedido"));
    QVERIFY(q.next());
    auto v = [&](const char* c) { return q.value(c); };
    QCOMPARE(v("ped_Ono").toLongLong(), 1);
    QCOMPARE(v("ped_usu_id").toInt(), 3);
    QCOMPARE(v("ped_Data").toString(), "2016-05-12");
    // textCols and expected are paired by index; both lists must stay the same length and order.
    const QStringList textCols = {
        "ped_cli_Nome",        "ped_cli_Tipo",     "ped_cli_Logradouro", "ped_cli_Numero", "ped_cli_Complemento",
        "ped_cli_Bairro",      "ped_cli_Cidade",   "ped_cli_UF",         "ped_cli_CEP",    "ped_cli_Observacao",
        "ped_Forma_Pagamento", "ped_cli_Telefone", "ped_Mensagem",       "ped_Status"};
    const QStringList expected = {"José da Silva", "RUA",
                                  "DAS OLIVEIRAS", "100",
                                  "APTO 12",       "CENTRO",
                                  "SÃO PAULO",     "SP",
                                  "01234-567",     "INTERFONE QUEBRADO",
                                  "Dinheiro",      "3333-4444",
                                  "SEM CEBOLA",    "CONCLUIDO"};
    for (int i = 0; i < textCols.size(); ++i) QCOMPARE(v(qPrintable(textCols[i])).toString(), expected[i]);
    QCOMPARE(Money::fromSql(v("ped_Valor_Pago")).cents(), 210000);
    QCOMPARE(Money::fromSql(v("ped_Troco")).cents(), 3079);
    QCOMPARE(Money::fromSql(v("ped_Total")).cents(), 206921);
    // Both columns stay NULL on a fresh order: no courier and no sync mark yet.
    QVERIFY(v("ped_Entregador").isNull());
    QVERIFY(v("fl_sincroniza").isNull());
    QVERIFY(!q.next());

    QVERIFY(
        q.exec("SELECT ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total, ite_cat, fl_sincroniza "
               "FROM TB_Item ORDER BY rowid"));
    // Rows are read in rowid order, so items must be written in the order they sit in the order.
    // Price and total are in cents: 1.012,00 → 101200, and ×2 → 202400.
    const QList<QVariantList> items = {{1, "TAXA CENTRO", 1, 500, 500, "TAXA DE ENTREGA"},
                                       {1, "MUSSARELA / CALABRESA", 1, 4790, 4790, "PIZZAS"},
                                       {1, "REFRIGERANTE 2 LITROS", 2, 101200, 202400, "BEBIDAS"},
                                       {1, "DESCONTO", 1, -769, -769, "DESCONTO"}};
    for (const QVariantList& e : items) {
      QVERIFY(q.next());
      QCOMPARE(q.value(0).toLongLong(), e[0].toLongLong());
      QCOMPARE(q.value(1).toString(), e[1].toString());
      QCOMPARE(q.value(2).toLongLong(), e[2].toLongLong());
      QCOMPARE(Money::fromSql(q.value(3)).cents(), e[3].toLongLong());
      QCOMPARE(Money::fromSql(q.value(4)).cents(), e[4].toLongLong());
      QCOMPARE(q.value(5).toString(), e[5].toString());
      QVERIFY(q.value(6).isNull());
    }
    QVERIFY(!q.next());
  }

  void numbersFollowTheLastStoredOrder() {
    TestProgram p;
    p.openDatabase();
    // A cancelled order still counts: with 124 stored, whatever its status, the next numbers are
    // 125 and 126.
    Executa("INSERT INTO TB_Pedido (ped_Ono, ped_Status) VALUES (124, 'CANCELADO')");
    QCOMPARE(storeOrder(pedidoExemplo()), 125);
    QCOMPARE(storeOrder(pedidoExemplo()), 126);
  }

  void emptyMoneyBoxIsStoredAsNull() {
    TestProgram p;
    p.openDatabase();
    PedidoDados o = pedidoExemplo();
    // An empty paid box is stored as NULL, while "R$ 0,00" change is stored as zero. Empty and
    // zero stay distinct.
    o.valorPago.clear();
    o.troco = QStringLiteral("R$ 0,00");
    storeOrder(o);
    QVERIFY(ValorUnico("SELECT ped_Valor_Pago FROM TB_Pedido").isNull());
    QCOMPARE(Money::fromSql(ValorUnico("SELECT ped_Troco FROM TB_Pedido")).cents(), 0);
  }

  // The window's empty boxes hand over texts that Qt may hold as null
  // strings; the order stores them as empty texts all the same.
  void emptyTextsAreStoredEmpty() {
    TestProgram p;
    p.openDatabase();
    PedidoDados o = pedidoExemplo();
    o.mensagem = QString();
    o.complemento = QString();
    o.observacao = QString();
    // The first sample item is the one named CALABRESA, which is why the query below finds it by
    // that name.
    o.itens[0].categoria = QString();
    storeOrder(o);
    // Each column must be non-NULL and equal to the empty string.
    for (const char* c : {"ped_Mensagem", "ped_cli_Complemento", "ped_cli_Observacao"}) {
      const QVariant v = ValorUnico(QStringLiteral("SELECT %1 FROM TB_Pedido").arg(QLatin1String(c)));
      QVERIFY2(!v.isNull(), c);
      QCOMPARE(v.toString(), QString());
    }
    const QVariant categoria = ValorUnico("SELECT ite_cat FROM TB_Item WHERE ite_Nome = 'CALABRESA'");
    QVERIFY(!categoria.isNull());
    QCOMPARE(categoria.toString(), QString());
  }

  // Each row names a failure to provoke and the AppError number storeOrder must throw for it.
  void failureLeavesNoRow_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("item refused by the database") << "item" << int(kErroBanco);
    QTest::newRow("database in use") << "busy" << int(kErroBancoEmUso);
    QTest::newRow("money text that is no amount") << "money" << int(kErroTipo);
    QTest::newRow("quantity that is no number") << "quantity" << int(kErroTipo);
  }
  void failureLeavesNoRow() {
    QFETCH(QString, what);
    QFETCH(int, errorNumber);
    TestProgram p;
    p.openDatabase();
    PedidoDados o = pedidoCompleto();
    // Filled only in the "busy" case; otherwise no second connection exists.
    std::optional<QSqlDatabase> other;
    if (what == "item") {
      // The third item fails after the order row and two items were written.
      Executa(
          "CREATE TEMP TRIGGER recusa BEFORE INSERT ON TB_Item WHEN NEW.ite_Nome = 'REFRIGERANTE 2 LITROS' "
          "BEGIN SELECT RAISE(ABORT, 'item recusado'); END");
    } else if (what == "busy") {
      // A second connection holding BEGIN IMMEDIATE keeps the write lock, so storeOrder meets a
      // database in use.
      other = openSqlite("outro", p.databaseFile());
      QVERIFY(QSqlQuery(*other).exec("BEGIN IMMEDIATE"));
    } else if (what == "money") {
      // A point as the decimal sign is not read as an amount and yields kErroTipo.
      o.itens[1].preco = QStringLiteral("R$ 47.90");
    } else {
      o.itens[2].quantidade = QStringLiteral("2a");
    }
    // storeOrder must throw; returning at all fails the test.
    try {
      storeOrder(o);
      QFAIL("stored");
    } catch (const AppError& e) {
      QCOMPARE(e.number, errorNumber);
    }
    // Releases the write lock so the final storeOrder below can write.
    if (other) {
      QSqlQuery(*other).exec("ROLLBACK");
      other->close();
    }
    // Zero rows in both tables shows that the order row and the two items written before the
    // trigger fired were undone too.
    QCOMPARE(contagem("TB_Pedido"), 0);
    QCOMPARE(contagem("TB_Item"), 0);
    // The trigger is dropped first, or the closing store would be refused again.
    if (what == "item") Executa("DROP TRIGGER recusa");
    // Nothing was taken: the next order is still number 1.
    QCOMPARE(storeOrder(pedidoExemplo()), 1);
  }

  // Each row gives the case, the box texts expected in order, and the window calls expected.
  void stopsBeforeStoring_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("chamadas");
    // A missing product sends the user to the flavour picker; a missing payment opens the payment
    // screen.
    QTest::newRow("no item") << "sem itens" << QStringList{"Não existem produtos adicionados ao pedido"}
                             << QStringList{"sabor"};
    QTest::newRow("empty first row") << "linha vazia" << QStringList{"Não existem produtos adicionados ao pedido"}
                                     << QStringList{"sabor"};
    QTest::newRow("no payment") << "sem pagamento" << QStringList{"Informe a forma de pagamento"}
                                << QStringList{"pagamento"};
    // Answering No to the confirmation shows a notice and makes no window call at all.
    QTest::newRow("No to the confirmation")
        << "nao"
        << QStringList{"Confirma finalização do pedido?", "Pedido não foi finalizado!!! Informe a forma de pagamento"}
        << QStringList{};
  }
  void stopsBeforeStoring() {
    QFETCH(QString, caso);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, chamadas);
    TestProgram p;
    p.openDatabase();
    Janela j;
    if (caso == "sem itens") j.dados.itens.clear();
    // One default ItemPedido row counts the same as no items.
    if (caso == "linha vazia") j.dados.itens = {ItemPedido()};
    // Both boxes must be empty to count as no payment. changeAloneIsEnoughPayment shows that the
    // change box alone is enough.
    if (caso == "sem pagamento") j.dados.valorPago = j.dados.troco = QString();
    // Only the "nao" case reaches the confirmation box this answer is meant for.
    MessageBox::setNextAnswer(MessageBox::No);
    const PedidoDados antes = j.dados;
    finaliseOrder(j);
    const auto shown = MessageBox::takeShown();
    QCOMPARE(textos(shown), boxes);
    QCOMPARE(j.chamadas, chamadas);
    QCOMPARE(contagem("TB_Pedido"), 0);
    QCOMPARE(j.dados.nome, antes.nome);  // the window keeps what was entered
    // The payment warning is an OK-only box titled "Pedido"; in the other cases the last box is an
    // "Aviso" information box.
    if (caso == "sem pagamento") {
      QCOMPARE(shown[0].title, "Pedido");
      QCOMPARE(shown[0].style, int(MessageBox::OkOnly));
    } else {
      QCOMPARE(shown.last().title, "Aviso");
      QCOMPARE(shown.last().style, int(MessageBox::Information));
    }
  }

  void changeAloneIsEnoughPayment() {
    TestProgram p;
    p.openDatabase();
    // Only the stored row is checked here, so the printer name is just a fixed text.
    strImpressora = QStringLiteral("CUPOM");
    Janela j;
    j.dados.valorPago.clear();
    MessageBox::setNextAnswer(MessageBox::Yes);
    finaliseOrder(j);
    QCOMPARE(contagem("TB_Pedido"), 1);
  }

  // answerAgain is -1 when no ticket is printed, since the print-again question never comes;
  // tickets is how many copies the printer must receive.
  void finalisesStoresPrintsAndClears_data() {
    QTest::addColumn<int>("answerPrint");
    QTest::addColumn<int>("answerAgain");
    QTest::addColumn<int>("tickets");
    QTest::newRow("no ticket") << int(MessageBox::No) << -1 << 0;
    QTest::newRow("one ticket") << int(MessageBox::Yes) << int(MessageBox::No) << 1;
    QTest::newRow("two tickets") << int(MessageBox::Yes) << int(MessageBox::Yes) << 2;
  }
  void finalisesStoresPrintsAndClears() {
    QFETCH(int, answerPrint);
    QFETCH(int, answerAgain);
    QFETCH(int, tickets);
    TestProgram p;
    p.openDatabase();
    Pty printer;
    strImpressora = printer.device();
    blnCabecalhoCupom = true;
    // An old clipboard text shows that finalisation replaced it with the courier message.
    QGuiApplication::clipboard()->setText(QStringLiteral("texto antigo"));
    Janela j;
    j.dados.mensagem = QStringLiteral("SEM CEBOLA");
    // Scripted boxes take the queued answers in order, OK boxes included.
    for (int a : {int(MessageBox::Yes), int(MessageBox::Ok), answerPrint, answerAgain})
      if (a >= 0) MessageBox::setNextAnswer(a);
    finaliseOrder(j);

    // The print-again question appears at most once: after a second Yes the flow goes straight to
    // the kitchen message.
    QStringList expected = {"Confirma finalização do pedido?", kSucesso, "Deseja imprimir o cupom ?"};
    if (tickets > 0) expected << "Deseja imprimir o cupom novamente?";
    expected << kMensagemOk;
    const auto shown = MessageBox::takeShown();
    QCOMPARE(textos(shown), expected);
    QCOMPARE(shown[1].title, "Aviso");
    QCOMPARE(shown[1].style, int(MessageBox::Information));
    QCOMPARE(shown[2].style, int(MessageBox::YesNo | MessageBox::Information));

    PedidoDados stored = pedidoExemplo();
    stored.numero = "1";
    stored.mensagem = QStringLiteral("SEM CEBOLA");
    // The printer must hold the ticket repeated once per copy; no copies means no bytes.
    QCOMPARE(printer.read(), CupomPedido(stored, opcoesCupomConfiguradas(), kAgora).repeated(tickets));
    // The clipboard text is built from the stored order, numbered "1", at the fixed time.
    QCOMPARE(QGuiApplication::clipboard()->text(), MensagemEntregador(stored, kAgora));
    QCOMPARE(j.chamadas, (QStringList{"numero", "limpa"}));
    QCOMPARE(contagem("TB_Pedido"), 1);
    // The sample order has two items.
    QCOMPARE(contagem("TB_Item"), 2);
  }

  void failedStoreLeavesTheWindowAsItWas() {
    TestProgram p;
    p.openDatabase();
    QSqlDatabase other = openSqlite("outro", p.databaseFile());
    // The other connection holds the write lock, so the store after confirmation fails as
    // "database in use".
    QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
    Janela j;
    MessageBox::setNextAnswer(MessageBox::Yes);
    finaliseOrder(j);
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
    const auto shown = MessageBox::takeShown();
    // Only the confirmation and the error box are shown; the success box and printing never
    // happen.
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[1].text.startsWith("Banco de dados em uso por outro processo."));
    QVERIFY(j.chamadas.isEmpty());  // no number shown, nothing cleared
    QVERIFY(j.numero.isEmpty());
    QCOMPARE(contagem("TB_Pedido"), 0);
  }

  void failedTicketIsReportedAndTheOrderStaysStored() {
    TestProgram p;
    p.openDatabase();
    strImpressora = QStringLiteral("IMPRESSORA_QUE_NAO_EXISTE");
    Janela j;
    // Answers go to confirm, success, print, the error box, and No to printing again.
    for (int a : {MessageBox::Yes, MessageBox::Ok, MessageBox::Yes, MessageBox::Ok, MessageBox::No})
      MessageBox::setNextAnswer(a);
    finaliseOrder(j);
    const auto shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 6);
    // The fourth box is the printer error, and the flow still asks about printing again.
    QCOMPARE(shown[3].style, int(MessageBox::Critical));
    QVERIFY(shown[3].text.contains("A impressora \"IMPRESSORA_QUE_NAO_EXISTE\" não foi encontrada"));
    QCOMPARE(shown[4].text, "Deseja imprimir o cupom novamente?");
    QCOMPARE(shown[5].text, kMensagemOk);
    QCOMPARE(j.chamadas, (QStringList{"numero", "limpa"}));
    QCOMPARE(contagem("TB_Pedido"), 1);
  }

  // A printer that stops taking the bytes (a terminal whose output is
  // stopped, as a printer offline or out of paper) leaves the screen thread
  // turning: its own timer sees the sign that the printer is being waited
  // for. Taken up again, the ticket arrives whole; left stopped, the error
  // box comes when the time-out ends the print, before the next question.
  // The order stays stored and the kitchen text follows either way.
  void stalledPrinterLeavesTheScreenTurning_data() {
    QTest::addColumn<bool>("retoma");
    QTest::addColumn<int>("prazoMs");
    QTest::newRow("printer taken up again") << true << 20000;
    QTest::newRow("time-out") << false << 3000;
  }
  void stalledPrinterLeavesTheScreenTurning() {
    QFETCH(bool, retoma);
    QFETCH(int, prazoMs);
    TestProgram p;
    p.openDatabase();
    Pty printer;
    // Opening the pty device and stopping its output with TCOOFF makes writes to the printer
    // stall, as an offline printer would.
    const int terminal = ::open(QFile::encodeName(printer.device()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    const auto fecha = qScopeGuard([terminal] { ::close(terminal); });
    QCOMPARE(::tcflow(terminal, TCOOFF), 0);
    strImpressora = printer.device();
    // Twenty seconds gives room to resume; three seconds lets the time-out end the print. The
    // guard puts the timeout back to 10000 ms whatever happens.
    TicketPrinter::setDeviceTimeout(prazoMs);
    const auto volta = qScopeGuard([] { TicketPrinter::setDeviceTimeout(10000); });
    Janela j;
    for (int a : {MessageBox::Yes, MessageBox::Ok, MessageBox::Yes}) MessageBox::setNextAnswer(a);
    // The time-out case shows an extra error box, which takes this OK before the print-again
    // question.
    if (!retoma) MessageBox::setNextAnswer(MessageBox::Ok);
    MessageBox::setNextAnswer(MessageBox::No);
    MessageBox::setNextAnswer(MessageBox::Ok);
    // Fires only while this thread turns.
    bool sinal = false;
    QTimer relogio;
    relogio.setInterval(20);
    connect(&relogio, &QTimer::timeout, this, [&] {
      const QWidgetList janelas = QApplication::topLevelWidgets();
      const bool aguardando = std::any_of(janelas.cbegin(), janelas.cend(), [](QWidget* w) {
        return w->objectName() == QLatin1String("AguardaImpressora") && w->isVisible();
      });
      // Acts once, on the first tick that finds the visible "AguardaImpressora" window.
      if (!aguardando || sinal) return;
      sinal = true;
      // Resuming output lets the blocked bytes reach the pty, so the whole ticket arrives.
      if (retoma) ::tcflow(terminal, TCOON);
    });
    relogio.start();
    finaliseOrder(j);
    relogio.stop();
    QVERIFY2(sinal, "the screen thread did not turn while the printer was waited for");

    QStringList expected = {"Confirma finalização do pedido?", kSucesso, "Deseja imprimir o cupom ?"};
    const auto shown = MessageBox::takeShown();
    // In the time-out case the error box at index 3 is Critical. It names the device and carries
    // error number 57, and its text joins the expected list.
    if (!retoma) {
      QCOMPARE(shown.value(3).style, int(MessageBox::Critical));
      QVERIFY2(
          shown.value(3).text.contains(QStringLiteral("A impressora \"%1\" não recebeu o cupom").arg(printer.device())),
          qPrintable(shown.value(3).text));
      QVERIFY(shown.value(3).text.contains(QStringLiteral("Erro número #57")));
      expected << shown.value(3).text;
    }
    expected << "Deseja imprimir o cupom novamente?" << kMensagemOk;
    QCOMPARE(textos(shown), expected);
    PedidoDados stored = pedidoExemplo();
    stored.numero = "1";
    // The ticket bytes are compared only when output was resumed.
    if (retoma) {
      QCOMPARE(printer.read(), CupomPedido(stored, opcoesCupomConfiguradas(), kAgora));
    }
    // The kitchen message reaches the clipboard whether or not the print succeeded.
    QCOMPARE(QGuiApplication::clipboard()->text(), MensagemEntregador(stored, kAgora));
    QCOMPARE(j.chamadas, (QStringList{"numero", "limpa"}));
    QCOMPARE(contagem("TB_Pedido"), 1);
    QCOMPARE(contagem("TB_Item"), 2);
  }

  void ticketToCupomTxtUsesTheConfiguration() {
    // TestProgram is started with the given configuration entries, and runMain must succeed before
    // printing.
    TestProgram p({{"6", "cupom"}, {"8", "0"}});
    QVERIFY(p.runMain());
    // The ticket goes to Cupom.txt in the program folder instead of a device, built with the
    // configured options.
    QVERIFY(ImprimeCupom(pedidoExemplo()));
    QFile f(p.folder() + "/Cupom.txt");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), CupomPedido(pedidoExemplo(), opcoesCupomConfiguradas(), kAgora));
    // This configuration turns the ticket header off and uses strEmpresa as the company name.
    QVERIFY(!opcoesCupomConfiguradas().cabecalho);
    QCOMPARE(opcoesCupomConfiguradas().empresa, strEmpresa);
  }
};

FRUMENTO_TEST_MAIN(TstFinalizacao)
#include "tst_finalizacao.moc"
