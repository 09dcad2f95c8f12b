/*
 * Tests the product register against a scratch database. Each test starts the program, opens the
 * database, seeds categories and products through the row builders, then drives the form with
 * simulated clicks and keys. Message boxes are captured by MessageBox and read back with
 * takeShown. Pick-dialog choices and confirmation answers are queued with naSelecao and
 * setNextAnswer before the click that opens the dialog. Stored results are checked through queries
 * on the auxiliary connection. estado reduces the buttons and fields to one string, so an idle or
 * editing form is compared in a single check.
 */
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/Dados.h"
#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmProduto.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"

namespace {

const QString kAviso = QStringLiteral("Aviso");
// Idle form: every button enabled except Salvar, and the data boxes closed.
const QString kOcioso = QStringLiteral("EEEEDE closed");
// Editing form: only Salvar and Sair enabled, and the data boxes open for typing.
const QString kEditando = QStringLiteral("DDDDEE open");

// Opens the product register through the shared register helper. It may return null, so every
// caller checks the result with QVERIFY before using it.
FrmProduto* abre() { return abreRegistro<FrmProduto>(WindowName::frmProduto); }

// Procurar, Incluir, Editar, Deletar, Salvar, Sair as E/D, then whether
// the fields are open.
QString estado(FrmProduto* f) {
  QString s = botoes({f->btnProcurar1, f->btnIncluir, f->btnEditar, f->btnDeletar, f->btnSalvar, f->btnSair});
  // The fields count as open only if all five sampled boxes are enabled. A form with some boxes
  // enabled and others not still reads as closed.
  const bool aberto = f->fraCodigo->isEnabled() && f->cboCategoria->isEnabled() && f->txtProduto->isEnabled() &&
                      f->txtPreco->isEnabled() && f->mskRep_Telefone->isEnabled();
  return s + (aberto ? QStringLiteral(" open") : QStringLiteral(" closed"));
}

// Lists the combo's items in display order, so a test can compare both the entries and their sort
// order in one comparison.
QStringList entradas(const QComboBox* c) {
  QStringList l;
  for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
  return l;
}

// Chooses the product with that key in the pick dialog, or cancels it by
// its close picture when the key is 0.
void naSelecao(QObject* dono, int chave) { escolheNaSelecao(dono, WindowName::frmSelecionar_Produto, chave); }

// The column name is spliced into the SQL text, not bound. That lets a caller pass an expression
// such as typeof(pro_Preco), while the key is bound as a parameter.
QVariant coluna(const QString& c, int chave) {
  return ValorUnico(QStringLiteral("SELECT %1 FROM TB_Produto WHERE pro_ID = ?").arg(c), {chave}, kCnAuxiliar);
}
// Counts every product row, so tests can prove that a rejected save wrote nothing.
int produtos() { return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Produto"), {}, kCnAuxiliar).toInt(); }

// The categories get keys 1 to 3 in an order other than alphabetical. A combo showing BEBIDAS,
// ESFIHAS, PIZZAS therefore shows it sorts by name, not by key.
void cardapio() {
  linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
  linhaCategoria(QStringLiteral("BEBIDAS")).com("cat_ID", 2).insere();
  linhaCategoria(QStringLiteral("ESFIHAS")).com("cat_ID", 3).insere();
}

}  // namespace

class TstProduto : public QObject {
  Q_OBJECT
 private slots:
  // Each test starts with no recorded message boxes, so takeShown sees only the boxes of that
  // test.
  void init() { MessageBox::clear(); }
  void cleanup() {
    // Drops any modal steps this test queued but never used, so they cannot answer a dialog in the
    // next test.
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    // Flushes deferred deletes so the closed forms are actually destroyed before the next test
    // looks them up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Incluir with no categories shows an information box, yet still opens the fields with an empty
  // combo; saving must then stay impossible.
  void withoutCategories() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmProduto* f = abre();
    QVERIFY(f);
    // Checks the starting state before any click, so the later change is known to come from
    // Incluir.
    QCOMPARE(estado(f), kOcioso);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("Favor cadastrar a categoria antes de cadastrar o produto")});
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    // The style is compared as an int because the recorded box stores its style as a plain number.
    QCOMPARE(boxes[0].style, int(MessageBox::Information));
    // The fields open empty, but nothing can be saved.
    QCOMPARE(estado(f), QStringLiteral("EEEEDE open"));
    QCOMPARE(f->cboCategoria->count(), 0);
    typeText(f->txtProduto, QStringLiteral("calabresa"));
    // Enter in the product box would normally save; with no category it must leave Salvar disabled
    // and the table empty.
    QTest::keyClick(f->txtProduto, Qt::Key_Return);
    QVERIFY(!f->btnSalvar->isEnabled());
    QCOMPARE(produtos(), 0);
  }

  // The new key is the highest stored key plus one, not the row count plus one. After keys 1, 2
  // and 9 the count would give 4, but the expected code is 10.
  void adding_data() {
    QTest::addColumn<QList<int>>("chaves");
    QTest::addColumn<int>("nova");
    QTest::newRow("first product") << QList<int>{} << 1;
    QTest::newRow("after 1, 2 and 9") << QList<int>{1, 2, 9} << 10;
  }
  void adding() {
    QFETCH(QList<int>, chaves);
    QFETCH(int, nova);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    // Each seeded product gets a given key, so gaps such as 3 to 8 really exist in the table.
    for (int c : chaves)
      linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("P%1").arg(c), 10).com("pro_ID", c).insere();
    FrmProduto* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    QCOMPARE(estado(f), kEditando);
    // After Incluir, Salvar is the default button, so Enter in a single-line box presses it.
    QVERIFY(f->btnSalvar->isDefault());
    // Every category in name order, the first one selected and focused.
    QCOMPARE(entradas(f->cboCategoria), (QStringList{"BEBIDAS", "ESFIHAS", "PIZZAS"}));
    QCOMPARE(f->cboCategoria->currentText(), QStringLiteral("BEBIDAS"));
    QCOMPARE(f->focusWidget(), f->cboCategoria);
    // Down arrow in the combo moves one entry, from BEBIDAS to ESFIHAS, showing the selection can
    // change by keyboard.
    QTest::keyClick(f->cboCategoria, Qt::Key_Down);
    QCOMPARE(f->cboCategoria->currentText(), QStringLiteral("ESFIHAS"));
    typeText(f->txtProduto, QStringLiteral("de queijo"));
    // Letters and other signs do not reach the price box.
    typeText(f->txtPreco, QStringLiteral("1a2,b5x0"));
    QCOMPARE(f->txtPreco->text(), QStringLiteral("12,50"));
    typeText(f->txtDescricao, QStringLiteral("queijo e orégano"));
    typeText(f->txtFornecedor, QStringLiteral("laticínios sul"));
    typeText(f->txtRepresentante, QStringLiteral("joão"));
    // The phone box takes letters and keeps their case. The stored value below stays "(11)
    // 3333-abc", while the other text fields are stored in capitals.
    typeText(f->mskRep_Telefone, QStringLiteral("(11) 3333-abc"));
    // Enter in the last box saves, because Salvar is the default button.
    QTest::keyClick(f->mskRep_Telefone, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Produto cadastrado com sucesso")});
    // After a save, the code box shows the key just assigned.
    QCOMPARE(f->txtCodigo->text(), QString::number(nova));
    QCOMPARE(estado(f), kOcioso);
    QCOMPARE(produtos(), chaves.size() + 1);
    QCOMPARE(coluna("pro_Categoria", nova), QVariant("ESFIHAS"));
    QCOMPARE(coluna("pro_Produto", nova), QVariant("DE QUEIJO"));
    // The price is a number, twelve and a half.
    QCOMPARE(coluna("typeof(pro_Preco)", nova), QVariant("real"));
    // "12,50" is read with a comma as the decimal mark and stored as 12.5.
    QCOMPARE(coluna("pro_Preco", nova).toDouble(), 12.5);
    QCOMPARE(coluna("pro_Descricao", nova), QVariant("QUEIJO E ORÉGANO"));
    QCOMPARE(coluna("pro_Fornecedor", nova), QVariant("LATICÍNIOS SUL"));
    QCOMPARE(coluna("pro_Representante", nova), QVariant("JOÃO"));
    QCOMPARE(coluna("pro_Rep_Telefone", nova), QVariant("(11) 3333-abc"));
    // A fresh insert leaves the sync flag null; only an edit sets it to "S", as the editing test
    // checks.
    QVERIFY(coluna("fl_sincroniza", nova).isNull());

    // Chosen again for editing, it shows its price back and its category.
    naSelecao(this, nova);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    // The stored 12.5 is shown again with a comma and two decimals.
    QCOMPARE(f->txtPreco->text(), QStringLiteral("12,50"));
    QCOMPARE(f->txtProduto->text(), QStringLiteral("DE QUEIJO"));
    QCOMPARE(entradas(f->cboCategoria), (QStringList{"BEBIDAS", "ESFIHAS", "PIZZAS"}));
    QCOMPARE(f->cboCategoria->currentText(), QStringLiteral("ESFIHAS"));
    // Editing puts focus on the product name, while adding put it on the category combo.
    QCOMPARE(f->focusWidget(), f->txtProduto);
    QCOMPARE(estado(f), kEditando);
  }

  void saveChecks_data() {
    QTest::addColumn<bool>("editando");
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QString>("preco");  // pasted, so that any text gets in
    QTest::addColumn<QString>("aviso");
    // Each row names the one box whose check fails, with the exact warning it must produce.
    QTest::newRow("adding, no name") << false << ""
                                     << "10"
                                     << "Informe o produto!!!";
    QTest::newRow("adding, no price") << false << "X"
                                      << ""
                                      << "Informe o valor do produto!!!";
    // With an empty price, editing gives a different warning text than adding.
    QTest::newRow("editing, no price") << true << "X"
                                       << ""
                                       << "Informe o tipo preço do produto!!!";
    // A second comma makes the text invalid as a price, and the warning quotes the text as typed.
    QTest::newRow("adding, two commas")
        << false << "X"
        << "12,5,0"
        << "O valor \"12,5,0\" não é um preço válido. Informe o valor do produto, por exemplo 12,50.";
    // "1.2" does not fit the dot as a thousands separator, so it is rejected, while "1.234,5" in
    // the editing test is accepted.
    QTest::newRow("editing, bad grouping")
        << true << "X"
        << "1.2"
        << "O valor \"1.2\" não é um preço válido. Informe o valor do produto, por exemplo 12,50.";
  }
  void saveChecks() {
    QFETCH(bool, editando);
    QFETCH(QString, produto);
    QFETCH(QString, preco);
    QFETCH(QString, aviso);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 30).com("pro_ID", 1).insere();
    FrmProduto* f = abre();
    QVERIFY(f);
    if (editando) {
      naSelecao(this, 1);
      QTest::mouseClick(f->btnEditar, Qt::LeftButton);
      // setText fills the box without key events, so a name with no effect from the key filter
      // reaches the check.
      f->txtProduto->setText(produto);
    } else {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
      typeText(f->txtProduto, produto);
    }
    // Pasted rather than typed, so the price box's key filter cannot drop the bad characters
    // before the save check sees them.
    f->txtPreco->setText(preco);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{aviso});
    QCOMPARE(boxes[0].title, kAviso);
    // Focus goes back to the box that failed: the name box when the name is empty, otherwise the
    // price box.
    QCOMPARE(f->focusWidget(), produto.isEmpty() ? static_cast<QWidget*>(f->txtProduto) : f->txtPreco);
    QCOMPARE(estado(f), kEditando);
    QCOMPARE(produtos(), 1);
    // The rejected save left the stored product as seeded, including its price of 30.
    QCOMPARE(coluna("pro_Preco", 1).toDouble(), 30.0);
    QVERIFY(coluna("fl_sincroniza", 1).isNull());
  }

  // A name no other product has while adding: checked on leaving the box
  // and again when saving. Editing takes any name.
  void duplicateName_data() {
    QTest::addColumn<bool>("editando");
    QTest::addColumn<bool>("saindo");  // leaves the box by Tab, else Enter saves at once
    QTest::addColumn<QStringList>("avisos");
    QTest::newRow("adding, leaving") << false << true << QStringList{"Produto já esta cadastrado"};
    QTest::newRow("adding, saving") << false << false << QStringList{"Produto já esta cadastrado"};
    QTest::newRow("editing, saving") << true << false
                                     << QStringList{"Deseja alterar o cadastro do produto calabresa ?",
                                                    "Produto alterado com sucesso!!!"};
  }
  // Product 2 is renamed while product 1 already holds the name CALABRESA.
  void duplicateName() {
    QFETCH(bool, editando);
    QFETCH(bool, saindo);
    QFETCH(QStringList, avisos);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30).com("pro_ID", 1).insere();
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("ATUM"), 35).com("pro_ID", 2).insere();
    FrmProduto* f = abre();
    QVERIFY(f);
    if (editando) {
      naSelecao(this, 2);
      QTest::mouseClick(f->btnEditar, Qt::LeftButton);
      // The answer is queued before the text changes, because Enter opens the confirmation at once
      // in the editing case.
      MessageBox::setNextAnswer(MessageBox::Yes);
      // Clears the existing name so the inserted text replaces it instead of being appended.
      f->txtProduto->clear();
    } else {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
      f->txtPreco->setText(QStringLiteral("20"));
    }
    // Pasted in small letters: compared without regard to case.
    f->txtProduto->setFocus();
    // insert pastes the text without key events, so it keeps its lowercase letters and shows that
    // the duplicate check ignores case.
    f->txtProduto->insert(QStringLiteral("calabresa"));
    QTest::keyClick(f->txtProduto, saindo ? Qt::Key_Tab : Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), avisos);
    if (editando) {
      // On edit there is no duplicate check, and the pasted text is stored in lowercase as it was,
      // next to product 1 with the same name in capitals.
      QCOMPARE(coluna("pro_Produto", 2), QVariant("calabresa"));
      QCOMPARE(produtos(), 2);
      return;
    }
    // While adding, a rejected duplicate name is erased from the box.
    QVERIFY(f->txtProduto->text().isEmpty());
    // QTRY because focus returns to the name box only after the events have run, not during the
    // key click.
    QTRY_COMPARE(f->focusWidget(), f->txtProduto);
    QCOMPARE(estado(f), kEditando);
    QCOMPARE(produtos(), 2);
  }

  void editing_data() {
    QTest::addColumn<int>("resposta");
    QTest::newRow("yes") << int(MessageBox::Yes);
    QTest::newRow("no") << int(MessageBox::No);
  }
  // The form must edit the row it picked by key, even with two products of one name, and must
  // never rewrite order items that already exist.
  void editing() {
    QFETCH(int, resposta);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30).com("pro_ID", 1).insere();
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 31).com("pro_ID", 2).insere();
    // An order and an item for CALABRESA at 30 are stored so the test can prove an edit leaves
    // existing orders as they were.
    linhaPedido(1, QStringLiteral("3333-4444")).insere();
    linhaItem(1, QStringLiteral("CALABRESA"), 2, 30, QStringLiteral("PIZZAS")).insere();
    // Flattens every order item into one string of name, price and category, so any change to it
    // shows up in a single comparison.
    const auto item = [] {
      return ValorUnico(QStringLiteral("SELECT group_concat(ite_Nome || '/' || ite_Preco || '/' || ite_cat) "
                                       "FROM TB_Item"),
                        {}, kCnAuxiliar)
          .toString();
    };
    const QString itemAntes = item();
    FrmProduto* f = abre();
    QVERIFY(f);
    naSelecao(this, 1);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    // Mode 1 marks the form as editing after Editar; the register-base test checks that adding
    // reads 0.
    QCOMPARE(f->intModoCadastro(), qint16(1));
    // A stored price of 30 is shown with a comma and two decimals.
    QCOMPARE(f->txtPreco->text(), QStringLiteral("30,00"));
    f->cboCategoria->setCurrentText(QStringLiteral("ESFIHAS"));
    f->txtProduto->clear();
    typeText(f->txtProduto, QStringLiteral("calabresa especial"));
    f->txtPreco->clear();
    // A dot as the thousands separator and a comma as the decimal mark give 1234.5.
    typeText(f->txtPreco, QStringLiteral("1.234,5"));
    MessageBox::setNextAnswer(resposta);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("Deseja alterar o cadastro do produto CALABRESA ESPECIAL ?"));
    // The exact numeric style of the confirmation is checked so its kind of buttons and picture do
    // not change.
    QCOMPARE(boxes[0].style, 68);
    if (resposta == MessageBox::Yes) {
      QCOMPARE(boxes[1].text, QStringLiteral("Produto alterado com sucesso!!!"));
      QCOMPARE(coluna("pro_Produto", 1), QVariant("CALABRESA ESPECIAL"));
      QCOMPARE(coluna("pro_Categoria", 1), QVariant("ESFIHAS"));
      QCOMPARE(coluna("pro_Preco", 1).toDouble(), 1234.5);
      // A confirmed edit marks the row for sync with "S".
      QCOMPARE(coluna("fl_sincroniza", 1), QVariant("S"));
      QCOMPARE(estado(f), kOcioso);
    } else {
      // The leading space is part of the expected cancel message.
      QCOMPARE(boxes[1].text, QStringLiteral(" Operação cancelada"));
      QCOMPARE(coluna("pro_Produto", 1), QVariant("CALABRESA"));
      // After No the form stays in editing, so the user can change the data and save again.
      QCOMPARE(estado(f), kEditando);
    }
    // Edited by its key: the other product of the same name is untouched,
    // and so is the order already stored.
    QCOMPARE(coluna("pro_Produto", 2), QVariant("CALABRESA"));
    QCOMPARE(coluna("pro_Preco", 2).toDouble(), 31.0);
    QVERIFY(coluna("fl_sincroniza", 2).isNull());
    QCOMPARE(item(), itemAntes);
  }

  void deleting_data() {
    QTest::addColumn<int>("resposta");
    // Rows give the answer to the confirmation, whether the row vanishes first, the expected
    // boxes, and the keys left afterwards.
    QTest::addColumn<bool>("apagadoAntes");  // another counter deleted it meanwhile
    QTest::addColumn<QStringList>("avisos");
    QTest::addColumn<QStringList>("restantes");
    QTest::newRow("yes") << int(MessageBox::Yes) << false
                         << QStringList{"Deseja deletar o produto COCA ?", " Produto deletado com sucesso"}
                         << QStringList{"1"};
    QTest::newRow("no") << int(MessageBox::No) << false
                        << QStringList{"Deseja deletar o produto COCA ?", " OPERAÇÃO CANCELADA"}
                        << QStringList{"1", "2"};
    QTest::newRow("gone meanwhile") << int(MessageBox::Yes) << true
                                    << QStringList{"Deseja deletar o produto COCA ?", "Produto não cadastrado!!!"}
                                    << QStringList{"1"};
  }
  void deleting() {
    QFETCH(int, resposta);
    QFETCH(bool, apagadoAntes);
    QFETCH(QStringList, avisos);
    QFETCH(QStringList, restantes);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    // Two products of one name: the one chosen goes, by its key.
    linhaProduto(QStringLiteral("BEBIDAS"), QStringLiteral("COCA"), 5).com("pro_ID", 1).insere();
    linhaProduto(QStringLiteral("BEBIDAS"), QStringLiteral("COCA"), 6).com("pro_ID", 2).insere();
    FrmProduto* f = abre();
    QVERIFY(f);
    // Row 1 of the pick list is the second COCA. In the "yes" row only key 1 remains, so this row
    // holds key 2. In the "gone meanwhile" row, that key is deleted on the auxiliary connection
    // before Deletar runs its own delete.
    naJanela<SearchDialog>(this, WindowName::frmSelecionar_Produto, [apagadoAntes](SearchDialog* d) {
      d->lstLista->setCurrentRow(1);
      QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
      if (apagadoAntes) Executa(QStringLiteral("DELETE FROM TB_Produto WHERE pro_ID = 2"), {}, kCnAuxiliar);
    });
    MessageBox::setNextAnswer(resposta);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), avisos);
    // The second box, whether success, cancel or not found, is titled Aviso in every row.
    QCOMPARE(boxes[1].title, kAviso);
    QStringList chaves;
    // Keys are read in ascending order so the list compares equal to restantes.
    Recordset rs(QStringLiteral("SELECT pro_ID FROM TB_Produto ORDER BY pro_ID"), {}, kCnAuxiliar);
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) chaves << rs.value(QStringLiteral("pro_ID")).toString();
    QCOMPARE(chaves, restantes);
    // Whatever the answer, the form goes back to idle with code, name and category cleared.
    QCOMPARE(estado(f), kOcioso);
    QVERIFY(f->txtCodigo->text().isEmpty() && f->txtProduto->text().isEmpty());
    QCOMPARE(f->cboCategoria->count(), 0);
  }

  // With an empty product table, Editar and Deletar each warn once and never open the pick dialog.
  void emptyTable() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    FrmProduto* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), (QStringList{"Não existem produtos cadastrados", "Não existem produtos cadastrados"}));
    QCOMPARE(boxes[0].title, kAviso);
    QVERIFY(!RetornaFormulario(WindowName::frmSelecionar_Produto));
    QCOMPARE(estado(f), kOcioso);
  }

  void cancellingThePick() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    // No key is set here, since this test only needs one row in the table to reach the pick
    // dialog.
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("ATUM"), 35).insere();
    FrmProduto* f = abre();
    QVERIFY(f);
    // Key 0 cancels the pick dialog by its close picture instead of choosing a row.
    naSelecao(this, 0);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QCOMPARE(estado(f), kOcioso);
    // A cancelled pick leaves the form idle, with Incluir focused and default, and shows no
    // message.
    QCOMPARE(f->focusWidget(), f->btnIncluir);
    QVERIFY(f->btnIncluir->isDefault());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void copyButton_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("descricao");
    // The name is trimmed before it replaces the description.
    QTest::newRow("trimmed name replaces the text") << "  PIZZA DE ATUM  "
                                                    << "PIZZA DE ATUM";
    // A name of blanks only leaves the description as it was.
    QTest::newRow("blanks only change nothing") << "   "
                                                << "ANTIGA";
  }
  void copyButton() {
    QFETCH(QString, nome);
    QFETCH(QString, descricao);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    FrmProduto* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    // The description holds text first, so the test can tell replacing from leaving it alone.
    f->txtDescricao->setPlainText(QStringLiteral("ANTIGA"));
    f->txtProduto->setText(nome);
    QCOMPARE(f->btnTrocar->toolTip(), QStringLiteral("Copia Produto para Descrição"));
    QTest::mouseClick(f->btnTrocar, Qt::LeftButton);
    QCOMPARE(f->txtDescricao->toPlainText(), descricao);
  }

  // What the register stores is what order entry offers.
  void reachesOrderEntry() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    FrmProduto* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    f->cboCategoria->setCurrentText(QStringLiteral("PIZZAS"));
    typeText(f->txtProduto, QStringLiteral("portuguesa"));
    // Typed with the thousands dot, and stored as 1234.5.
    typeText(f->txtPreco, QStringLiteral("1.234,50"));
    typeText(f->txtDescricao, QStringLiteral("presunto e ovos"));
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Produto cadastrado com sucesso")});
    // The register is closed before the other windows read the product, so they see only what was
    // stored.
    f->close();

    // Joins each top-level row's columns with '|' so a whole row compares as one string.
    const auto linhas = [](QTreeWidget* l) {
      QStringList out;
      for (int i = 0; i < l->topLevelItemCount(); ++i) {
        QStringList c;
        for (int j = 0; j < l->columnCount(); ++j) c << l->topLevelItem(i)->text(j);
        out << c.join(u'|');
      }
      return out;
    };
    QWidget* sabor = FormRegistry::instance(WindowName::frmSelecionar_Sabor);
    QVERIFY(sabor);
    sabor->show();
    auto* lstProduto = sabor->findChild<QTreeWidget*>(QStringLiteral("lstProduto"));
    QVERIFY(lstProduto);
    // The flavour picker lists the name with the price in reais. Only rows holding PORTUGUESA are
    // kept, since other products could appear in the list.
    QCOMPARE(linhas(lstProduto).filter(QStringLiteral("PORTUGUESA")), QStringList{"PORTUGUESA|R$ 1.234,50"});
    sabor->close();

    QWidget* tabela = FormRegistry::instance(WindowName::frmTabela_Preco);
    QVERIFY(tabela);
    tabela->show();
    auto* cbo = tabela->findChild<QComboBox*>(QStringLiteral("cboCategoria"));
    // The price table offers the category the product was saved under.
    QVERIFY(cbo && cbo->findText(QStringLiteral("PIZZAS")) >= 0);
    auto* lst = tabela->findChild<QTreeWidget*>(QStringLiteral("lstTabela_Preco"));
    QVERIFY(lst);
    // Only one product exists, so the price table has exactly the one row with name, description
    // and price.
    QCOMPARE(linhas(lst), QStringList{"PORTUGUESA|PRESUNTO E OVOS|R$ 1.234,50"});
  }

  void mainFrame() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    MdiPrincipal* w = MDIPrincipal();
    // The main window is given a fixed size so the menu images have room to be shown and hovered.
    w->resize(1100, 800);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QAction* cadastro = w->findChild<QAction*>(QStringLiteral("mnuProduto"));
    QVERIFY(cadastro && cadastro->isEnabled());
    // The register's menu item answers to F4.
    QCOMPARE(cadastro->shortcut(), QKeySequence(Qt::Key_F4));
    cadastro->trigger();
    auto* f = qobject_cast<FrmProduto*>(RetornaFormulario(WindowName::frmProduto));
    QVERIFY(f && f->isVisible() && !f->isModal());
    // Opened from the menu, the register lives in a subwindow of the main frame's MDI area, not as
    // a separate window.
    QVERIFY(f->subWindow());
    QCOMPARE(f->subWindow()->mdiArea(), w->mdiArea);
    f->close();
    // QTRY because the form is removed from the registry only after its deferred delete runs.
    QTRY_VERIFY(!RetornaFormulario(WindowName::frmProduto));

    QLabel* figura = w->findChild<QLabel*>(QStringLiteral("img_Menu_Produto"));
    QLabel* realce = w->findChild<QLabel*>(QStringLiteral("img_Menu_Produto_Over"));
    // Hovering the menu picture shows its highlight version, and clicking the highlight opens the
    // register.
    QTest::mouseMove(figura, QPoint(5, 5));
    QTRY_VERIFY(realce->isVisible());
    QTest::mouseClick(realce, Qt::LeftButton);
    QVERIFY(RetornaFormulario(WindowName::frmProduto));

    QAction* consulta = w->findChild<QAction*>(QStringLiteral("mnuCon_Pro"));
    QVERIFY(consulta && consulta->isEnabled());
    consulta->trigger();
    QWidget* d = RetornaFormulario(WindowName::frmLocalizar_Produto);
    // The product query window opens as its own non-modal top-level window, outside the MDI area.
    QVERIFY(d && d->isVisible() && !d->isModal() && d->isWindow());
    d->close();
    // The main window is deleted here because cleanup closes every form except it.
    delete w;
  }
};

FRUMENTO_TEST_MAIN(TstProduto)
#include "tst_produto.moc"
