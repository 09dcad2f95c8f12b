/*
 * Drives the order window and its message window with simulated keys and clicks, then checks grid
 * rows, totals, button states, focus, shared globals and the boxes recorded by MessageBox. Before
 * each case, init opens a fresh database, fixes the clock, resets the globals the windows read and
 * write, and registers null factories for the windows of other parts. A case that needs one of
 * those windows registers a JanelaSubstituta under that name. The dialog runs a callback once it
 * is on screen, which lets the case act as that window would: fill boxes, insert rows, then close.
 * The helpers above the class insert clients, orders, items and products, and read the grid by
 * 1-based row.
 */
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <memory>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmMensagem.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"

namespace {

// The window's messages are compared as whole strings, so any change of spacing or spelling in a
// window's text must be matched here.
const QString kPerguntaTaxa = QStringLiteral("Deseja adicionar a última TAXA DE ENTREGA deste cliente  ?");
const QString kAvisoTaxa = QStringLiteral("Atenção !!! Última taxa de extrega diferente da atual !");
const QString kAniversario = QStringLiteral("ANIVERSÁRIO DO CLIENTE. Não esqueça os PARABÉNS!!!");
const QString kNaoCadastrado = QStringLiteral("Cliente não cadastrado!!! Deseja cadastrar o cliente?");
const QString kNaoFoiCadastrado = QStringLiteral("Cliente não foi cadastrado!!!");
const QString kInformeQuantidade = QStringLiteral("Informe a quantidade e o preço.");

// The complement column is left out, which procuraPreencheOCliente expects to read back as one
// blank. The default, invalid nascimento is what the "no birth date" birthday row passes.
void cliente(const QString& telefone, const QString& nome, const QVariant& nascimento = {}) {
  // Street, city, CEP and observation come from linhaCliente's own values, the ones
  // procuraPreencheOCliente compares against.
  linhaCliente(telefone, nome).sem("cli_Complemento").com("cli_Data_Nasc", nascimento).insere();
}

// An order numbered ono belongs to the client with this phone; orders are told apart by this
// number and phone only.
void pedido(int ono, const QString& telefone) { linhaPedido(ono, telefone).insere(); }

// The category is stored per item, and it is what the fee lookup matches against the "TAXA DE
// ENTREGA" category.
void item(int ono, const QString& nome, int quantidade, double preco, const QString& categoria) {
  linhaItem(ono, nome, quantidade, preco, categoria).insere();
}

// preco is a QVariant so a product can be stored with a null double, as the "product without
// price" fee row does.
void produto(const QString& categoria, const QString& nome, const QVariant& preco) {
  linhaProduto(categoria, nome, preco).insere();
}

// Returns every header text, including column 0, so an expected list starts with the empty header
// of that column.
QStringList cabecalho(QTableWidget* g) {
  QStringList out;
  for (int c = 0; c < g->columnCount(); ++c) out << g->horizontalHeaderItem(c)->text();
  return out;
}

// r is 1-based like the rows the window counts, and column 0 is skipped, so five cells come back.
// A cell without an item reads as empty, so a blank row equals five empty strings.
QStringList linha(QTableWidget* g, int r) {
  QStringList out;
  for (int c = 1; c < g->columnCount(); ++c) out << (g->item(r - 1, c) ? g->item(r - 1, c)->text() : QString());
  return out;
}

// What a flavour picker or the discount dialog leaves in the item boxes.
void produtoEscolhido(FrmPedido* w, const QString& produto, const QString& preco) {
  // Writes the three boxes the way a picker would, before any key is typed.
  w->txtProduto->setText(produto);
  w->txtPreco->setText(preco);
  w->txtQuantidade->setText(QStringLiteral("1"));
  // These are the same widgets the flavour picker enables; Adicionar must be enabled or its click
  // does nothing.
  for (QWidget* b : {static_cast<QWidget*>(w->btnTrocar), static_cast<QWidget*>(w->txtProduto),
                     static_cast<QWidget*>(w->txtPreco), static_cast<QWidget*>(w->txtQuantidade),
                     static_cast<QWidget*>(w->txtPreco_Total), static_cast<QWidget*>(w->btnAdicionar)})
    b->setEnabled(true);
  // With Novo off and Adicionar as the default button, Enter in the quantity box adds the item, as
  // itensTotalEExclusao relies on.
  w->btnNovo->setEnabled(false);
  w->btnAdicionar->setDefault(true);
}

void adiciona(FrmPedido* w, const QString& categoria, const QString& produto, const QString& preco,
              const QString& quantidade) {
  // The added row takes its category from this global, not from a box. This is why the discount
  // row in itemAposATaxaEDesconto shows the last category picked.
  strCategoriaItem = categoria;
  produtoEscolhido(w, produto, preco);
  w->txtQuantidade->setFocus();
  // An empty quantidade types nothing and keeps the "1" written by produtoEscolhido, so calls
  // passing QString() add quantity 1.
  QTest::keyClicks(w->txtQuantidade, quantidade);
  QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
}

void duploClique(QTableWidget* g, int r) {
  // r is 1-based. The click aims at the centre of the column 2 cell, whose item must exist or the
  // rectangle is empty.
  const QRect rect = g->visualItemRect(g->item(r - 1, 2));
  // A real double click: press and release, then the double click.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  // The double click on a row removes that row and recomputes the total.
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Stands in for a dialog that another part of the program provides: shown
// modally or not by the order window, it runs `acao` once it is on screen.
class JanelaSubstituta : public QDialog {
 public:
  // The object name is the window name, so the window under check sees the name it asked
  // FormRegistry for.
  explicit JanelaSubstituta(const QString& name) { setObjectName(name); }
  // Runs once per show, after the event loop resumes. It usually ends with close(), which ends a
  // modal exec.
  std::function<void(JanelaSubstituta*)> acao;
  // Recorded at show time, so a case can still check modality after the dialog has closed.
  bool modal = false;

 protected:
  // The action is deferred with a zero-delay single shot. For a modal dialog the action therefore
  // runs inside its exec loop, and the caller's exec only returns after the action closes it.
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    modal = isModal();
    QTimer::singleShot(0, this, [this] {
      if (acao) acao(this);
    });
  }
};

// The factory returns this one instance every time. Through QPointer it gives nullptr once the
// case deletes the dialog, so a name left registered makes later requests open nothing.
QPointer<JanelaSubstituta> substituta(WindowName name, std::function<void(JanelaSubstituta*)> acao) {
  QPointer<JanelaSubstituta> d = new JanelaSubstituta(name);
  d->acao = std::move(acao);
  FormRegistry::registerFactory(name, [d]() -> QWidget* { return d.data(); });
  return d;
}

}  // namespace

