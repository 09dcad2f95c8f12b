/*
 * Drives one order through the order window and its pickers and dialogs with simulated keys and
 * clicks, as an operator would. It then checks the grid, the totals, the data the window reports,
 * the rows stored after finalising and the ticket file. tomaPedido seeds the database through
 * cardapio and places each naJanela call before the click that leads to that window. init gives
 * every test a fresh program and cleanup ends it. The message box answers for finalising are
 * queued before the Finalizar click.
 */
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <memory>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmDesconto.h"
#include "orders/FrmPagamento.h"
#include "orders/FrmPedido.h"
#include "orders/FrmSelecionar_Sabor.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/DialogosTeste.h"

using namespace dialogos;

namespace {

// Row r is counted from 1, so it reads grid row r - 1, from column 1 to the last and skipping
// column 0. An absent cell gives an empty string. For example, linha(g, 3) reads row index 2.
QStringList linha(QTableWidget* g, int r) {
  QStringList out;
  for (int c = 1; c < g->columnCount(); ++c) out << (g->item(r - 1, c) ? g->item(r - 1, c)->text() : QString());
  return out;
}

// Lists the item's fields in the same order linha reads the grid columns, so one expected list
// checks both the grid and pedidoDados.
QStringList campos(const ItemPedido& i) { return {i.categoria, i.produto, i.quantidade, i.preco, i.total}; }

}  // namespace

