/*
 * Drives the payment method, delivery person and category sales report windows as a user would.
 * Fixture functions store orders, items and delivery persons. The test opens the window, picks a
 * period and a list entry, and clicks the print button. Each preview is read section by section,
 * and its lines and totals are compared with fixed text and with the same sums computed by SQL on
 * TB_Pedido and TB_Item. init fixes the clock and clears recorded message boxes. cleanup closes
 * previews and unloads the three windows, so no row sees another's window.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "core/Dados.h"
#include "platform/Clock.h"
#include "reports/FrmRelatorio_Entregador.h"
#include "reports/FrmRelatorio_Forma_Pagamento.h"
#include "reports/FrmRelatorio_Produto_Venda.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/RelatorioTeste.h"

using namespace relatorio_teste;

namespace {

const QString kVazio = QStringLiteral("__/__/____");

template <class T>
void periodo(T* f, const QString& inicio, const QString& fim) {
  QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
  digita(f->mskData_Inicio, inicio);
  digita(f->mskData_Fim, fim);
}

void escolhe(QComboBox* lista, const QString& texto) {
  // Qt::MatchFixedString ignores letter case, so "dinheiro" finds the "DINHEIRO" entry.
  const int i = lista->findText(texto, Qt::MatchFixedString);
  // QVERIFY2 returns from this helper only: the test is marked failed, but the caller goes on with
  // the previous current entry.
  QVERIFY2(i >= 0, qPrintable(texto));
  lista->setCurrentIndex(i);
}

// Payment methods in mixed case around December 2026.
void pedidosDasFormas() {
  // Each entry gives the order number, date, total, method, status and delivery person. In
  // December, DINHEIRO gives 10.00 + 15.00 + 0.00 = 25.00 and VISA gives 25.50, for a total of
  // 50.50. Over all dates, DINHEIRO gives 10 + 15 + 0 + 100 = 125.00 and VISA gives 100 + 25.50 =
  // 125.50, for 250.50. Orders 1 and 6 sit just outside December.
  inserePedidos({
      {1, "2026-11-30", 100.00, "VISA", "CONCLUIDO", "BETA"},
      {2, "2026-12-01", 10.00, "DINHEIRO", "CONCLUIDO", "BETA"},
      {3, "2026-12-09", 15.00, "Dinheiro", "CONCLUIDO", "GAMA"},
      {4, "2026-12-20", 25.50, "VISA", "CONCLUIDO", nullptr},
      {5, "2026-12-31", 0.00, "dinheiro", "CANCELADO", "BETA"},
      {6, "2027-01-01", 100.00, "DINHEIRO", "CONCLUIDO", "GAMA"},
  });
}

// The delivery-person example of December 2026 with its neighbours.
void pedidosDosEntregadores() {
  // The delivery persons are inserted out of alphabetical order, and DELTA is given no orders.
  // deliveryPersons expects the list sorted, and deliveryPersonWithoutOrders uses DELTA.
  linhaEntregador(1, QStringLiteral("GAMA"), QStringLiteral("3333-0001")).insere();
  linhaEntregador(2, QStringLiteral("BETA"), QStringLiteral("3333-0002")).insere();
  linhaEntregador(3, QStringLiteral("DELTA"), QStringLiteral("3333-0003")).insere();
  // December, everybody: 41 (12.00) + 42 (30.00) + 43 (18.00) + 45 (0.00) = 60.00, while orders 40
  // and 44 fall outside. Order 45 is stored as "beta" but counts for BETA, so BETA has 12.00 +
  // 0.00.
  inserePedidos({
      {40, "2026-11-30", 5.00, "DINHEIRO", "CONCLUIDO", "BETA"},
      {41, "2026-12-01", 12.00, "DINHEIRO", "CONCLUIDO", "BETA"},
      {42, "2026-12-15", 30.00, "VISA", "CONCLUIDO", "GAMA"},
      {43, "2026-12-31", 18.00, "VISA", "CONCLUIDO", nullptr},
      {44, "2027-01-01", 6.00, "VISA", "CONCLUIDO", "GAMA"},
      {45, "2026-12-20", 0.00, "VISA", "CANCELADO", "beta"},
  });
}

// Items of March 2026: categories in mixed case, a cancelled order.
void vendasDeMarco() {
  // Up to 20/03, the period holds orders 2, 3 and the cancelled order 4. PIZZAS comes to MUSSARELA
  // 1×30 + 2×30 = 90.00 (quantity 3) and CALABRESA 32.50 + 0 (quantity 1), for 122.50.
  inserePedidos({
      {1, "2026-02-28", 50.00, "DINHEIRO", "CONCLUIDO", nullptr},
      {2, "2026-03-01", 0, "DINHEIRO", "CONCLUIDO", nullptr},
      {3, "2026-03-15", 0, "VISA", "CONCLUIDO", nullptr},
      {4, "2026-03-20", 0, "VISA", "CANCELADO", nullptr},
      {5, "2026-03-21", 0, "VISA", "CONCLUIDO", nullptr},
  });
  // Over all dates, PIZZAS comes to 150 + 30 + 60 + 32.50 + 0 + 292.50 = 565.00 with quantity 18.
  // BEBIDAS comes to 12.20 + 0.10 = 12.30 with quantity 3, for a grand total of 577.30. Order 1's
  // stored 50.00 plays no part, because the report sums items.
  linhaItem(1, QStringLiteral("MUSSARELA"), 5, 30.00, QStringLiteral("PIZZAS")).insere();
  linhaItem(2, QStringLiteral("MUSSARELA"), 1, 30.00, QStringLiteral("PIZZAS")).insere();
  linhaItem(2, QStringLiteral("COCA-COLA"), 2, 6.10, QStringLiteral("BEBIDAS")).insere();
  linhaItem(3, QStringLiteral("mussarela"), 2, 30.00, QStringLiteral("pizzas")).insere();
  linhaItem(3, QStringLiteral("CALABRESA"), 1, 32.50, QStringLiteral("Pizzas")).insere();
  linhaItem(3, QStringLiteral("GUARANÁ"), 1, 0.10, QStringLiteral("BEBIDAS")).insere();
  linhaItem(4, QStringLiteral("CALABRESA"), 0, 0.00, QStringLiteral("PIZZAS")).insere();
  linhaItem(5, QStringLiteral("CALABRESA"), 9, 32.50, QStringLiteral("PIZZAS")).insere();
}

}  // namespace

class TstRelatorioVendas : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    MessageBox::clear();
    // The fixed date gives categorySales its default period of 01/03/2026 to 20/03/2026.
    Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(18, 30)));
  }
  void cleanup() {
    fechaPrevias();
    // qobject_cast yields null when the window is not registered, so unloading is skipped for
    // windows the row never opened.
    for (WindowName n : {WindowName::frmRelatorio_Forma_Pagamento, WindowName::frmRelatorio_Entregador,
                         WindowName::frmRelatorio_Produto_Venda})
      if (auto* f = qobject_cast<Form*>(FormRegistry::find(n))) f->unload();
  }

  void paymentMethods_data() {
    QTest::addColumn<bool>("porPeriodo");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QStringList>("formas");
    QTest::addColumn<QStringList>("somas");
    QTest::addColumn<QString>("total");
    // Printed method names are upper-cased before comparing, so the report may keep any stored
    // letter case.
    QTest::addColumn<QString>("linhaPeriodo");
    QTest::newRow("December, every method")
        << true << "TODOS" << QStringList{"DINHEIRO", "VISA"} << QStringList{"R$ 25,00", "R$ 25,50"} << "R$ 50,50"
        << "Período: De 01/12/2026 a 31/12/2026";
    QTest::newRow("December, dinheiro") << true << "DINHEIRO" << QStringList{"DINHEIRO"} << QStringList{"R$ 25,00"}
                                        << "R$ 25,00"
                                        << "Período: De 01/12/2026 a 31/12/2026";
    QTest::newRow("all dates, VISA") << false << "VISA" << QStringList{"VISA"} << QStringList{"R$ 125,50"}
                                     << "R$ 125,50"
                                     << "Período: Todos";
    QTest::newRow("all dates, every method")
        << false << "TODOS" << QStringList{"DINHEIRO", "VISA"} << QStringList{"R$ 125,00", "R$ 125,50"} << "R$ 250,50"
        << "Período: Todos";
  }
  void paymentMethods() {
    QFETCH(bool, porPeriodo);
    QFETCH(QString, forma);
    QFETCH(QStringList, formas);
    QFETCH(QStringList, somas);
    QFETCH(QString, total);
    QFETCH(QString, linhaPeriodo);
    TestProgram p;
    p.openDatabase();
    pedidosDasFormas();
    QPointer<FrmRelatorio_Forma_Pagamento> f =
        abre<FrmRelatorio_Forma_Pagamento>(WindowName::frmRelatorio_Forma_Pagamento);
    // One entry per method, whatever the letter case of its orders.
    QCOMPARE(f->cboFormaPagamento->count(), 3);
    // Once the window has filled its list, the shared connection must be closed again.
    QCOMPARE(f->cboFormaPagamento->currentText(), QStringLiteral("TODOS"));
    QVERIFY(!cnBanco().isOpen());
    if (porPeriodo) periodo(f.data(), QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"));
    escolhe(f->cboFormaPagamento, forma);
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    // The QPointer turns null when the window is destroyed. Printing this report closes the
    // window, and QTRY_VERIFY waits for that deletion.
    QTRY_VERIFY(!f);
    ReportPreview* r = previa(QStringLiteral("drpRel_Forma_Pagamento"));
    QVERIFY(r);
    const ReportPages& pg = r->pages();
    QStringList impressas = textos(pg, "Section1", "Text1");
    for (QString& s : impressas) s = s.toUpper();
    QCOMPARE(impressas, formas);
    QCOMPARE(textos(pg, "Section1", "Text2"), somas);
    QCOMPARE(texto(pg, "Section5", "Function1"), total);
    QCOMPARE(texto(pg, "Section4", "lblPeriodo"), linhaPeriodo);
    QCOMPARE(texto(pg, "Section4", "Label2"), QStringLiteral("Relatório de Forma de Pagamento"));

    // The same figures computed by the database alone.
    const QString onde = porPeriodo ? QStringLiteral(" AND ped_Data BETWEEN '2026-12-01' AND '2026-12-31'") : QString();
    // upper() pools the case variants in SQL as the report does; onde adds the December range only
    // for period rows.
    for (int i = 0; i < formas.size(); ++i)
      QCOMPARE(
          somas[i],
          reaisSql(QStringLiteral("SELECT sum(ped_Total) FROM TB_Pedido WHERE upper(ped_Forma_Pagamento) = ?") + onde,
                   {formas[i]}));
    QString todas = QStringLiteral("SELECT sum(ped_Total) FROM TB_Pedido WHERE 1=1") + onde;
    QVariantList params;
    if (forma != QLatin1String("TODOS")) {
      todas += QStringLiteral(" AND upper(ped_Forma_Pagamento) = ?");
      params << forma;
    }
    QCOMPARE(total, reaisSql(todas, params));
  }

  // The message title depends on the mode: a period gives "Relatório de Vendas", and all dates
  // gives "Relatório de Forma_Pagamento".
  void paymentMethodsNotFound_data() {
    QTest::addColumn<bool>("porPeriodo");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("period") << true << "Relatório de Vendas";
    QTest::newRow("all dates") << false << "Relatório de Forma_Pagamento";
  }
  void paymentMethodsNotFound() {
    QFETCH(bool, porPeriodo);
    QFETCH(QString, titulo);
    TestProgram p;
    p.openDatabase();
    pedidosDasFormas();
    // A method that only ever had orders outside December.
    inserePedidos({{7, "2026-11-02", 3.00, "CHEQUE", "CONCLUIDO", nullptr}});
    // In the all-dates row, CHEQUE is deleted before the window opens, so it never enters the
    // list.
    if (!porPeriodo) Executa(QStringLiteral("DELETE FROM TB_Pedido WHERE ped_Forma_Pagamento = 'CHEQUE'"));
    QPointer<FrmRelatorio_Forma_Pagamento> f =
        abre<FrmRelatorio_Forma_Pagamento>(WindowName::frmRelatorio_Forma_Pagamento);
    if (porPeriodo) {
      // Between 05/12 and 10/12 only order 3 (Dinheiro) exists, so CHEQUE, which is listed from
      // its November order, matches nothing.
      periodo(f.data(), QStringLiteral("05/12/2026"), QStringLiteral("10/12/2026"));
      escolhe(f->cboFormaPagamento, QStringLiteral("CHEQUE"));
    } else {
      // The list was read before the method's orders went.
      Executa(QStringLiteral("DELETE FROM TB_Pedido WHERE upper(ped_Forma_Pagamento) = 'VISA'"));
      escolhe(f->cboFormaPagamento, QStringLiteral("VISA"));
    }
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].text, QStringLiteral("Não existe relatório para exibir"));
    QCOMPARE(caixas[0].title, titulo);
    // Unlike a successful print, a report with nothing to show leaves the window open.
    QVERIFY(f && f->isVisible());
    QVERIFY(!previa(QStringLiteral("drpRel_Forma_Pagamento")));
  }

  // A name holding an apostrophe or a LIKE sign is a name like any other.
  void quotesInNamesAreJustText() {
    TestProgram p;
    p.openDatabase();
    linhaEntregador(1, QStringLiteral("JOÃO D'ÁVILA"), QStringLiteral("3333-0001")).insere();
    inserePedidos({
        {1, "2026-12-01", 12.00, "VALE D'OURO", "CONCLUIDO", "JOÃO D'ÁVILA"},
        {2, "2026-12-02", 3.50, "vale d'ouro", "CONCLUIDO", "JOÃO D'ÁVILA"},
        {3, "2026-12-03", 7.00, "VALE %", "CONCLUIDO", nullptr},
    });
    QPointer<FrmRelatorio_Forma_Pagamento> f =
        abre<FrmRelatorio_Forma_Pagamento>(WindowName::frmRelatorio_Forma_Pagamento);
    escolhe(f->cboFormaPagamento, QStringLiteral("VALE D'OURO"));
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    ReportPreview* r = previa(QStringLiteral("drpRel_Forma_Pagamento"));
    QVERIFY(r);
    // 12.00 + 3.50 from both spellings of VALE D'OURO gives 15.50. The 7.00 of "VALE %" stays out.
    QCOMPARE(texto(r->pages(), "Section5", "Function1"), QStringLiteral("R$ 15,50"));

    QPointer<FrmRelatorio_Entregador> g = abre<FrmRelatorio_Entregador>(WindowName::frmRelatorio_Entregador);
    escolhe(g->cboEntregador, QStringLiteral("JOÃO D'ÁVILA"));
    QTest::mouseClick(g->btnImprimir, Qt::LeftButton);
    r = previa(QStringLiteral("drpRel_Entregador"));
    QVERIFY(r);
    // Orders 1 and 2 both carry the apostrophe name, and the empty list of shown boxes below
    // confirms no error box appeared.
    QCOMPARE(textos(r->pages(), "Section1", "Text3"), (QStringList{"1", "2"}));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  void deliveryPersons_data() {
    QTest::addColumn<bool>("porPeriodo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QStringList>("pedidos");
    QTest::addColumn<QStringList>("nomes");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("linhaPeriodo");
    // The rows are listed by delivery person, with the order without one first: 43, then BETA's 41
    // and 45, then GAMA's 42.
    QTest::newRow("December, everybody") << true << "TODOS" << QStringList{"43", "41", "45", "42"}
                                         << QStringList{"", "BETA", "BETA", "GAMA"} << "R$ 60,00"
                                         << "Período: De 01/12/2026 a 31/12/2026";
    QTest::newRow("December, BETA") << true << "BETA" << QStringList{"41", "45"} << QStringList{"BETA", "BETA"}
                                    << "R$ 12,00"
                                    << "Período: De 01/12/2026 a 31/12/2026";
    QTest::newRow("all dates, GAMA") << false << "GAMA" << QStringList{"42", "44"} << QStringList{"GAMA", "GAMA"}
                                     << "R$ 36,00"
                                     << "Período: Todos";
  }
  void deliveryPersons() {
    QFETCH(bool, porPeriodo);
    QFETCH(QString, nome);
    QFETCH(QStringList, pedidos);
    QFETCH(QStringList, nomes);
    QFETCH(QString, total);
    QFETCH(QString, linhaPeriodo);
    TestProgram p;
    p.openDatabase();
    pedidosDosEntregadores();
    QPointer<FrmRelatorio_Entregador> f = abre<FrmRelatorio_Entregador>(WindowName::frmRelatorio_Entregador);
    QStringList lista;
    // DELTA appears though it has no orders, and "beta" adds no second entry, so the list comes
    // sorted from the delivery persons rather than from the orders.
    for (int i = 0; i < f->cboEntregador->count(); ++i) lista << f->cboEntregador->itemText(i);
    QCOMPARE(lista, (QStringList{"TODOS", "BETA", "DELTA", "GAMA"}));
    if (porPeriodo) periodo(f.data(), QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"));
    escolhe(f->cboEntregador, nome);
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    QTRY_VERIFY(!f);
    ReportPreview* r = previa(QStringLiteral("drpRel_Entregador"));
    QVERIFY(r);
    const ReportPages& pg = r->pages();
    QCOMPARE(textos(pg, "Section1", "Text3"), pedidos);
    // An order without a delivery person prints nothing in the name column.
    QStringList nomesImpressos = textos(pg, "Section1", "Text1");
    for (QString& s : nomesImpressos) s = s.toUpper();
    QCOMPARE(nomesImpressos, nomes);
    // The cancelled order is listed, with its status and nothing to add.
    if (pedidos.contains("45")) {
      const int i = pedidos.indexOf("45");
      // value(i) returns an empty string past the end, so a short column fails the comparison
      // instead of reading out of range.
      QCOMPARE(textos(pg, "Section1", "Text2").value(i), QStringLiteral("CANCELADO"));
      QCOMPARE(textos(pg, "Section1", "Text4").value(i), QStringLiteral("R$ 0,00"));
    }
    QCOMPARE(texto(pg, "Section5", "Function1"), total);
    QCOMPARE(texto(pg, "Section4", "lblPeriodo"), linhaPeriodo);
    // The printed order numbers go into an IN list. For example, "43,41,45,42" gives 18 + 12 + 0 +
    // 30 = 60.00.
    QString sql = QStringLiteral("SELECT sum(ped_Total) FROM TB_Pedido WHERE ped_Ono IN (") + pedidos.join(',') +
                  QStringLiteral(")");
    QCOMPARE(total, reaisSql(sql));
    // Counting the same filter in SQL shows that no order was left out: 4 for December, 2 for BETA
    // and 2 for GAMA.
    QString conta = QStringLiteral("SELECT count(*) FROM TB_Pedido WHERE 1=1");
    if (porPeriodo) conta += QStringLiteral(" AND ped_Data BETWEEN '2026-12-01' AND '2026-12-31'");
    QVariantList params;
    if (nome != QLatin1String("TODOS")) {
      conta += QStringLiteral(" AND upper(ped_Entregador) = ?");
      params << nome;
    }
    QCOMPARE(qint64(pedidos.size()), inteiroSql(conta, params));
  }

  void deliveryPersonWithoutOrders() {
    TestProgram p;
    p.openDatabase();
    pedidosDosEntregadores();
    QPointer<FrmRelatorio_Entregador> f = abre<FrmRelatorio_Entregador>(WindowName::frmRelatorio_Entregador);
    QTest::mouseClick(f->optTodos, Qt::LeftButton);
    QVERIFY(!f->mskData_Inicio->isEnabled());
    escolhe(f->cboEntregador, QStringLiteral("DELTA"));
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].text, QStringLiteral("Não existe relatório para exibir"));
    // This window's message title differs from its report's name: "Relatório de Entrega".
    QCOMPARE(caixas[0].title, QStringLiteral("Relatório de Entrega"));
    QVERIFY(f && f->isVisible());
  }

  void emptyListsSayWhy_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("mensagem");
    // The trailing spaces are part of the expected text and are compared exactly.
    QTest::newRow("delivery persons") << WindowName::frmRelatorio_Entregador << "Não existe entregador cadastrado.    ";
    QTest::newRow("categories sold") << WindowName::frmRelatorio_Produto_Venda << "Não existe venda cadastrada. ";
    QTest::newRow("payment methods") << WindowName::frmRelatorio_Forma_Pagamento
                                     << "Não existe forma de pagamento cadastrada.";
  }
  void emptyListsSayWhy() {
    QFETCH(WindowName, janela);
    QFETCH(QString, mensagem);
    TestProgram p;
    p.openDatabase();
    auto* f = qobject_cast<Form*>(FormRegistry::instance(janela));
    QVERIFY(f);
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].text, mensagem);
    QCOMPARE(caixas[0].title, QStringLiteral("Frumento"));
    QCOMPARE(caixas[0].style, int(MessageBox::Information));
    QCOMPARE(f->findChild<QComboBox*>()->count(), 0);
  }

  void categorySales() {
    TestProgram p;
    p.openDatabase();
    vendasDeMarco();
    QPointer<FrmRelatorio_Produto_Venda> f = abre<FrmRelatorio_Produto_Venda>(WindowName::frmRelatorio_Produto_Venda);
    QVERIFY(f->optTodos->isChecked());
    QVERIFY(!f->mskData_Inicio->isEnabled());
    QCOMPARE(f->cboCategoria->count(), 3);
    QCOMPARE(f->cboCategoria->itemText(0), QStringLiteral("TODOS"));

    // The default period runs from the first of the month to today.
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    QCOMPARE(f->mskData_Inicio->displayText(), QStringLiteral("01/03/2026"));
    QCOMPARE(f->mskData_Fim->displayText(), QStringLiteral("20/03/2026"));
    // After switching to a period, focus lands on the start date, ready for typing.
    QCOMPARE(f->focusWidget(), f->mskData_Inicio);
    escolhe(f->cboCategoria, QStringLiteral("PIZZAS"));
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    // Unlike the other two windows, this one stays open after printing.
    QVERIFY(f && f->isVisible());
    ReportPreview* r = previa(QStringLiteral("drpRel_Venda_Categoria"));
    QVERIFY(r);
    const ReportPages* pg = &r->pages();
    QCOMPARE(texto(*pg, "Section4", "lblCategoria").toUpper(), QStringLiteral("CATEGORIA : PIZZAS"));
    QCOMPARE(texto(*pg, "Section4", "lblPeriodo"), QStringLiteral("Período de 01/03/2026 até 20/03/2026"));
    // With one category chosen, a single group header is printed.
    QCOMPARE(textos(*pg, "GroupHeader1", "txtCategoria").size(), 1);
    QStringList produtos = textos(*pg, "Section1", "Text1");
    for (QString& s : produtos) s = s.toUpper();
    QCOMPARE(produtos, (QStringList{"CALABRESA", "MUSSARELA"}));
    QCOMPARE(textos(*pg, "Section1", "Text2"), (QStringList{"1", "3"}));
    QCOMPARE(textos(*pg, "Section1", "Text3"), (QStringList{"R$ 32,50", "R$ 90,00"}));
    QCOMPARE(texto(*pg, "Section5", "Function2"), QStringLiteral("R$ 122,50"));
    const QString marco = QStringLiteral(
        "SELECT sum(ite_Total) FROM TB_Item JOIN TB_Pedido ON ped_Ono = ite_Ono "
        "WHERE ped_Data BETWEEN '2026-03-01' AND '2026-03-20'");
    QCOMPARE(texto(*pg, "Section5", "Function2"), reaisSql(marco + QStringLiteral(" AND upper(ite_cat) = 'PIZZAS'")));

    // "Todos" keeps the dates, greyed; every criterion line is written again.
    QTest::mouseClick(f->optTodos, Qt::LeftButton);
    QCOMPARE(f->mskData_Inicio->displayText(), QStringLiteral("01/03/2026"));
    QVERIFY(!f->mskData_Inicio->isEnabled());
    escolhe(f->cboCategoria, QStringLiteral("TODOS"));
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    r = previa(QStringLiteral("drpRel_Venda_Categoria"));
    pg = &r->pages();
    // Both criterion lines are rewritten on the second print, so nothing from the PIZZAS print
    // remains.
    QCOMPARE(texto(*pg, "Section4", "lblCategoria"), QStringLiteral("Categoria : TODOS"));
    QCOMPARE(texto(*pg, "Section4", "lblPeriodo"), QStringLiteral("Período: Todos"));
    QStringList grupos = textos(*pg, "GroupHeader1", "txtCategoria");
    for (QString& s : grupos) s = s.toUpper();
    QCOMPARE(grupos, (QStringList{"BEBIDAS", "PIZZAS"}));
    QCOMPARE(textos(*pg, "GroupFooter1", "fnTotalCategoria"), (QStringList{"R$ 12,30", "R$ 565,00"}));
    QCOMPARE(textos(*pg, "GroupFooter1", "fnQuantidadeCategoria"), (QStringList{"3", "18"}));
    const QString tudo = QStringLiteral("SELECT sum(ite_Total) FROM TB_Item JOIN TB_Pedido ON ped_Ono = ite_Ono");
    QCOMPARE(textos(*pg, "GroupFooter1", "fnTotalCategoria").value(1),
             reaisSql(tudo + QStringLiteral(" WHERE upper(ite_cat) = 'PIZZAS'")));
    // The SQL total has no status filter, so cancelled items count too. Order 4's item adds 0.
    QCOMPARE(texto(*pg, "Section5", "Function2"), QStringLiteral("R$ 577,30"));
    QCOMPARE(texto(*pg, "Section5", "Function2"), reaisSql(tudo));
  }

  // Each entry of the category list reports its own items: "TODOS" every
  // one, a category its items whatever their letter case, the empty entry
  // (items stored before any product, such as a discount) only the items
  // whose category is the empty text.
  void categorySalesByEntry_data() {
    QTest::addColumn<QString>("escolha");
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QString>("onde");  // the items chosen, in SQL on TB_Item
    QTest::newRow("TODOS") << "TODOS"
                           << "Categoria : TODOS"
                           << "1 = 1";
    QTest::newRow("a named category") << "PIZZAS"
                                      << "Categoria : PIZZAS"
                                      << "upper(ite_cat) = 'PIZZAS'";
    QTest::newRow("the empty entry") << ""
                                     << "Categoria : "
                                     << "ite_cat = ''";
    QTest::newRow("a category stored in two letter cases") << "BEBIDAS"
                                                           << "Categoria : BEBIDAS"
                                                           << "upper(ite_cat) = 'BEBIDAS'";
  }
  void categorySalesByEntry() {
    QFETCH(QString, escolha);
    QFETCH(QString, legenda);
    QFETCH(QString, onde);
    TestProgram p;
    p.openDatabase();
    vendasDeMarco();
    // The two DESCONTO items in the empty category sum to −7.50, shown as "-R$ 7,50". SUCO adds a
    // "Bebidas" spelling to BEBIDAS. BRINDE gets a null category.
    linhaItem(2, QStringLiteral("DESCONTO"), 1, -5.00, QStringLiteral("")).insere();
    linhaItem(3, QStringLiteral("DESCONTO"), 1, -2.50, QStringLiteral("")).insere();
    linhaItem(5, QStringLiteral("SUCO"), 1, 7.00, QStringLiteral("Bebidas")).insere();
    linhaItem(5, QStringLiteral("BRINDE"), 1, 1.00, QStringLiteral("X")).com("ite_cat", QVariant()).insere();
    QPointer<FrmRelatorio_Produto_Venda> f = abre<FrmRelatorio_Produto_Venda>(WindowName::frmRelatorio_Produto_Venda);
    QCOMPARE(f->cboCategoria->count(), 4);
    QCOMPARE(f->cboCategoria->itemText(0), QStringLiteral("TODOS"));
    QVERIFY(f->cboCategoria->findText(QString(), Qt::MatchExactly) > 0);
    escolhe(f->cboCategoria, escolha);
    // The stored spelling may differ in case, as with "BEBIDAS" and "Bebidas", so only the
    // upper-cased text must match.
    QCOMPARE(f->cboCategoria->currentText().toUpper(), escolha);
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    ReportPreview* r = previa(QStringLiteral("drpRel_Venda_Categoria"));
    QVERIFY(r);
    const ReportPages& pg = r->pages();
    QCOMPARE(texto(pg, "Section4", "lblCategoria").toUpper(), legenda.toUpper());
    const QString itens = QStringLiteral(" FROM TB_Item JOIN TB_Pedido ON ped_Ono = ite_Ono WHERE ") + onde;
    // The printed total in cents ("-R$ 7,50" is -750).
    QString total = texto(pg, "Section5", "Function2");
    // Stripping "R$", spaces, dots and commas leaves whole cents: "-R$ 7,50" becomes "-750" and
    // "R$ 1.234,56" becomes "123456". The SQL rounds the sum × 100 so that the comparison is
    // exact.
    total.remove(QStringLiteral("R$")).remove(u' ').remove(u'.').remove(u',');
    QCOMPARE(total.toLongLong(),
             inteiroSql(QStringLiteral("SELECT CAST(round(sum(ite_Total) * 100) AS INTEGER)") + itens));
    QCOMPARE(textos(pg, "GroupHeader1", "txtCategoria").size(),
             int(inteiroSql(QStringLiteral("SELECT count(DISTINCT upper(ifnull(ite_cat, '<null>')))") + itens)));
    // The '|' separator keeps each category and product pair distinct, so the count equals one
    // detail line per product within each category.
    QCOMPARE(textos(pg, "Section1", "Text1").size(),
             int(inteiroSql(QStringLiteral("SELECT count(DISTINCT upper(ifnull(ite_cat, '<null>')) || '|' || "
                                           "upper(ite_Nome))") +
                            itens)));
  }

  void categorySalesPeriodMustBeValid_data() {
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("mensagem");
    // The rows cover three failures: an emptied start date, the impossible date 30/02, and a start
    // one day after the end.
    QTest::newRow("start emptied") << ""
                                   << "20/03/2026"
                                   << "Atenção !!! Data Inicial e Data Final devem ser válidas.";
    QTest::newRow("end impossible") << "01/03/2026"
                                    << "30/02/2026"
                                    << "Atenção !!! Data Inicial e Data Final devem ser válidas.";
    QTest::newRow("start after end") << "21/03/2026"
                                     << "20/03/2026"
                                     << "A data inicial não pode ser posterior à data final";
  }
  void categorySalesPeriodMustBeValid() {
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, mensagem);
    TestProgram p;
    p.openDatabase();
    vendasDeMarco();
    QPointer<FrmRelatorio_Produto_Venda> f = abre<FrmRelatorio_Produto_Venda>(WindowName::frmRelatorio_Produto_Venda);
    QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
    digita(f->mskData_Inicio, inicio);
    digita(f->mskData_Fim, fim);
    QTest::mouseClick(f->btnImprimir, Qt::LeftButton);
    const QList<MessageBox::Shown> caixas = MessageBox::takeShown();
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].text, mensagem);
    QCOMPARE(caixas[0].title, QStringLiteral("Frumento"));
    QCOMPARE(caixas[0].style, int(MessageBox::Exclamation));
    // Focus returns to the start date even when the end date is the faulty one.
    QCOMPARE(f->focusWidget(), f->mskData_Inicio);
    // A rejected period prints no preview at all.
    QVERIFY(!previa(QStringLiteral("drpRel_Venda_Categoria")));
  }
};

FRUMENTO_TEST_MAIN(TstRelatorioVendas)
#include "tst_relatoriovendas.moc"
