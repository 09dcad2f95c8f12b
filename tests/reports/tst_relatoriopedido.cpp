/*
 * Tests the order report window and the period checks of the payment-method window. Each test
 * opens a fresh database, inserts orders, and drives the window's criterion and ordering radio
 * buttons and its text boxes. It answers the "Deseja visualizar o relatório?" question through
 * MessageBox::setNextAnswer; after a Yes the window goes away and a preview named drpRel_Pedidos
 * is left, whose sections are read by name. Refusals are checked through the boxes returned by
 * MessageBox::takeShown. Footer figures are compared both with values worked out by hand and with
 * SQL over the same rows.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/Dados.h"
#include "platform/Clock.h"
#include "reports/FrmRelatorio_Forma_Pagamento.h"
#include "reports/FrmRelatorio_Pedido.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/RelatorioTeste.h"

using namespace relatorio_teste;

namespace {

// The section whose labels hold the order count, the grand total and the per-method summary.
const QString kRodape = QStringLiteral("Section5");
// What an empty date box displays; used to check that a box was cleared.
const QString kVazio = QStringLiteral("__/__/____");

// December 2026 with its two neighbours; payment methods in mixed letter
// case, a cancelled order, cents that do not add up in binary.
void pedidosDeDezembro() {
  // For the period 01/12 to 31/12 these rows give orders 2, 3, 4, 5 and 7. The total is 10.00 +
  // 25.50 + 0.00 + 0.29 + 0.57 = 36.36. DINHEIRO covers two orders (10.00), VISA three (26.36).
  // Orders 1 and 6 fall just outside the month.
  inserePedidos({
      {1, "2026-11-30", 99.99, "DINHEIRO", "CONCLUIDO", "BETA"},
      {2, "2026-12-01", 10.00, "DINHEIRO", "CONCLUIDO", "BETA"},
      {3, "2026-12-15", 25.50, "VISA", "CONCLUIDO", "GAMA"},
      {4, "2026-12-20", 0.00, "dinheiro", "CANCELADO", "BETA"},
      {5, "2026-12-31", 0.29, "visa", "CONCLUIDO", nullptr},
      {6, "2027-01-01", 7.77, "VISA", "CONCLUIDO", "GAMA"},
      {7, "2026-12-10", 0.57, "Visa", "CONCLUIDO", nullptr},
  });
}

FrmRelatorio_Pedido* abre() { return relatorio_teste::abre<FrmRelatorio_Pedido>(WindowName::frmRelatorio_Pedido); }

// Chooses an ordering and answers the question.
void ordena(QRadioButton* opcao, int resposta) {
  MessageBox::setNextAnswer(resposta);
  QTest::mouseClick(opcao, Qt::LeftButton);
}

}  // namespace

class TstRelatorioPedido : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    MessageBox::clear();
    // 12 December 2026 is a Saturday; the preview's date line must read "sábado, 12 de dezembro de
    // 2026".
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
  }
  void cleanup() {
    fechaPrevias();
    for (WindowName n : {WindowName::frmRelatorio_Pedido, WindowName::frmRelatorio_Forma_Pagamento})
      if (auto* f = qobject_cast<Form*>(FormRegistry::find(n))) f->unload();
  }

  void periodFiguresEqualTheDatabase_data() {
    QTest::addColumn<bool>("porPreco");
    QTest::addColumn<QStringList>("pedidos");
    QTest::newRow("Ordem de Código") << false << QStringList{"2", "3", "4", "5", "7"};
    // By price the period's orders run 4 (0.00), 5 (0.29), 7 (0.57), 2 (10.00), 3 (25.50).
    QTest::newRow("Ordem de Preço") << true << QStringList{"4", "5", "7", "2", "3"};
  }
  void periodFiguresEqualTheDatabase() {
    QFETCH(bool, porPreco);
    QFETCH(QStringList, pedidos);
    TestProgram p;
    p.openDatabase();
    pedidosDeDezembro();
    QPointer<FrmRelatorio_Pedido> f = abre();
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    QVERIFY(f->mskData_Inicio->isVisible());
    QVERIFY(!f->txtPedido_Inicio->isVisible());
    digita(f->mskData_Inicio, QStringLiteral("01/12/2026"));
    digita(f->mskData_Fim, QStringLiteral("31/12/2026"));
    ordena(porPreco ? f->optPreco : f->optCodigo, MessageBox::Yes);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{"Deseja visualizar o relatório?"});
    // After a Yes the report window itself goes away, which clears the QPointer.
    QTRY_VERIFY(!f);

    ReportPreview* r = previa(QStringLiteral("drpRel_Pedidos"));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Vendas"));
    const ReportPages& pg = r->pages();
    QCOMPARE(texto(pg, "Section4", "Label2"), QStringLiteral("Relatório de Pedidos"));
    QCOMPARE(texto(pg, "Section4", "Label1"), QStringLiteral("sábado, 12 de dezembro de 2026"));
    QCOMPARE(textos(pg, "Section1", "Text1"), pedidos);
    // The boundary days are in, the days around them out.
    QVERIFY(textos(pg, "Section1", "Text2").contains("01/12/2026"));
    QVERIFY(textos(pg, "Section1", "Text2").contains("31/12/2026"));
    QVERIFY(textos(pg, "Section1", "Text6").contains("R$ 25,50"));

    // Figures worked out by hand, then against a computation of the database's own.
    QCOMPARE(texto(pg, kRodape, "lblPedidos"), QStringLiteral("5"));
    QCOMPARE(texto(pg, kRodape, "lblTotal"), QStringLiteral("R$ 36,36"));
    const QString periodo = QStringLiteral(" WHERE ped_Data BETWEEN '2026-12-01' AND '2026-12-31'");
    QCOMPARE(texto(pg, kRodape, "lblPedidos"),
             QString::number(inteiroSql(QStringLiteral("SELECT count(*) FROM TB_Pedido") + periodo)));
    QCOMPARE(texto(pg, kRodape, "lblTotal"),
             reaisSql(QStringLiteral("SELECT sum(ped_Total) FROM TB_Pedido") + periodo));

    QCOMPARE(texto(pg, kRodape, "lblFormaPagamentoTitulo"), QStringLiteral("Forma de Pagamento"));
    QCOMPARE(texto(pg, kRodape, "lblQuantidadeTitulo"), QStringLiteral("Quantidade"));
    QCOMPARE(texto(pg, kRodape, "lblSomaValorTotalTitulo"), QStringLiteral("Soma Total"));
    const QStringList formas = linhas(texto(pg, kRodape, "lblFormaPagamento"));
    const QStringList quantidades = linhas(texto(pg, kRodape, "lblQuantidade"));
    const QStringList somas = linhas(texto(pg, kRodape, "lblSomaValorTotal"));
    QCOMPARE(formas.size(), 2);
    // Method spellings differ in case (DINHEIRO and dinheiro, VISA, visa and Visa), yet each forms
    // one line. The printed spelling is compared upper-cased.
    QCOMPARE(formas.value(0).toUpper(), QStringLiteral("DINHEIRO"));
    QCOMPARE(formas.value(1).toUpper(), QStringLiteral("VISA"));
    QCOMPARE(quantidades, (QStringList{"2", "3"}));
    QCOMPARE(somas, (QStringList{"R$ 10,00", "R$ 26,36"}));
    for (int i = 0; i < formas.size(); ++i) {
      // Each summary line is rechecked with an upper-cased match of the method, as the report
      // merges spellings.
      const QString porForma = periodo + QStringLiteral(" AND upper(ped_Forma_Pagamento) = ?");
      QCOMPARE(quantidades[i], QString::number(inteiroSql(QStringLiteral("SELECT count(*) FROM TB_Pedido") + porForma,
                                                          {formas[i].toUpper()})));
      QCOMPARE(somas[i],
               reaisSql(QStringLiteral("SELECT sum(ped_Total) FROM TB_Pedido") + porForma, {formas[i].toUpper()}));
    }
  }

  void orderNumberRangeAndAll_data() {
    QTest::addColumn<int>("criterio");  // 0 numbers, 1 all
    QTest::addColumn<QString>("primeiro");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<QStringList>("pedidos");
    QTest::addColumn<QString>("total");
    QTest::newRow("3 a 6") << 0 << "3"
                           << "6" << QStringList{"3", "4", "5", "6"} << "R$ 33,56";
    // Blanks around the first number are accepted: " 6 " to "7" gives orders 6 and 7, 7.77 + 0.57
    // = 8.34.
    QTest::newRow("blanks around") << 0 << " 6 "
                                   << "7" << QStringList{"6", "7"} << "R$ 8,34";
    QTest::newRow("Todos") << 1 << ""
                           << "" << QStringList{"1", "2", "3", "4", "5", "6", "7"} << "R$ 144,12";
  }
  void orderNumberRangeAndAll() {
    QFETCH(int, criterio);
    QFETCH(QString, primeiro);
    QFETCH(QString, ultimo);
    QFETCH(QStringList, pedidos);
    QFETCH(QString, total);
    TestProgram p;
    p.openDatabase();
    pedidosDeDezembro();
    QPointer<FrmRelatorio_Pedido> f = abre();
    if (criterio == 0) {
      QTest::mouseClick(f->optPedido, Qt::LeftButton);
      QVERIFY(f->txtPedido_Inicio->isVisible());
      QVERIFY(!f->mskData_Inicio->isVisible());
      digita(f->txtPedido_Inicio, primeiro);
      digita(f->txtPedido_Final, ultimo);
    } else {
      QTest::mouseClick(f->optTodos, Qt::LeftButton);
      QVERIFY(!f->txtPedido_Inicio->isVisible());
      QVERIFY(!f->Label3->isVisible());
    }
    ordena(f->optCodigo, MessageBox::Yes);
    QTRY_VERIFY(!f);
    ReportPreview* r = previa(QStringLiteral("drpRel_Pedidos"));
    QVERIFY(r);
    QCOMPARE(textos(r->pages(), "Section1", "Text1"), pedidos);
    QCOMPARE(texto(r->pages(), kRodape, "lblTotal"), total);
    QCOMPARE(texto(r->pages(), kRodape, "lblPedidos"), QString::number(pedidos.size()));
  }

  // Orders without a payment method or without a total keep their place
  // in the summary, as the database counts them.
  void summaryKeepsOrdersWithoutMethodOrTotal() {
    TestProgram p;
    p.openDatabase();
    inserePedidos({
        {1, "2026-12-01", 5.00, "DINHEIRO", "CONCLUIDO", nullptr},
        {2, "2026-12-01", 7.00, "X", "CONCLUIDO", nullptr},
        {3, "2026-12-01", 0, "Cartão Visa", "CONCLUIDO", nullptr},
        {4, "2026-12-01", 3.00, "CARTÃO VISA", "CONCLUIDO", nullptr},
        {5, "2026-12-01", 1.00, "cartão visa", "CONCLUIDO", nullptr},
    });
    // Order 2 loses its method and order 3 its total after insertion, so both NULLs reach the
    // report.
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Forma_Pagamento = NULL WHERE ped_Ono = 2"));
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Total = NULL WHERE ped_Ono = 3"));
    QPointer<FrmRelatorio_Pedido> f = abre();
    QTest::mouseClick(f->optTodos, Qt::LeftButton);
    ordena(f->optCodigo, MessageBox::Yes);
    ReportPreview* r = previa(QStringLiteral("drpRel_Pedidos"));
    QVERIFY(r);
    const ReportPages& pg = r->pages();
    // The NULL method forms its own line, printed as an empty name and coming first. The three
    // spellings of "cartão visa" form one line. Every line ends with "\r\n".
    QCOMPARE(texto(pg, kRodape, "lblFormaPagamento").toUpper(), QStringLiteral("\r\nCARTÃO VISA\r\nDINHEIRO\r\n"));
    // The cartão visa line shows 2, not 3. The count skips order 3, whose total is NULL, just as
    // count(ped_Total) does; its sum is 3.00 + 1.00. The NULL-method line holds order 2's 7.00.
    QCOMPARE(texto(pg, kRodape, "lblQuantidade"), QStringLiteral("1\r\n2\r\n1\r\n"));
    QCOMPARE(texto(pg, kRodape, "lblSomaValorTotal"), QStringLiteral("R$ 7,00\r\nR$ 4,00\r\nR$ 5,00\r\n"));
    // The order count still counts all five orders; the grand total is 5 + 7 + 3 + 1 = 16.00.
    QCOMPARE(texto(pg, kRodape, "lblPedidos"), QStringLiteral("5"));
    QCOMPARE(texto(pg, kRodape, "lblTotal"), QStringLiteral("R$ 16,00"));
    const QString visa = QStringLiteral(" FROM TB_Pedido WHERE upper(ped_Forma_Pagamento) = upper('cartão visa')");
    QCOMPARE(linhas(texto(pg, kRodape, "lblQuantidade")).value(1),
             QString::number(inteiroSql(QStringLiteral("SELECT count(ped_Total)") + visa)));
    QCOMPARE(linhas(texto(pg, kRodape, "lblSomaValorTotal")).value(1),
             reaisSql(QStringLiteral("SELECT sum(ped_Total)") + visa));
    QCOMPARE(texto(pg, kRodape, "lblTotal"), reaisSql(QStringLiteral("SELECT sum(ped_Total) FROM TB_Pedido")));
  }

  void refusalsLeaveTheWindowOpen_data() {
    QTest::addColumn<QString>("criterio");
    QTest::addColumn<QString>("primeiro");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<bool>("opcaoLimpa");
    // Each row gives the criterion, the typed numbers, the refusal's text and title, and whether
    // the price ordering ends unchecked. Only numbers that match no order leave the ordering
    // checked.
    QTest::newRow("no criterion") << ""
                                  << ""
                                  << ""
                                  << "Selecione um criterio para a consulta consulta."
                                  << "Relatório" << true;
    QTest::newRow("no first number") << "optPedido"
                                     << ""
                                     << "5"
                                     << "Informe o pedido inicial"
                                     << "Aviso" << true;
    QTest::newRow("no last number") << "optPedido"
                                    << "5"
                                    << ""
                                    << "Informe o pedido final"
                                    << "Aviso" << true;
    QTest::newRow("numbers above the last order") << "optPedido"
                                                  << "100"
                                                  << "200"
                                                  << "Não existe relatório para exibir"
                                                  << "Relatório de Pedido" << false;
  }
  void refusalsLeaveTheWindowOpen() {
    QFETCH(QString, criterio);
    QFETCH(QString, primeiro);
    QFETCH(QString, ultimo);
    QFETCH(QString, mensagem);
    QFETCH(QString, titulo);
    QFETCH(bool, opcaoLimpa);
    TestProgram p;
    p.openDatabase();
    pedidosDeDezembro();
    QPointer<FrmRelatorio_Pedido> f = abre();
    if (!criterio.isEmpty()) {
      QTest::mouseClick(f->optPedido, Qt::LeftButton);
      digita(f->txtPedido_Inicio, primeiro);
      digita(f->txtPedido_Final, ultimo);
    }
    ordena(f->optPreco, MessageBox::Yes);
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    // The second recorded box is the refusal; the first is the box the queued Yes answered.
    QCOMPARE(caixas.size(), 2);
    QCOMPARE(caixas[1].text, mensagem);
    QCOMPARE(caixas[1].title, titulo);
    QCOMPARE(caixas[1].style, int(MessageBox::Information));
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->optPreco->isChecked(), !opcaoLimpa);
    QVERIFY(!f->optCodigo->isChecked());
    QVERIFY(!previa(QStringLiteral("drpRel_Pedidos")));
  }

  void lettersInAnOrderNumberAreAnError() {
    TestProgram p;
    p.openDatabase();
    pedidosDeDezembro();
    QPointer<FrmRelatorio_Pedido> f = abre();
    QTest::mouseClick(f->optPedido, Qt::LeftButton);
    digita(f->txtPedido_Inicio, QStringLiteral("1"));
    // Letters in the last number are refused with a Critical box, and the window stays open
    // without a preview.
    digita(f->txtPedido_Final, QStringLiteral("5 OR 1=1"));
    ordena(f->optCodigo, MessageBox::Yes);
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    QCOMPARE(caixas.size(), 2);
    QCOMPARE(caixas[1].style, int(MessageBox::Critical));
    QVERIFY(caixas[1].text.startsWith("O programa não pode executar essa ação."));
    QVERIFY(caixas[1].text.contains("Erro número #13"));
    QVERIFY(f && f->isVisible());
    QVERIFY(!previa(QStringLiteral("drpRel_Pedidos")));
  }

  void answeringNoClearsTheOrderingAndAsksAgain() {
    TestProgram p;
    p.openDatabase();
    pedidosDeDezembro();
    QPointer<FrmRelatorio_Pedido> f = abre();
    QTest::mouseClick(f->optTodos, Qt::LeftButton);
    // No clears both orderings but keeps the criterion, so clicking an ordering again asks again.
    ordena(f->optCodigo, MessageBox::No);
    QVERIFY(!f->optCodigo->isChecked());
    QVERIFY(!f->optPreco->isChecked());
    QVERIFY(f->optTodos->isChecked());
    ordena(f->optCodigo, MessageBox::No);
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{"Deseja visualizar o relatório?", "Deseja visualizar o relatório?"}));
    QVERIFY(!previa(QStringLiteral("drpRel_Pedidos")));
  }

  void criterionSwitchKeepsNumbersAndResetsDates() {
    TestProgram p;
    p.openDatabase();
    QPointer<FrmRelatorio_Pedido> f = abre();
    QTest::mouseClick(f->optPedido, Qt::LeftButton);
    digita(f->txtPedido_Inicio, QStringLiteral("12"));
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    digita(f->mskData_Inicio, QStringLiteral("01/12/2026"));
    // Returning to the number criterion keeps the typed number. Returning to the period empties
    // the date boxes and focuses the start date.
    QTest::mouseClick(f->optPedido, Qt::LeftButton);
    QCOMPARE(f->txtPedido_Inicio->text(), QStringLiteral("12"));
    QVERIFY(!f->optPeriodo->isChecked());
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    QVERIFY(f->mskData_Inicio->isVisible());
    QVERIFY(!f->txtPedido_Inicio->isVisible());
    QCOMPARE(f->mskData_Inicio->displayText(), kVazio);
    QCOMPARE(f->focusWidget(), f->mskData_Inicio);
    QVERIFY(!f->optPedido->isChecked());
  }

  // By keyboard: after the last box Tab reaches the orderings, not the
  // next criterion (which would empty the boxes).
  void tabGoesFromTheBoxesToTheOrderings() {
    TestProgram p;
    p.openDatabase();
    QPointer<FrmRelatorio_Pedido> f = abre();
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    QCOMPARE(f->focusWidget(), f->mskData_Inicio);
    QCOMPARE(f->mskData_Inicio->nextInFocusChain(), f->mskData_Fim);
    QWidget* w = f->mskData_Fim->nextInFocusChain();
    while (w && !w->isVisibleTo(f)) w = w->nextInFocusChain();
    QCOMPARE(w, f->optCodigo);
    QCOMPARE(f->optCodigo->nextInFocusChain(), f->optPreco);
  }

  // The checks of the period boxes, on the payment-method window, which
  // runs them from its button.
  void periodCheck_data() {
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("estilo");
    QTest::addColumn<QString>("focada");
    QTest::addColumn<QString>("inicioDepois");
    QTest::addColumn<QString>("fimDepois");
    // Each row gives the typed dates, the expected box and its style, which box gets focus, and
    // what both boxes display afterwards. An incorrect date is cleared while the other box keeps
    // its text. A start after the end clears neither and focuses the start.
    const int info = MessageBox::Information, exclamacao = MessageBox::Exclamation;
    QTest::newRow("both empty") << ""
                                << ""
                                << "Informe a data inicial" << info << "mskData_Inicio" << kVazio << kVazio;
    QTest::newRow("31 February") << "31/02/2026"
                                 << "31/12/2026"
                                 << "Data inicial incorreta" << exclamacao << "mskData_Inicio" << kVazio
                                 << "31/12/2026";
    QTest::newRow("only the day") << "12"
                                  << "31/12/2026"
                                  << "Data inicial incorreta" << exclamacao << "mskData_Inicio" << kVazio
                                  << "31/12/2026";
    QTest::newRow("end empty") << "01/12/2026"
                               << ""
                               << "Informe a data final" << info << "mskData_Fim"
                               << "01/12/2026" << kVazio;
    QTest::newRow("day 32") << "01/12/2026"
                            << "32/12/2026"
                            << "Data final incorreta" << exclamacao << "mskData_Fim"
                            << "01/12/2026" << kVazio;
    QTest::newRow("start after end") << "31/12/2026"
                                     << "01/12/2026"
                                     << "A data inicial não pode ser posterior à data final" << exclamacao
                                     << "mskData_Inicio"
                                     << "31/12/2026"
                                     << "01/12/2026";
  }
  void periodCheck() {
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, mensagem);
    QFETCH(int, estilo);
    QFETCH(QString, focada);
    QFETCH(QString, inicioDepois);
    QFETCH(QString, fimDepois);
    TestProgram p;
    p.openDatabase();
    pedidosDeDezembro();
    auto* f = relatorio_teste::abre<FrmRelatorio_Forma_Pagamento>(WindowName::frmRelatorio_Forma_Pagamento);
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    if (!inicio.isEmpty()) digita(f->mskData_Inicio, inicio);
    if (!fim.isEmpty()) digita(f->mskData_Fim, fim);
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    // Exactly one box is shown: the check refuses before any question is asked.
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].text, mensagem);
    QCOMPARE(caixas[0].style, estilo);
    QCOMPARE(caixas[0].title, QStringLiteral("Aviso"));
    QCOMPARE(f->focusWidget()->objectName(), focada);
    QCOMPARE(f->mskData_Inicio->displayText(), inicioDepois);
    QCOMPARE(f->mskData_Fim->displayText(), fimDepois);
    QVERIFY(f->isVisible());
    QVERIFY(!previa(QStringLiteral("drpRel_Forma_Pagamento")));
  }

  void previewAsksBeforeClosing() {
    TestProgram p;
    p.openDatabase();
    pedidosDeDezembro();
    QPointer<FrmRelatorio_Pedido> f = abre();
    QTest::mouseClick(f->optTodos, Qt::LeftButton);
    ordena(f->optCodigo, MessageBox::Yes);
    QPointer<ReportPreview> r = previa(QStringLiteral("drpRel_Pedidos"));
    QVERIFY(r);
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::No);
    // Answering No to "Aborta Impressão?" makes unload return false and leaves the preview open;
    // Yes closes it.
    QVERIFY(!r->unload());
    QVERIFY(r && r->isVisible());
    MessageBox::setNextAnswer(MessageBox::Yes);
    QVERIFY(r->unload());
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    QCOMPARE(textos(caixas), (QStringList{"Aborta Impressão?", "Aborta Impressão?"}));
    QCOMPARE(caixas[0].style, int(MessageBox::YesNo | MessageBox::Question));
    QCOMPARE(caixas[0].title, QStringLiteral("Frumento"));
    QTRY_VERIFY(!r);

    // The next report starts afresh, with the numbers of its own run.
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Total = 1 WHERE ped_Ono = 1"));
    f = abre();
    QTest::mouseClick(f->optPedido, Qt::LeftButton);
    digita(f->txtPedido_Inicio, QStringLiteral("1"));
    digita(f->txtPedido_Final, QStringLiteral("2"));
    ordena(f->optCodigo, MessageBox::Yes);
    r = previa(QStringLiteral("drpRel_Pedidos"));
    QVERIFY(r);
    QCOMPARE(texto(r->pages(), kRodape, "lblTotal"), QStringLiteral("R$ 11,00"));
    QCOMPARE(linhas(texto(r->pages(), kRodape, "lblFormaPagamento")), QStringList{"DINHEIRO"});
  }

  void closingWithoutPrintingClosesTheConnection() {
    TestProgram p;
    p.openDatabase();
    QPointer<FrmRelatorio_Pedido> f = abre();
    AbreConexao();
    rsDados.Open(QStringLiteral("SELECT 1"));
    QVERIFY(cnBanco().isOpen());
    // Command1 closes the window without printing; the shared connection and rsDados must end
    // closed.
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QTRY_VERIFY(!f);
    QVERIFY(!cnBanco().isOpen());
    QVERIFY(!rsDados.isOpen());
  }

  // The printed PDF carries the figures and the period line.
  void pdfShowsTotalsAndPeriod() {
    TestProgram p;
    p.openDatabase();
    // In December, dinheiro covers 10 + 15 + 0 = 25.00 and VISA 25.50, so the total is 50.50.
    // Order 5 falls in January and stays out.
    inserePedidos({
        {1, "2026-12-01", 10.00, "DINHEIRO", "CONCLUIDO", "BETA"},
        {2, "2026-12-02", 15.00, "Dinheiro", "CONCLUIDO", "BETA"},
        {3, "2026-12-03", 25.50, "VISA", "CONCLUIDO", "GAMA"},
        {4, "2026-12-31", 0.00, "dinheiro", "CANCELADO", "GAMA"},
        {5, "2027-01-01", 9.00, "VISA", "CONCLUIDO", "GAMA"},
    });
    auto* f = relatorio_teste::abre<FrmRelatorio_Forma_Pagamento>(WindowName::frmRelatorio_Forma_Pagamento);
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    digita(f->mskData_Inicio, QStringLiteral("01/12/2026"));
    digita(f->mskData_Fim, QStringLiteral("31/12/2026"));
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    ReportPreview* r = previa(QStringLiteral("drpRel_Forma_Pagamento"));
    QVERIFY(r);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QVERIFY(ReportPrinter::writePdf(r->report(), pdf));
    QProcess t;
    // pdftotext with -layout writes the PDF's text to standard output ("-"), where the period line
    // and the figures are searched.
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(processEnds(t) && t.exitCode() == 0, "pdftotext (poppler-utils) failed");
    const QString texto = QString::fromUtf8(t.readAllStandardOutput());
    QVERIFY2(texto.contains("Período: De 01/12/2026 a 31/12/2026"), qPrintable(texto));
    QVERIFY2(texto.contains("R$ 25,00"), qPrintable(texto));
    QVERIFY2(texto.contains("R$ 25,50"), qPrintable(texto));
    QVERIFY2(texto.contains("R$ 50,50"), qPrintable(texto));
    QVERIFY2(texto.contains("sábado, 12 de dezembro de 2026"), qPrintable(texto));
  }
};

FRUMENTO_TEST_MAIN(TstRelatorioPedido)
#include "tst_relatoriopedido.moc"