// One order taken from the telephone to the payment only through the
// windows, as the operator takes it.
class TstPedidoDialogos : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // A client, the user at the counter and the products of the menu.
  void cardapio() {
    // User 7 is the one later expected as usuarioId and usuario, and as the second stored value of
    // TB_Pedido.
    Executa(
        QStringLiteral("INSERT INTO TB_Usuario (usu_ID, usu_Nome, usu_Usuario) VALUES (7, 'MARIA SOUZA', 'MARIA')"));
    // The number is stored with its dash while the test types only the eight digits. The window
    // and the stored row must still give it back as "3456-7890".
    cliente(QStringLiteral("3456-7890"), QStringLiteral("ANA PAULA"));
    for (const char* c : {"BEBIDAS", "PIZZAS", "PIZZAS ESPECIAIS"}) categoria(QString::fromLatin1(c));
    produto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 28.0);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30.0);
    // CAMARÃO, at 32,50, is the dearest of the three chosen flavours, so the pizza line is priced
    // R$ 32,50 and takes the category PIZZAS ESPECIAIS.
    produto(QStringLiteral("PIZZAS ESPECIAIS"), QStringLiteral("CAMARÃO"), 32.5);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO DE LARANJA"), 13.0);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO DE UVA"), 12.0);
  }

  // Takes the order: the client by telephone, a pizza of three flavours at
  // the dearest one's price, a juice, 10% off and 50,00 paid in notes.
  // Returns the order window as the operator leaves it before finalising.
  FrmPedido* tomaPedido() {
    cardapio();
    FrmPedido* w = abrePedido();
    w->mskTelefone->setFocus();
    QTest::keyClicks(w->mskTelefone, QStringLiteral("34567890"));
    QTest::mouseClick(w->btnProcurar, Qt::LeftButton);
    // Only a warning, so the run goes on; a wrong client then fails at the d.nome and stored-row
    // checks.
    if (w->txtNome->text() != QStringLiteral("ANA PAULA")) qWarning("client not found");

    // Two flavours ticked, the third found by the search and chosen with Enter.
    naJanela<FrmSelecionar_Sabor>(this, QStringLiteral("frmSelecionar_Sabor"),
                                  [](FrmSelecionar_Sabor* s) { marca(s->lstProduto, QStringLiteral("CALABRESA")); });
    naJanela<FrmSelecionar_Sabor>(this, QStringLiteral("frmSelecionar_Sabor2"),
                                  [](FrmSelecionar_Sabor* s) { marca(s->lstProduto, QStringLiteral("MUSSARELA")); });
    naJanela<FrmSelecionar_Sabor>(this, QStringLiteral("frmSelecionar_Sabor3"), [](FrmSelecionar_Sabor* s) {
      // The search text "cam" leaves CAMARÃO as the match, and Enter picks it.
      typeText(s->txtProduto, QStringLiteral("cam"));
      QTest::keyClick(s->txtProduto, Qt::Key_Return);
    });
    // btnNovo opens the picker chain and btnAdicionar then puts the chosen product into the grid.
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);

    // A single product from its category.
    naJanela<FrmSelecionar_Sabor>(this, QStringLiteral("frmSelecionar_Sabor"), [](FrmSelecionar_Sabor* s) {
      s->cboCategoria->setFocus();
      QTest::keyClick(s->cboCategoria, Qt::Key_Home);  // BEBIDAS
      clica(s->lstProduto, QStringLiteral("SUCO DE LARANJA"));
      QTest::keyClick(s->lstProduto, Qt::Key_Return);
    });
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);

    // 10% off the total.
    QTest::mouseClick(w->btnDesconto, Qt::LeftButton);
    // The discount window is looked up only after the click. If it is not found, its steps are
    // skipped and the discount row checks fail instead.
    if (auto* d = qobject_cast<FrmDesconto*>(FormRegistry::find(WindowName::frmDesconto))) {
      QTest::keyClicks(d->txtPc_Desconto, QStringLiteral("10"));
      QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
    }
    // The discount dialog only fills the item boxes; this click adds it as the third grid row. Its
    // value is 10% of 32,50 + 13,00 = 45,50, giving -4,55.
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);

    // 50,00 in notes.
    naJanela<FrmPagamento>(this, QStringLiteral("frmPagamento"), [](FrmPagamento* p) {
      QTest::mouseClick(p->imgNota[3], Qt::LeftButton);
      QTest::keyClick(p->txtPagamento, Qt::Key_Return);
    });
    QTest::mouseClick(w->btnPagamento, Qt::LeftButton);
    return w;
  }

 private slots:
  // A new program for each test, so no order, row or file carries over between tests.
  void init() { m_p = programa(); }
  void cleanup() { encerra(this, m_p); }

  void pedidoPelosDialogos() {
    FrmPedido* w = tomaPedido();
    // Taking the order must not raise any message box.
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    // Every picker, including a fourth one that was never used, and both dialogs must be closed
    // once the order is taken.
    for (WindowName janela :
         {WindowName::frmSelecionar_Sabor, WindowName::frmSelecionar_Sabor2, WindowName::frmSelecionar_Sabor3,
          WindowName::frmSelecionar_Sabor4, WindowName::frmDesconto, WindowName::frmPagamento})
      QVERIFY2(!FormRegistry::find(janela), janela.latin1().data());

    const QStringList pizza = {"PIZZAS ESPECIAIS", "CALABRESA / MUSSARELA / CAMARÃO", "1", "R$ 32,50", "R$ 32,50"};
    const QStringList suco = {"BEBIDAS", "SUCO DE LARANJA", "1", "R$ 13,00", "R$ 13,00"};
    // The discount row carries the category of the item before it.
    const QStringList desconto = {"BEBIDAS", "% Desconto", "1", "R$ -4,55", "R$ -4,55"};
    QCOMPARE(w->fgdPedido->rowCount(), 3);
    QCOMPARE(linha(w->fgdPedido, 1), pizza);
    QCOMPARE(linha(w->fgdPedido, 2), suco);
    QCOMPARE(linha(w->fgdPedido, 3), desconto);
    QCOMPARE(w->txtTotal->text(), QStringLiteral("40,95"));
    QCOMPARE(w->txtFormaPagamento->text(), QStringLiteral("DINHEIRO"));
    QCOMPARE(w->txtValorPago->text(), QStringLiteral("50,00"));
    QCOMPARE(w->txtTroco->text(), QStringLiteral("9,05"));
    // The expected colour is given as a BGR integer and converted with colorFromBgr before it is
    // compared.
    QCOMPARE(w->txtTroco->palette().color(QPalette::Text), colorFromBgr(0xCE393E));
    // After the last addition the item boxes are disabled and empty, while btnNovo stays enabled
    // for another item.
    for (QWidget* c : {static_cast<QWidget*>(w->txtProduto), static_cast<QWidget*>(w->txtPreco),
                       static_cast<QWidget*>(w->txtQuantidade), static_cast<QWidget*>(w->txtPreco_Total)}) {
      QVERIFY(!c->isEnabled());
      QCOMPARE(qobject_cast<QLineEdit*>(c)->text(), QString());
    }
    QVERIFY(w->btnNovo->isEnabled());

    // The order is read before it is saved, so numero is still empty; it becomes 1 in the stored
    // row.
    const PedidoDados d = w->pedidoDados();
    QCOMPARE(d.numero, QString());
    QCOMPARE(d.usuarioId, QStringLiteral("7"));
    QCOMPARE(d.usuario, QStringLiteral("MARIA SOUZA"));
    QCOMPARE(d.data, QStringLiteral("12/05/2024"));
    QCOMPARE(d.telefone, QStringLiteral("3456-7890"));
    QCOMPARE(d.nome, QStringLiteral("ANA PAULA"));
    QCOMPARE(d.tipo, QStringLiteral("RUA"));
    QCOMPARE(d.logradouro, QStringLiteral("DAS FLORES"));
    QCOMPARE(d.numeroEndereco, QStringLiteral("12"));
    QCOMPARE(d.complemento, QStringLiteral("APTO 3"));
    QCOMPARE(d.bairro, QStringLiteral("CENTRO"));
    QCOMPARE(d.cidade, QStringLiteral("SÃO PAULO"));
    QCOMPARE(d.uf, QStringLiteral("SP"));
    QCOMPARE(d.cep, QStringLiteral("01001-000"));
    QCOMPARE(d.observacao, QStringLiteral("PORTÃO AZUL"));
    QCOMPARE(d.formaPagamento, QStringLiteral("DINHEIRO"));
    QCOMPARE(d.valorPago, QStringLiteral("50,00"));
    QCOMPARE(d.troco, QStringLiteral("9,05"));
    QCOMPARE(d.total, QStringLiteral("40,95"));
    QCOMPARE(d.mensagem, QString());
    QCOMPARE(d.itens.size(), 3);
    QCOMPARE(campos(d.itens[0]), pizza);
    QCOMPARE(campos(d.itens[1]), suco);
    QCOMPARE(campos(d.itens[2]), desconto);

    // Finalised: the stored rows hold the order value by value, and its
    // ticket is in Cupom.txt.
    for (int a : {MessageBox::Yes, MessageBox::Ok, MessageBox::Yes, MessageBox::No, MessageBox::Ok})
      MessageBox::setNextAnswer(a);  // confirm, success, print, not again, kitchen text
    QTest::mouseClick(w->btnFinalizar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 5);
    QSqlQuery q(cnAuxiliar());
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM TB_Pedido")));
    QVERIFY(q.next());
    // Stored values are given in TB_Pedido column order, with amounts as doubles. For example,
    // 50.0 must match the stored value's text.
    const QVariantList pedido = {1,
                                 7,
                                 "2024-05-12",
                                 "ANA PAULA",
                                 "RUA",
                                 "DAS FLORES",
                                 "12",
                                 "APTO 3",
                                 "CENTRO",
                                 QString::fromUtf8("SÃO PAULO"),
                                 "SP",
                                 "01001-000",
                                 QString::fromUtf8("PORTÃO AZUL"),
                                 "DINHEIRO",
                                 50.0,
                                 9.05,
                                 40.95,
                                 "3456-7890"};
    // Compared as text column by column; on a failure the message names the column and its stored
    // value.
    for (int i = 0; i < pedido.size(); ++i)
      QVERIFY2(q.value(i).toString() == pedido[i].toString(),
               qPrintable(q.record().fieldName(i) + " = " + q.value(i).toString()));
    // Besides the listed columns, the message is empty, the status is CONCLUIDO and the deliverer
    // and sync flag are unset.
    QVERIFY(q.value(QStringLiteral("ped_Mensagem")).toString().isEmpty());
    QCOMPARE(q.value(QStringLiteral("ped_Status")).toString(), QStringLiteral("CONCLUIDO"));
    QVERIFY(q.value(QStringLiteral("ped_Entregador")).isNull());
    QVERIFY(q.value(QStringLiteral("fl_sincroniza")).isNull());
    QVERIFY(!q.next());
    QVERIFY(
        q.exec(QStringLiteral("SELECT ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total, ite_cat FROM TB_Item "
                              "ORDER BY rowid")));
    // Rows are read in insertion order by rowid. Names and categories reuse the grid's expected
    // lists, so the table must match the grid row for row.
    const QList<QVariantList> itens = {{1, pizza[1], 1, 32.5, 32.5, pizza[0]},
                                       {1, suco[1], 1, 13.0, 13.0, suco[0]},
                                       {1, desconto[1], 1, -4.55, -4.55, desconto[0]}};
    for (const QVariantList& item : itens) {
      QVERIFY(q.next());
      for (int i = 0; i < item.size(); ++i) QCOMPARE(q.value(i).toString(), item[i].toString());
    }
    QVERIFY(!q.next());
    QFile cupom(m_p->folder() + QStringLiteral("/Cupom.txt"));
    QVERIFY(cupom.open(QIODevice::ReadOnly));
    const QByteArray ticket = cupom.readAll();
    QVERIFY(ticket.contains("PEDIDO: 1 - ANA PAULA\r\n"));
    // The ticket is compared as raw bytes, and its lines end in \r\n.
    QVERIFY(ticket.contains("1    CALABRESA / MUSSARELA / CAMAR\xc3O\r\n"));  // Windows-1252
    QVERIFY(ticket.contains("ITEM(S) 3  TROCO R$ 9,05  ** TOTAL R$ 40,95 **\r\n"));
    QVERIFY(ticket.contains("MODO: DINHEIRO - RECEBER: R$50,00\r\n"));
    QCOMPARE(w->mskTelefone->text(), QString());  // cleared for the next call
  }
};

// Builds the test program's main for this class.
FRUMENTO_TEST_MAIN(TstPedidoDialogos)
#include "tst_pedidodialogos.moc"