class TstPedido : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // A failed activation only warns; checks that depend on focus then fail with their own message.
  FrmPedido* abre() {
    FrmPedido* w = frmPedido();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) qWarning("order window not active");
    return w;
  }

  // Return in the phone box starts the lookup. On a fresh window btnProcurar is the default
  // button, as estadoAoCarregarEAposLimpar checks.
  FrmPedido* procura(const QString& numero) {
    FrmPedido* w = abre();
    w->mskTelefone->setFocus();
    QTest::keyClicks(w->mskTelefone, numero);
    QTest::keyClick(w->mskTelefone, Qt::Key_Return);
    return w;
  }

 private slots:
  void init() {
    // A new program and database for each case, so rows inserted by one case never reach the next.
    m_p = std::make_unique<TestProgram>();
    m_p->openDatabase();
    // The date label and the birthday check read this fixed moment, so their expected texts never
    // depend on the real day.
    Clock::setFixed(QDateTime(QDate(2024, 5, 12), QTime(19, 30)));
    // The logged user, birthday switch, order message and item category are globals the windows
    // read. Resetting them keeps values from an earlier case out.
    strUsuarioLogado = QStringLiteral("MARIA SOUZA");
    blnAlertaAniversario = false;
    strMensagemPedido.clear();
    strCategoriaItem.clear();
    // Windows of other parts stay out unless a test puts a stand-in there.
    for (WindowName n : {WindowName::frmCad_Cli_Ped, WindowName::frmLocalizar_Cliente, WindowName::frmLocalizar_Pedido,
                         WindowName::frmSelecionar_Sabor, WindowName::frmPagamento, WindowName::frmDesconto})
      FormRegistry::registerFactory(n, []() -> QWidget* { return nullptr; });
  }

  void cleanup() {
    // Dropping the program unloads its windows before the deferred deletions are flushed.
    m_p.reset();
    QTest::qWait(0);  // unloaded windows are deleted
  }

  void usuarioLogado_data() {
    QTest::addColumn<QString>("logado");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("id");
    // The rows cover a name found in TB_Usuario, a name that is missing, and the support login;
    // the last two fall back to ADMINISTRADOR with id 0.
    QTest::newRow("registered") << "MARIA SOUZA"
                                << "MARIA SOUZA"
                                << "7";
    QTest::newRow("not in the user table") << "JOSÉ DA SILVA"
                                           << "ADMINISTRADOR"
                                           << "0";
    QTest::newRow("support login") << "ADMINISTRADOR"
                                   << "ADMINISTRADOR"
                                   << "0";
  }
  void usuarioLogado() {
    QFETCH(QString, logado);
    QFETCH(QString, nome);
    QFETCH(QString, id);
    // Only id 7 exists, so any logged name other than the inserted one takes the fallback.
    Executa("INSERT INTO TB_Usuario (usu_ID, usu_Nome, usu_Usuario) VALUES (7, 'MARIA SOUZA', 'MARIA')");
    strUsuarioLogado = logado;
    // The labels are filled when the window is created, before it is shown.
    FrmPedido* w = frmPedido();
    QCOMPARE(w->lblUsuario->text(), nome);
    QCOMPARE(w->lblUsu_Id->text(), id);
    QCOMPARE(w->lblData->text(), QStringLiteral("12/05/2024"));
  }

  void estadoAoCarregarEAposLimpar() {
    FrmPedido* w = abre();
    // The designer header set differs from the set Limpar writes, and the grid starts with one
    // blank row.
    const QStringList desenho = {"", "CATEGORIA", "DETALHE DO ITEM", "QTD", "PRC UNIT.", "PRC TOTAL"};
    QCOMPARE(cabecalho(w->fgdPedido), desenho);
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    QVERIFY(w->btnProcurar->isDefault());
    QVERIFY(w->btnNovo->isEnabled());
    QVERIFY(!w->btnAdicionar->isEnabled());
    for (QWidget* b :
         {static_cast<QWidget*>(w->btnTrocar), static_cast<QWidget*>(w->txtProduto), static_cast<QWidget*>(w->txtPreco),
          static_cast<QWidget*>(w->txtQuantidade), static_cast<QWidget*>(w->txtPreco_Total)})
      QVERIFY(!b->isEnabled());
    QVERIFY(!w->imgLocalizaPedido->isVisible());
    QVERIFY(!w->tmrBtnProcurar->isActive());

    QTest::mouseClick(w->btnLimpar, Qt::LeftButton);
    // Limpar replaces the header texts with this longer set and keeps exactly one row.
    const QStringList limpo = {"", "CATEGORIA", "PRODUTO DETALHES", "QUANTIDADE", "PREÇO UNIT.", "PREÇO TOTAL"};
    QCOMPARE(cabecalho(w->fgdPedido), limpo);
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    // After Limpar, Novo stays off until a client is found; focus returns to the phone box.
    QVERIFY(!w->btnNovo->isEnabled());
    QVERIFY(w->btnProcurar->isEnabled());
    QVERIFY(w->btnProcurar->isDefault());
    QVERIFY(w->mskTelefone->hasFocus());
    QCOMPARE(w->lblData->text(), QStringLiteral("12/05/2024"));
  }

  void procuraPreencheOCliente_data() {
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("digitado");
    // Eight digits are stored with a dash after the fourth ("34567890" becomes "3456-7890") and
    // nine after the fifth. A blank is dropped, and a number with an area code must match as
    // typed.
    QTest::newRow("eight digits") << "3456-7890"
                                  << "34567890";
    QTest::newRow("eight digits with a blank") << "3456-7890"
                                               << "3456 7890";
    QTest::newRow("nine digits") << "91234-5678"
                                 << "912345678";
    QTest::newRow("area code stays as typed") << "(11)91234-5678"
                                              << "(11)91234-5678";
  }
  void procuraPreencheOCliente() {
    QFETCH(QString, guardado);
    QFETCH(QString, digitado);
    cliente(guardado, QStringLiteral("ANA LIMA"));
    FrmPedido* w = procura(digitado);
    // The phone box is rewritten in the stored form, whatever was typed.
    QCOMPARE(w->mskTelefone->text(), guardado);
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA LIMA"));
    QCOMPARE(w->txtLogradouro->text(), QStringLiteral("DAS FLORES"));
    QCOMPARE(w->txtCidade->text(), QStringLiteral("SÃO PAULO"));
    QCOMPARE(w->txtCep->text(), QStringLiteral("01001-000"));
    QCOMPARE(w->txtObservacao->toPlainText(), QStringLiteral("PORTÃO AZUL"));
    QCOMPARE(w->txtComplemento->text(), QStringLiteral(" "));  // empty column: one blank
    // After a client is found, the history picture shows, Procurar goes off, and Novo becomes the
    // default and takes focus.
    QVERIFY(w->imgLocalizaPedido->isVisible());
    QVERIFY(!w->btnProcurar->isEnabled());
    QVERIFY(w->btnNovo->isEnabled());
    QVERIFY(w->btnNovo->isDefault());
    QVERIFY(w->btnNovo->hasFocus());
    // A found client with no fee order and no birthday produces no box at all.
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  void lembreteDeAniversario_data() {
    QTest::addColumn<bool>("alerta");
    QTest::addColumn<QVariant>("nascimento");
    QTest::addColumn<bool>("lembra");
    // The reminder needs the switch on and a birth day and month equal to the fixed clock; a
    // missing date gives no reminder.
    QTest::newRow("birthday today") << true << QVariant("1980-05-12") << true;
    QTest::newRow("reminder switched off") << false << QVariant("1980-05-12") << false;
    QTest::newRow("another day") << true << QVariant("1980-05-13") << false;
    QTest::newRow("no birth date") << true << QVariant() << false;
  }
  void lembreteDeAniversario() {
    QFETCH(bool, alerta);
    QFETCH(QVariant, nascimento);
    QFETCH(bool, lembra);
    cliente(QStringLiteral("3456-7890"), QStringLiteral("ANA"), nascimento);
    blnAlertaAniversario = alerta;
    procura(QStringLiteral("34567890"));
    const auto boxes = MessageBox::takeShown();
    // The reminder is a single exclamation box; it is shown during the lookup, before any fee
    // question.
    QCOMPARE(boxes.size(), lembra ? 1 : 0);
    if (lembra) {
      QCOMPARE(boxes[0].text, kAniversario);
      QCOMPARE(boxes[0].style, int(MessageBox::Exclamation));
      QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    }
  }

  void taxaDeEntrega_data() {
    QTest::addColumn<QString>("nomeItem");
    QTest::addColumn<int>("quantidade");
    QTest::addColumn<QVariant>("precoHoje");  // invalid: no such product
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QStringList>("linhaEsperada");  // empty: no fee row
    QTest::addColumn<bool>("aviso");
    const QString taxa = QStringLiteral("TAXA DE ENTREGA");
    // The fee comes from this client's latest order that has a fee item. Today's product price
    // replaces the old one when the product exists with a price, and the name match ignores letter
    // case. A changed price adds the warning box. Example: the old fee is 5,00 and today's price
    // is 7,00, giving a row at R$ 7,00 plus the warning.
    QTest::newRow("same price") << "TAXA CENTRO" << 1 << QVariant(5.0) << int(MessageBox::Yes)
                                << QStringList{taxa, "TAXA CENTRO", "1", "R$ 5,00", "R$ 5,00"} << false;
    QTest::newRow("price changed") << "TAXA CENTRO" << 1 << QVariant(7.0) << int(MessageBox::Yes)
                                   << QStringList{taxa, "TAXA CENTRO", "1", "R$ 7,00", "R$ 7,00"} << true;
    QTest::newRow("product gone") << "TAXA ANTIGA" << 1 << QVariant() << int(MessageBox::Yes)
                                  << QStringList{taxa, "TAXA ANTIGA", "1", "R$ 5,00", "R$ 5,00"} << false;
    // A product row exists but its price is null, so the old 5,00 stays and no warning is shown.
    QTest::newRow("product without price")
        << "TAXA CENTRO" << 1 << QVariant(QMetaType(QMetaType::Double)) << int(MessageBox::Yes)
        << QStringList{taxa, "TAXA CENTRO", "1", "R$ 5,00", "R$ 5,00"} << false;
    QTest::newRow("name in other letter case") << "taxa centro" << 1 << QVariant(6.5) << int(MessageBox::Yes)
                                               << QStringList{taxa, "taxa centro", "1", "R$ 6,50", "R$ 6,50"} << true;
    QTest::newRow("quantity two") << "TAXA CENTRO" << 2 << QVariant(5.0) << int(MessageBox::Yes)
                                  << QStringList{taxa, "TAXA CENTRO", "2", "R$ 5,00", "R$ 5,00"} << false;
    // Answering No leaves the grid blank even though the prices differ, and no warning follows.
    QTest::newRow("declined") << "TAXA CENTRO" << 1 << QVariant(7.0) << int(MessageBox::No) << QStringList() << false;
  }
  void taxaDeEntrega() {
    QFETCH(QString, nomeItem);
    QFETCH(int, quantidade);
    QFETCH(QVariant, precoHoje);
    QFETCH(int, resposta);
    QFETCH(QStringList, linhaEsperada);
    QFETCH(bool, aviso);
    const QString tel = QStringLiteral("3456-7890");
    cliente(tel, QStringLiteral("ANA"));
    // An invalid precoHoje leaves TAXA CENTRO out of the products, so only the old order's price
    // can be used.
    if (precoHoje.isValid()) produto(QStringLiteral("TAXA DE ENTREGA"), QStringLiteral("TAXA CENTRO"), precoHoje);
    produto(QStringLiteral("TAXA DE ENTREGA"), QStringLiteral("TAXA LONGE"), 12.0);
    // An older order with another fee, the latest fee order, then one without a fee.
    pedido(3, tel);
    // Order 3 has a different fee and is older than order 8, so it must not be chosen.
    item(3, QStringLiteral("TAXA LONGE"), 1, 12.0, QStringLiteral("TAXA DE ENTREGA"));
    pedido(8, tel);
    item(8, QStringLiteral("CALABRESA"), 1, 47.9, QStringLiteral("PIZZAS"));
    item(8, nomeItem, quantidade, 5.0, QStringLiteral("TAXA DE ENTREGA"));
    // Order 9 is the latest, but it has no fee item, so the search has to look past it.
    pedido(9, tel);
    item(9, QStringLiteral("REFRIGERANTE LATA"), 1, 6.0, QStringLiteral("BEBIDAS"));
    pedido(10, QStringLiteral("1111-2222"));  // another client's later fee
    item(10, QStringLiteral("TAXA CENTRO"), 1, 9.0, QStringLiteral("TAXA DE ENTREGA"));

    // The recorded MessageBox returns this as the answer to the next question it is asked.
    MessageBox::setNextAnswer(resposta);
    FrmPedido* w = procura(QStringLiteral("34567890"));
    const auto boxes = MessageBox::takeShown();
    // value(0) gives an empty entry when no box was shown, so the compare fails instead of reading
    // out of range.
    QCOMPARE(boxes.value(0).text, kPerguntaTaxa);
    QCOMPARE(boxes.value(0).style, int(MessageBox::YesNo | MessageBox::Question));
    QCOMPARE(boxes.value(0).title, QStringLiteral("Frumento"));
    QCOMPARE(boxes.size(), aviso ? 2 : 1);
    if (aviso) {
      QCOMPARE(boxes[1].text, kAvisoTaxa);
      QCOMPARE(boxes[1].style, int(MessageBox::Exclamation));
    }
    // The fee fills the single blank row rather than appending a row.
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    if (linhaEsperada.isEmpty()) {
      QCOMPARE(linha(w->fgdPedido, 1), QStringList({"", "", "", "", ""}));
      QCOMPARE(w->txtTotal->text(), QString());
      // With no fee the row counter stays at zero and the total stays empty.
      QCOMPARE(intLinhaGrid, qint16(0));
    } else {
      QCOMPARE(linha(w->fgdPedido, 1), linhaEsperada);
      // After the fee alone, txtTotal holds the row's unit text, R$ prefix included. A later
      // Adicionar rewrites it without the prefix.
      QCOMPARE(w->txtTotal->text(), linhaEsperada[3]);
      QCOMPARE(intLinhaGrid, qint16(2));
    }
    QVERIFY(w->btnNovo->isDefault());
  }

  // A client whose orders hold no fee item is never asked about a fee.
  void semTaxaAnteriorNaoPergunta() {
    const QString tel = QStringLiteral("3456-7890");
    cliente(tel, QStringLiteral("ANA"));
    pedido(1, tel);
    item(1, QStringLiteral("CALABRESA"), 1, 47.9, QStringLiteral("PIZZAS"));
    FrmPedido* w = procura(QStringLiteral("34567890"));
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA"));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  void numeroNaoCadastrado_data() {
    QTest::addColumn<int>("resposta");
    QTest::addColumn<bool>("cadastra");  // the registration window saves the client
    QTest::addColumn<QStringList>("caixas");
    // No ends the path at once. Yes opens registration modally, and a registration closed without
    // saving adds the second box.
    QTest::newRow("declined") << int(MessageBox::No) << false << QStringList{kNaoCadastrado};
    QTest::newRow("registration closed without saving")
        << int(MessageBox::Yes) << false << QStringList{kNaoCadastrado, kNaoFoiCadastrado};
    QTest::newRow("registered") << int(MessageBox::Yes) << true << QStringList{kNaoCadastrado};
  }
  void numeroNaoCadastrado() {
    QFETCH(int, resposta);
    QFETCH(bool, cadastra);
    QFETCH(QStringList, caixas);
    // A fee order of this number: no fee is offered after a registration.
    pedido(1, QStringLiteral("3456-7890"));
    // Even though this number has a fee order, no fee question may follow a registration.
    item(1, QStringLiteral("TAXA CENTRO"), 1, 5.0, QStringLiteral("TAXA DE ENTREGA"));
    QString telefoneLido;
    // The phone is read when registration opens, which shows the formatted number is already in
    // the box. When saving, the client row and name are written as registration would.
    auto cadastro = substituta(WindowName::frmCad_Cli_Ped, [&](JanelaSubstituta* d) {
      telefoneLido = frmPedido()->mskTelefone->text();
      if (cadastra) {
        cliente(telefoneLido, QStringLiteral("NOVO CLIENTE"));
        frmPedido()->txtNome->setText(QStringLiteral("NOVO CLIENTE"));
      }
      d->close();
    });
    MessageBox::setNextAnswer(resposta);
    FrmPedido* w = procura(QStringLiteral("34567890"));
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), caixas);
    QCOMPARE(boxes[0].style, int(MessageBox::YesNo | MessageBox::Question));
    QCOMPARE(boxes[0].title, QStringLiteral("Pedido"));
    // The window keeps the registration answer in this global.
    QCOMPARE(intResposta, qint16(resposta));
    if (resposta == MessageBox::Yes) {
      QCOMPARE(telefoneLido, QStringLiteral("3456-7890"));
      // Registration is opened modally only after a Yes.
      QVERIFY(cadastro->modal);
    }
    if (boxes.size() > 1) {
      QCOMPARE(boxes[1].style, int(MessageBox::OkOnly));
      QCOMPARE(boxes[1].title, QStringLiteral("Pedido"));
    }
    if (cadastra) {
      QCOMPARE(w->mskTelefone->text(), QStringLiteral("3456-7890"));
      QCOMPARE(w->txtNome->text(), QStringLiteral("NOVO CLIENTE"));
      QVERIFY(!w->btnProcurar->isEnabled());
      QVERIFY(w->btnNovo->isDefault());
      // Row 0's detail cell stays empty, proving no fee row was added after registering.
      QCOMPARE(w->fgdPedido->item(0, 2)->text(), QString());
    } else {
      // A client left unregistered clears phone and name, enables Procurar again, returns focus to
      // the phone box and writes the cleared header set.
      QCOMPARE(w->mskTelefone->text(), QString());
      QCOMPARE(w->txtNome->text(), QString());
      QVERIFY(w->btnProcurar->isEnabled());
      QVERIFY(w->btnProcurar->isDefault());
      QCOMPARE(w->focusWidget(), w->mskTelefone);
      QCOMPARE(cabecalho(w->fgdPedido).value(2), QStringLiteral("PRODUTO DETALHES"));
    }
    // Deleting the dialog makes its registered factory return nullptr from now on.
    delete cadastro;
  }

  void telefoneVazioAbreALocalizacao_data() {
    QTest::addColumn<QString>("escolhido");  // empty: closed without a choice
    QTest::newRow("client chosen") << "3456-7890";
    QTest::newRow("closed without a choice") << "";
  }
  // Procurar with an empty phone opens client search modally, tagged with the origin property. A
  // phone written there by the search is then looked up as if typed.
  void telefoneVazioAbreALocalizacao() {
    QFETCH(QString, escolhido);
    cliente(QStringLiteral("3456-7890"), QStringLiteral("ANA"));
    QString origem;
    auto localizar = substituta(WindowName::frmLocalizar_Cliente, [&](JanelaSubstituta* d) {
      origem = d->property("Origem").toString();
      if (!escolhido.isEmpty()) frmPedido()->mskTelefone->setText(escolhido);
      d->close();
    });
    FrmPedido* w = abre();
    QTest::mouseClick(w->btnProcurar, Qt::LeftButton);
    QCOMPARE(origem, QStringLiteral("frmPedido"));
    QVERIFY(localizar->modal);
    QCOMPARE(w->txtNome->text(), escolhido.isEmpty() ? QString() : QStringLiteral("ANA"));
    // Procurar stays enabled only when no client came back.
    QCOMPARE(w->btnProcurar->isEnabled(), escolhido.isEmpty());
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    delete localizar;
  }

  void historicoDoCliente() {
    cliente(QStringLiteral("3456-7890"), QStringLiteral("ANA"));
    QVariantMap lido;
    // The action does not close the dialog; the history window is non-modal and stays open.
    auto historico = substituta(WindowName::frmLocalizar_Pedido, [&](JanelaSubstituta* d) {
      lido = {{"Origem", d->property("Origem")}, {"Telefone", d->property("Telefone")}};
    });
    FrmPedido* w = procura(QStringLiteral("34567890"));
    // A double click on the picture opens the order history for the phone on screen.
    QTest::mouseDClick(w->imgLocalizaPedido, Qt::LeftButton);
    // The action runs on a zero-delay timer, so the values are polled until it has run.
    QTRY_VERIFY(!lido.isEmpty());
    QCOMPARE(lido.value("Origem").toString(), QStringLiteral("frmPedido"));
    QCOMPARE(lido.value("Telefone").toString(), QStringLiteral("3456-7890"));
    QVERIFY(!historico->modal);
    QVERIFY(historico->isVisible());
    delete historico;
  }

  // The main window writes a caller's number and starts the timer; the
  // order window is reached by name only.
  void numeroEntreguePelaJanelaPrincipal() {
    cliente(QStringLiteral("3456-7890"), QStringLiteral("ANA"));
    // The order window does not exist until instance() builds it.
    QCOMPARE(FormRegistry::find(WindowName::frmPedido), nullptr);
    QWidget* w = FormRegistry::instance(WindowName::frmPedido);
    QVERIFY(w);
    auto* telefone = w->findChild<QLineEdit*>(QStringLiteral("mskTelefone"));
    auto* timer = w->findChild<QTimer*>(QStringLiteral("tmrBtnProcurar"));
    QVERIFY(telefone && timer);
    // The lookup is started from outside by a 100 ms single-shot timer.
    QCOMPARE(timer->interval(), 100);
    QVERIFY(timer->isSingleShot());
    telefone->setText(QStringLiteral("3456-7890"));
    timer->start();
    w->show();
    auto* nome = w->findChild<QLineEdit*>(QStringLiteral("txtNome"));
    QCOMPARE(nome->text(), QString());  // the lookup waits for the tick
    // The timer's timeout runs the same lookup as Procurar, which then disables that button.
    QTRY_COMPARE(nome->text(), QStringLiteral("ANA"));
    QVERIFY(!timer->isActive());
    QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("btnProcurar"))->isEnabled());
  }

  void itensTotalEExclusao() {
    FrmPedido* w = abre();
    strCategoriaItem = QStringLiteral("PIZZAS");
    // The line total is computed on each text change; "12,5" with quantity 1 gives R$ 12,50.
    produtoEscolhido(w, QStringLiteral("MUSSARELA"), QStringLiteral("12,5"));
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 12,50"));
    w->txtQuantidade->setFocus();
    QTest::keyClick(w->txtQuantidade, '2');  // replaces the "1" the picker wrote
    QCOMPARE(w->txtQuantidade->text(), QStringLiteral("2"));
    // Quantity 2 times 12,50 gives R$ 25,00.
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 25,00"));
    QVERIFY(w->btnAdicionar->isEnabled());
    QVERIFY(w->btnAdicionar->isDefault());
    QTest::keyClick(w->txtQuantidade, Qt::Key_Return);  // Enter adds
    // The unit price is stored in money form, R$ 12,50, even though "12,5" was typed.
    QCOMPARE(linha(w->fgdPedido, 1), QStringList({"PIZZAS", "MUSSARELA", "2", "R$ 12,50", "R$ 25,00"}));
    // The order total is written without the R$ prefix.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("25,00"));
    QCOMPARE(intLinhaGrid, qint16(1));
    // A successful add empties and disables the four boxes and returns to the Novo state.
    for (QLineEdit* e : {w->txtProduto, w->txtPreco, w->txtQuantidade, w->txtPreco_Total}) {
      QCOMPARE(e->text(), QString());
      QVERIFY(!e->isEnabled());
    }
    QVERIFY(!w->btnAdicionar->isEnabled());
    QVERIFY(w->btnNovo->isEnabled());
    QVERIFY(w->btnNovo->hasFocus());
    QVERIFY(w->btnDesconto->isEnabled());

    adiciona(w, QStringLiteral("BEBIDAS"), QStringLiteral("SUCO"), QStringLiteral("R$ 5,00"), QString());
    QCOMPARE(w->fgdPedido->rowCount(), 2);
    QCOMPARE(linha(w->fgdPedido, 2), QStringList({"BEBIDAS", "SUCO", "1", "R$ 5,00", "R$ 5,00"}));
    // Total 30,00 is 25,00 plus 5,00.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("30,00"));

    // Removing row 1 shifts SUCO up and drops the total to its 5,00.
    duploClique(w->fgdPedido, 1);
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    QCOMPARE(linha(w->fgdPedido, 1).value(1), QStringLiteral("SUCO"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("5,00"));
    QCOMPARE(intLinhaGrid, qint16(1));

    QTest::mouseClick(w->btnLimpar, Qt::LeftButton);  // the cleared header set...
    adiciona(w, QStringLiteral("BEBIDAS"), QStringLiteral("SUCO"), QStringLiteral("R$ 5,00"), QString());
    duploClique(w->fgdPedido, 1);  // ...and the design set after the last row goes
    QCOMPARE(linha(w->fgdPedido, 1), QStringList({"", "", "", "", ""}));
    QCOMPARE(w->txtTotal->text(), QString());
    QCOMPARE(intLinhaGrid, qint16(0));
    // Removing the last row brings back the designer header set, even after Limpar wrote the other
    // set.
    QCOMPARE(cabecalho(w->fgdPedido),
             QStringList({"", "CATEGORIA", "DETALHE DO ITEM", "QTD", "PRC UNIT.", "PRC TOTAL"}));
  }

  void itemAposATaxaEDesconto() {
    const QString tel = QStringLiteral("3456-7890");
    cliente(tel, QStringLiteral("ANA"));
    produto(QStringLiteral("TAXA DE ENTREGA"), QStringLiteral("TAXA CENTRO"), 5.0);
    pedido(1, tel);
    item(1, QStringLiteral("TAXA CENTRO"), 1, 5.0, QStringLiteral("TAXA DE ENTREGA"));
    MessageBox::setNextAnswer(MessageBox::Yes);
    FrmPedido* w = procura(QStringLiteral("34567890"));
    // This total comes from the fee alone, so it still has the R$ prefix.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("R$ 5,00"));
    adiciona(w, QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), QStringLiteral("R$ 20,00"), QString());
    QCOMPARE(w->fgdPedido->rowCount(), 2);
    QCOMPARE(linha(w->fgdPedido, 2).value(1), QStringLiteral("CALABRESA"));
    // The fee's 5,00 plus the pizza's 20,00 gives 25,00, now written without the prefix.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("25,00"));

    // The discount dialog writes the boxes; the category stays the last picked.
    w->txtProduto->setText(QStringLiteral("CLIENTE ANTIGO"));
    w->txtPreco->setText(QStringLiteral("R$ -4,55"));
    w->txtQuantidade->setText(QStringLiteral("1"));
    // The line total is copied from the unit price because the quantity is 1.
    w->txtPreco_Total->setText(w->txtPreco->text());
    w->btnAdicionar->setEnabled(true);
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    // A negative price is accepted, and the category is PIZZAS, left over from the last adiciona.
    QCOMPARE(linha(w->fgdPedido, 3), QStringList({"PIZZAS", "CLIENTE ANTIGO", "1", "R$ -4,55", "R$ -4,55"}));
    // 25,00 minus 4,55 gives 20,45.
    QCOMPARE(w->txtTotal->text(), QStringLiteral("20,45"));

    // pedidoDados copies the header fields and one entry per grid row, in order, with the fee row
    // first.
    const PedidoDados d = w->pedidoDados();
    QCOMPARE(d.telefone, tel);
    QCOMPARE(d.nome, QStringLiteral("ANA"));
    // No user row is inserted in this case, so the logged name takes the fallback seen in
    // usuarioLogado.
    QCOMPARE(d.usuario, QStringLiteral("ADMINISTRADOR"));
    QCOMPARE(d.data, QStringLiteral("12/05/2024"));
    QCOMPARE(d.total, QStringLiteral("20,45"));
    QCOMPARE(d.itens.size(), 3);
    QCOMPARE(d.itens[0].categoria, QStringLiteral("TAXA DE ENTREGA"));
    QCOMPARE(d.itens[2].preco, QStringLiteral("R$ -4,55"));
  }

  void filtrosDeTeclasEPreco() {
    FrmPedido* w = abre();
    produtoEscolhido(w, QStringLiteral("PUDIM"), QString());
    w->txtPreco->setFocus();
    // Only digits and the comma get through; "1a-2,5x" leaves "12,5".
    QTest::keyClicks(w->txtPreco, QStringLiteral("1a-2,5x"));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("12,5"));
    w->txtQuantidade->setFocus();  // the price is rewritten when it loses the focus
    // Leaving the price box rewrites it in money form.
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ 12,50"));
    w->txtQuantidade->selectAll();
    // The quantity takes digits only, so "3,b" leaves "3", and 3 times 12,50 gives R$ 37,50.
    QTest::keyClicks(w->txtQuantidade, QStringLiteral("3,b"));
    QCOMPARE(w->txtQuantidade->text(), QStringLiteral("3"));
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 37,50"));
    QTest::keyClick(w->txtQuantidade, Qt::Key_Backspace);
    // An empty quantity gives a zero line total and disables Adicionar.
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 0,00"));
    QVERIFY(!w->btnAdicionar->isEnabled());

    // An empty price leaves as "R$ ", which is no price: the line total fails
    // with the error box each time it is computed and keeps its text.
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    w->txtPreco->setFocus();
    w->txtPreco->clear();
    w->txtQuantidade->setFocus();
    // An empty price is rewritten as the prefix alone.
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ "));
    QTest::keyClick(w->txtQuantidade, '2');
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 2);  // focus, then the digit
    for (const auto& b : boxes) QCOMPARE(b.style, int(MessageBox::Critical));
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 0,00"));
  }

  // A price with more than two decimals is rounded to the cent, as the
  // money format writes it.
  void precoComMaisDeDuasCasas() {
    FrmPedido* w = abre();
    strCategoriaItem = QStringLiteral("PIZZAS");
    produtoEscolhido(w, QStringLiteral("ATUM"), QString());
    w->txtPreco->setFocus();
    // "12,555" becomes R$ 12,56 on Tab; 2 times 12,56 gives R$ 25,12.
    QTest::keyClicks(w->txtPreco, QStringLiteral("12,555"));
    QTest::keyClick(w->txtPreco, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->txtQuantidade);
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ 12,56"));
    w->txtQuantidade->selectAll();
    QTest::keyClicks(w->txtQuantidade, QStringLiteral("2"));
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 25,12"));
    w->txtPreco->setText(QStringLiteral("7,005"));  // as another window may write it
    // Adicionar formats the price again, so 7,005 is stored as R$ 7,01. The line total, 14,02, is
    // two times the rounded price.
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    QCOMPARE(linha(w->fgdPedido, 1), QStringList({"PIZZAS", "ATUM", "2", "R$ 7,01", "R$ 14,02"}));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("14,02"));
  }

  // With no item the finalisation shows the first flavour picker, and only
  // that: not the "&Novo" button's checks and states.
  void finalizarSemItensMostraOPrimeiroSabor_data() {
    // Both rows expect the "no products" box before the picker, and the picker opened exactly
    // once.
    QTest::addColumn<bool>("escolhe");
    QTest::newRow("closed without a choice") << false;
    QTest::newRow("product chosen") << true;
  }
  void finalizarSemItensMostraOPrimeiroSabor() {
    QFETCH(bool, escolhe);
    int vezes = 0;
    auto sabor = substituta(WindowName::frmSelecionar_Sabor, [&](JanelaSubstituta* d) {
      ++vezes;
      if (escolhe) {
        FrmPedido* p = frmPedido();
        p->txtProduto->setText(QStringLiteral("ATUM"));
        p->txtPreco->setText(QStringLiteral("R$ 50,00"));
        p->txtQuantidade->setText(QStringLiteral("1"));
        // These are the widgets the picker enables, so the window sees a product chosen.
        for (QWidget* b : {static_cast<QWidget*>(p->btnTrocar), static_cast<QWidget*>(p->txtProduto),
                           static_cast<QWidget*>(p->txtPreco), static_cast<QWidget*>(p->txtQuantidade),
                           static_cast<QWidget*>(p->txtPreco_Total), static_cast<QWidget*>(p->btnAdicionar)})
          b->setEnabled(true);
        p->btnNovo->setEnabled(false);
        p->btnAdicionar->setDefault(true);
      }
      d->close();
    });
    FrmPedido* w = abre();  // no product in the table
    QTest::mouseClick(w->btnFinalizar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("Não existem produtos adicionados ao pedido")});
    QCOMPARE(vezes, 1);
    QVERIFY(sabor->modal);
    // After Finalizar, Desconto is on, and Novo is on only when nothing was chosen.
    QVERIFY(w->btnDesconto->isEnabled());
    QCOMPARE(w->btnNovo->isEnabled(), !escolhe);
    QCOMPARE(w->txtProduto->text(), escolhe ? QStringLiteral("ATUM") : QString());
    // The null factory goes back before the dialog is deleted, so later requests for this name
    // open nothing.
    FormRegistry::registerFactory(WindowName::frmSelecionar_Sabor, []() -> QWidget* { return nullptr; });
    delete sabor;
  }

  void adicaoRecusada_data() {
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<QString>("precoTotal");
    QTest::addColumn<QString>("foco");
    // Each row spoils one box. An empty quantity or line total sends focus to the quantity; a
    // price that is only the prefix or has two commas sends it to the price.
    QTest::newRow("empty quantity") << "R$ 5,00"
                                    << ""
                                    << "R$ 0,00"
                                    << "txtQuantidade";
    QTest::newRow("empty line total") << "R$ 5,00"
                                      << "1"
                                      << ""
                                      << "txtQuantidade";
    QTest::newRow("price is only the sign") << "R$ "
                                            << "1"
                                            << "R$ 5,00"
                                            << "txtPreco";
    QTest::newRow("price with two commas") << "5,0,0"
                                           << "1"
                                           << "R$ 5,00"
                                           << "txtPreco";
  }
  void adicaoRecusada() {
    QFETCH(QString, preco);
    QFETCH(QString, quantidade);
    QFETCH(QString, precoTotal);
    QFETCH(QString, foco);
    FrmPedido* w = abre();
    // A valid first row sets the total to 10,00 and the counter to 1; a refused add must leave
    // both as they are.
    adiciona(w, QStringLiteral("PIZZAS"), QStringLiteral("ATUM"), QStringLiteral("R$ 10,00"), QString());
    MessageBox::takeShown();
    // Boxes written by another window without the Add rule.
    w->txtProduto->setText(QStringLiteral("PUDIM"));
    w->txtPreco->setText(preco);
    w->txtQuantidade->setText(quantidade);
    w->txtPreco_Total->setText(precoTotal);
    // Writing the boxes may recompute the line total and show error boxes; they are discarded so
    // only the refusal is counted.
    MessageBox::takeShown();
    for (QWidget* b : {static_cast<QWidget*>(w->txtPreco), static_cast<QWidget*>(w->txtQuantidade),
                       static_cast<QWidget*>(w->btnAdicionar)})
      b->setEnabled(true);
    w->btnAdicionar->click();
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{kInformeQuantidade});
    QCOMPARE(boxes[0].style, int(MessageBox::Information));
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    // Focus goes to the box that caused the refusal, and the boxes keep their texts.
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    QCOMPARE(w->txtTotal->text(), QStringLiteral("10,00"));
    QCOMPARE(intLinhaGrid, qint16(1));
    QCOMPARE(w->txtProduto->text(), QStringLiteral("PUDIM"));
    QCOMPARE(w->txtPreco->text(), preco);
  }

  void mensagemDoPedido() {
    FrmPedido* w = abre();
    strMensagemPedido = QStringLiteral("ANTERIOR");
    // The message window opens non-modally with an empty box, even though a message is already
    // stored, and Finalizar becomes the default.
    QTest::mouseClick(w->btnMensagem, Qt::LeftButton);
    auto* m = qobject_cast<FrmMensagem*>(FormRegistry::find(WindowName::frmMensagem));
    QVERIFY(m);
    QVERIFY(m->isVisible());
    QVERIFY(!m->isModal());
    QVERIFY(w->btnFinalizar->isDefault());
    QCOMPARE(m->txtMensagem->toPlainText(), QString());
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    m->txtMensagem->setFocus();
    // The message box upper-cases what is typed, accents included.
    typeText(m->txtMensagem, QString::fromUtf8("sem cebola, açúcar"));
    QCOMPARE(m->txtMensagem->toPlainText(), QString::fromUtf8("SEM CEBOLA, AÇÚCAR"));
    // Ctrl+Return inserts a line break, while a plain Return adds the message.
    QTest::keyClick(m->txtMensagem, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(m->txtMensagem, QStringLiteral("tocar"));

    // Closing the order window is refused while the message is open.
    w->Command1->click();
    auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("A janela de mensagem ainda esta aberta.")});
    QCOMPARE(boxes[0].style, int(MessageBox::Information));
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    // The refused close keeps the order window registered and the message window open.
    QCOMPARE(FormRegistry::find(WindowName::frmPedido), w);
    QVERIFY(m->isVisible());

    QTest::keyClick(m->txtMensagem, Qt::Key_Return);  // Enter presses "&Adicionar"
    // The stored message uses CR LF between lines, though the box shows a single line feed.
    QCOMPARE(strMensagemPedido, QString::fromUtf8("SEM CEBOLA, AÇÚCAR\r\nTOCAR"));
    // Adding unloads the message window.
    QCOMPARE(FormRegistry::find(WindowName::frmMensagem), nullptr);

    // With no message window open, the close goes through and resets the row counter.
    w->Command1->click();
    QCOMPARE(FormRegistry::find(WindowName::frmPedido), nullptr);
    QCOMPARE(intLinhaGrid, qint16(0));
  }

  void mensagemMantidaOuSubstituida_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("saida");  // "adicionar", "esc" or "fechar"
    QTest::addColumn<QString>("esperado");
    QTest::newRow("added") << "tocar a campainha"
                           << "adicionar"
                           << "TOCAR A CAMPAINHA";
    QTest::newRow("empty box clears") << ""
                                      << "adicionar"
                                      << "";
    // Esc and the close picture both leave the stored message unchanged; Adicionar with an empty
    // box clears it.
    QTest::newRow("Esc keeps") << "outra"
                               << "esc"
                               << "ANTERIOR";
    QTest::newRow("close picture keeps") << "outra"
                                         << "fechar"
                                         << "ANTERIOR";
  }
  void mensagemMantidaOuSubstituida() {
    QFETCH(QString, digitado);
    QFETCH(QString, saida);
    QFETCH(QString, esperado);
    strMensagemPedido = QStringLiteral("ANTERIOR");
    FrmMensagem* m = frmMensagem();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    QTest::keyClicks(m->txtMensagem, digitado);
    if (saida == QLatin1String("adicionar")) QTest::mouseClick(m->btnAdicionar, Qt::LeftButton);
    if (saida == QLatin1String("esc")) QTest::keyClick(m->txtMensagem, Qt::Key_Escape);
    if (saida == QLatin1String("fechar")) {
      // The close picture appears only while the mouse is over its hover area.
      QTest::mouseMove(m->imgClose_Over, QPoint(5, 5));
      QTRY_VERIFY(m->imgClose->isVisible());
      QTest::mouseClick(m->imgClose, Qt::LeftButton);
    }
    QCOMPARE(strMensagemPedido, esperado);
    QCOMPARE(FormRegistry::find(WindowName::frmMensagem), nullptr);
  }

  void mensagemDeNoMaximo144() {
    FrmMensagem* m = frmMensagem();
    m->show();
    // Input stops at 144 characters, all upper-cased.
    QTest::keyClicks(m->txtMensagem, QString(150, u'a'));
    QCOMPARE(m->txtMensagem->toPlainText(), QString(144, u'A'));
    m->txtMensagem->clear();
    // A line break counts as two characters.
    QTest::keyClicks(m->txtMensagem, QString(141, u'b'));
    QTest::keyClick(m->txtMensagem, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(m->txtMensagem, QStringLiteral("cd"));
    // The 141 letters plus a line break counted as two leave room for one more character, so "d"
    // is refused.
    QCOMPARE(m->txtMensagem->toPlainText(), QString(141, u'B') + u'\n' + u'C');
    QCOMPARE(FrmMensagem::comprimento(m->txtMensagem->toPlainText()), 144);
    QTest::keyClick(m->txtMensagem, Qt::Key_Backspace);
    QTest::keyClick(m->txtMensagem, Qt::Key_Backspace);
    QTest::keyClick(m->txtMensagem, Qt::Key_Backspace);
    // Three backspaces remove C, the break and one B, leaving 140. Of "wxyzk" only four letters
    // fit.
    QTest::keyClicks(m->txtMensagem, QStringLiteral("wxyzk"));
    QCOMPARE(m->txtMensagem->toPlainText(), QString(140, u'B') + QStringLiteral("WXYZ"));
    // unload() is called directly because this case never opened the order window.
    m->unload();
  }

  void limparFechaAMensagem() {
    FrmPedido* w = abre();
    QTest::mouseClick(w->btnMensagem, Qt::LeftButton);
    strMensagemPedido = QStringLiteral("SEM CEBOLA");
    QVERIFY(FormRegistry::find(WindowName::frmMensagem));
    // Command2 closes an open message window and clears the stored message.
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCOMPARE(FormRegistry::find(WindowName::frmMensagem), nullptr);
    QCOMPARE(strMensagemPedido, QString());
    // Command1 closes the order window once no message window is open.
    w->Command1->click();
    QCOMPARE(FormRegistry::find(WindowName::frmPedido), nullptr);
  }

  void janelasDeOutrasPartesSoPorNome() {
    // Without the pickers, payment and discount windows the buttons open
    // nothing; with no product at all the operator is told so.
    FrmPedido* w = abre();
    // With an empty product table, Novo only shows this box and opens no picker.
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Não existem produtos a serem selecionados")});
    produto(QStringLiteral("PIZZAS"), QStringLiteral("ATUM"), 50.0);
    // This picker enables only the four boxes; the order window itself enables Trocar and
    // Adicionar once it closes.
    auto sabor = substituta(WindowName::frmSelecionar_Sabor, [](JanelaSubstituta* d) {
      FrmPedido* p = frmPedido();
      p->txtProduto->setText(QStringLiteral("ATUM"));
      p->txtPreco->setText(QStringLiteral("R$ 50,00"));
      p->txtQuantidade->setText(QStringLiteral("1"));
      for (QWidget* b : {static_cast<QWidget*>(p->txtProduto), static_cast<QWidget*>(p->txtPreco),
                         static_cast<QWidget*>(p->txtQuantidade), static_cast<QWidget*>(p->txtPreco_Total)})
        b->setEnabled(true);
      d->close();
    });
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);
    QVERIFY(sabor->modal);
    QVERIFY(!w->btnNovo->isEnabled());
    QVERIFY(w->btnTrocar->isEnabled());
    QVERIFY(w->btnAdicionar->isEnabled());
    QVERIFY(w->btnAdicionar->isDefault());
    // After a pick, Desconto goes off, focus moves to the quantity, and the line total is computed
    // from the written price.
    QVERIFY(!w->btnDesconto->isEnabled());
    QCOMPARE(w->focusWidget(), w->txtQuantidade);
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 50,00"));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    // The null factory goes back before deletion, as in the Finalizar case.
    FormRegistry::registerFactory(WindowName::frmSelecionar_Sabor, []() -> QWidget* { return nullptr; });
    delete sabor;
  }
};

// The moc include follows because TstPedido declares Q_OBJECT inside this source file.
FRUMENTO_TEST_MAIN(TstPedido)
#include "tst_pedido.moc"
