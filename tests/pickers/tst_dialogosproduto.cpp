#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/Dados.h"
#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/OpenSearchDialog.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/pickers/LinhaVista.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"

// The product find and pick dialogs: a category list beside the name box.

namespace {

const WindowName kDialogos[] = {WindowName::frmLocalizar_Produto, WindowName::frmSelecionar_Produto};

// Returns null when no cboCategoria child exists; opening checks this with QVERIFY.
QComboBox* categorias(SearchDialog* d) { return d->findChild<QComboBox*>(QStringLiteral("cboCategoria")); }

// Key, category, name and price of each row.
QStringList linhas(const ListaView* l) {
  QStringList out;
  for (int i = 0; i < l->rowCount(); ++i) {
    const LinhaVista it{l, i};
    out << QStringList{it.text(0), it.text(1), it.text(2), it.text(3)}.join(u'|');
  }
  return out;
}

// Chooses an entry of the category list with the keyboard.
void escolhe(QComboBox* c, const QString& entrada) {
  c->setFocus();
  QTest::keyClick(c, Qt::Key_Home);
  for (int i = 0; i < c->count() && c->currentText() != entrada; ++i) QTest::keyClick(c, Qt::Key_Down);
}

void cardapio() {
  linhaCategoria(QStringLiteral("PIZZAS DOCES")).insere();
  linhaCategoria(QStringLiteral("PIZZA")).insere();
  linhaCategoria(QStringLiteral("BEBIDAS")).insere();
  linhaProduto(QStringLiteral("PIZZAS DOCES"), QStringLiteral("CHOCOLATE"), 40).com("pro_ID", 1).insere();
  linhaProduto(QStringLiteral("PIZZA"), QStringLiteral("CALABRESA"), 30).com("pro_ID", 2).insere();
  linhaProduto(QStringLiteral("BEBIDAS"), QStringLiteral("COCA 2L"), 1234.5).com("pro_ID", 3).insere();
  linhaProduto(QStringLiteral("PIZZA"), QStringLiteral("CATUPIRY"), QVariant(QMetaType::fromType<double>()))
      .com("pro_ID", 4)
      .insere();
  linhaProduto(QStringLiteral("PIZZAS DOCES"), QStringLiteral("CARTOLA"), 42).com("pro_ID", 5).insere();
}

}  // namespace

class TstDialogosProduto : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void opening_data() {
    QTest::addColumn<WindowName>("dialogo");
    for (WindowName d : kDialogos) QTest::newRow(d.latin1().data()) << d;
  }
  void opening() {
    QFETCH(WindowName, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    QComboBox* c = categorias(d);
    QVERIFY(c);
    QStringList entradas;
    for (int i = 0; i < c->count(); ++i) entradas << c->itemText(i);
    QCOMPARE(entradas, (QStringList{"BEBIDAS", "PIZZA", "PIZZAS DOCES", "TODOS"}));
    QCOMPARE(c->currentText(), QStringLiteral("TODOS"));
    // Every product by category; a missing price is an empty column.
    QCOMPARE(linhas(d->lstLista),
             (QStringList{"3|BEBIDAS|COCA 2L|R$ 1.234,50", "2|PIZZA|CALABRESA|R$ 30,00", "4|PIZZA|CATUPIRY|",
                          "1|PIZZAS DOCES|CHOCOLATE|R$ 40,00", "5|PIZZAS DOCES|CARTOLA|R$ 42,00"}));
    // Rows are ordered by category and then by key, so CHOCOLATE (1) comes before CARTOLA (5)
    // although CARTOLA sorts first by name. The first row starts selected.
    QCOMPARE(d->lstLista->currentRow(), 0);
    QCOMPARE(d->lstLista->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Preço"));
    const bool pick = dialogo.latin1().startsWith(QLatin1String("frmSelecionar"));
    // The pick dialog starts with focus on the category combo; the find dialog starts in the name
    // box.
    QCOMPARE(d->focusWidget(), pick ? static_cast<QWidget*>(c) : d->txtFiltro);
    QCOMPARE(textoDe(controleDe(d, QStringLiteral("Label7"))),
             pick ? QStringLiteral("Selecionar Produto") : QStringLiteral("Localizar Produto"));
  }

  // A category lists every category whose name begins with it; a typed name
  // then narrows to exactly that category. Any listed row can be chosen.
  void categoryPrefix_data() {
    QTest::addColumn<WindowName>("dialogo");
    for (WindowName d : kDialogos) QTest::newRow(d.latin1().data()) << d;
  }
  void categoryPrefix() {
    QFETCH(WindowName, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    QPointer<SearchDialog> d = openSearchDialog(dialogo);
    QVERIFY(d);
    // PIZZA lists both PIZZA and PIZZAS DOCES, since each name begins with PIZZA.
    escolhe(categorias(d), QStringLiteral("PIZZA"));
    QCOMPARE(linhas(d->lstLista),
             (QStringList{"2|PIZZA|CALABRESA|R$ 30,00", "4|PIZZA|CATUPIRY|", "1|PIZZAS DOCES|CHOCOLATE|R$ 40,00",
                          "5|PIZZAS DOCES|CARTOLA|R$ 42,00"}));
    typeText(d->txtFiltro, QStringLiteral("ca"));
    QCOMPARE(d->txtFiltro->text(), QStringLiteral("CA"));
    // With "CA" typed, CARTOLA drops out, even though its name begins with CA, because it is in
    // PIZZAS DOCES rather than PIZZA.
    QCOMPARE(linhas(d->lstLista), (QStringList{"2|PIZZA|CALABRESA|R$ 30,00", "4|PIZZA|CATUPIRY|"}));
    // Choosing the category again lists it whole; a row of PIZZAS DOCES is
    // read again by its key and loads.
    escolhe(categorias(d), QStringLiteral("BEBIDAS"));
    escolhe(categorias(d), QStringLiteral("PIZZA"));
    // Four rows are listed even though "CA" may still be in the box.
    QCOMPARE(d->lstLista->rowCount(), 4);
    // Row 3 is CARTOLA, key 5, and Procurar then chooses the selected row.
    d->lstLista->setCurrentRow(3);
    QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    QTRY_VERIFY(!d);
    QVERIFY(MessageBox::shown().isEmpty());
    QWidget* registro = RetornaFormulario(WindowName::frmProduto);
    QVERIFY(registro);
    QCOMPARE(textoDe(controleDe(registro, QStringLiteral("txtCodigo"))), QStringLiteral("5"));
    QCOMPARE(textoDe(controleDe(registro, QStringLiteral("txtProduto"))), QStringLiteral("CARTOLA"));
  }

  void nameKeys() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    for (WindowName n : kDialogos) {
      SearchDialog* d = openSearchDialog(n);
      QVERIFY(d);
      typeText(d->txtFiltro, QStringLiteral("çoca/ 2l"));
      // ç and / are dropped while the space stays and letters are upper-cased, so the box holds
      // "OCA 2L" and matches no product.
      QCOMPARE(d->txtFiltro->text(), QStringLiteral("OCA 2L"));
      QVERIFY(linhas(d->lstLista).isEmpty());
      d->txtFiltro->clear();
      typeText(d->txtFiltro, QStringLiteral("coca 2"));
      // "coca 2" reaches the product named COCA 2L.
      QCOMPARE(linhas(d->lstLista), QStringList{"3|BEBIDAS|COCA 2L|R$ 1.234,50"});
      d->close();
    }
  }

  void choosing_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<int>("chave");
    QTest::addColumn<QStringList>("campos");  // code, name, price, description, supplier, representative, telephone
    for (WindowName d : kDialogos) {
      QTest::newRow(QByteArray(d.latin1().data()) + ": whole product")
          << d << 3 << QStringList{"3", "COCA 2L", "1.234,50", "GELADA", "DISTRIBUIDORA", "ZE", "1111-2222"};
      QTest::newRow(QByteArray(d.latin1().data()) + ": Null columns")
          << d << 4 << QStringList{"4", "CATUPIRY", "", "", "", "", "_____-____"};
    }
  }
  void choosing() {
    QFETCH(WindowName, dialogo);
    QFETCH(int, chave);
    QFETCH(QStringList, campos);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    // This fills the text columns of product 3, so the "whole product" row has a value in every
    // field.
    Executa(QStringLiteral("UPDATE TB_Produto SET pro_Descricao = 'GELADA', pro_Fornecedor = 'DISTRIBUIDORA', "
                           "pro_Representante = 'ZE', pro_Rep_Telefone = '1111-2222' WHERE pro_ID = 3"),
            {}, kCnAuxiliar);
    // The register's list as Procurar or Editar left it.
    QWidget* registro = FormRegistry::instance(WindowName::frmProduto);
    auto* lista = registro->findChild<QComboBox*>(QStringLiteral("cboCategoria"));
    // The register's combo is preset with X and PIZZA and shows X, so any change made by the
    // choice can be seen.
    lista->addItems({QStringLiteral("X"), QStringLiteral("PIZZA")});
    lista->setCurrentIndex(0);
    QPointer<SearchDialog> d = openSearchDialog(dialogo);
    QVERIFY(d);
    // The row is found by its key column rather than a fixed index, since rows are ordered by
    // category.
    for (int i = 0; i < d->lstLista->rowCount(); ++i)
      if (d->lstLista->text(i, 0) == QString::number(chave)) d->lstLista->setCurrentRow(i);
    d->lstLista->setFocus();
    QTest::keyClick(d->lstLista, Qt::Key_Return);
    QTRY_VERIFY(!d);
    QStringList lidos;
    for (const char* n : {"txtCodigo", "txtProduto", "txtPreco", "txtDescricao", "txtFornecedor", "txtRepresentante",
                          "mskRep_Telefone"})
      lidos << textoDe(controleDe(registro, QString::fromLatin1(n)));
    QCOMPARE(lidos, campos);
    QStringList entradas;
    for (int i = 0; i < lista->count(); ++i) entradas << lista->itemText(i);
    // The pick dialog leaves the register's combo untouched. The find dialog appends the product's
    // category and selects it at index 2, even for key 4, whose PIZZA is already an entry.
    if (dialogo.latin1().startsWith(QLatin1String("frmSelecionar"))) {
      // The pick dialog leaves the category to the register.
      QCOMPARE(entradas, (QStringList{"X", "PIZZA"}));
      QCOMPARE(lista->currentText(), QStringLiteral("X"));
    } else {
      const QString categoria = chave == 3 ? QStringLiteral("BEBIDAS") : QStringLiteral("PIZZA");
      QCOMPARE(entradas, (QStringList{"X", "PIZZA", categoria}));
      QCOMPARE(lista->currentIndex(), 2);
    }
  }

  void nothingToChoose_data() {
    QTest::addColumn<WindowName>("dialogo");
    for (WindowName d : kDialogos) QTest::newRow(d.latin1().data()) << d;
  }
  void nothingToChoose() {
    QFETCH(WindowName, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    typeText(d->txtFiltro, QStringLiteral("XYZ"));
    // Enter is pressed in the filter box, not in the list.
    QTest::keyClick(d->txtFiltro, Qt::Key_Return);
    // Once the rows typed for are listed.
    QTRY_VERIFY(!MessageBox::shown().isEmpty());
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("Produto não cadastrado!!!")});
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QVERIFY(d->isVisible());
    QVERIFY(d->txtFiltro->text().isEmpty());
    QCOMPARE(d->focusWidget(), d->txtFiltro);
    // All five products are listed again after the box.
    QCOMPARE(d->lstLista->rowCount(), 5);
  }

  void cancellingThePick() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    cardapio();
    // The register is set to an editing state before the pick dialog opens.
    QWidget* registro = FormRegistry::instance(WindowName::frmProduto);
    const QStringList campos = {"fraCodigo",    "cboCategoria",  "txtProduto",       "txtPreco",
                                "txtDescricao", "txtFornecedor", "txtRepresentante", "mskRep_Telefone"};
    for (const QString& c : campos) controleDe(registro, c)->setEnabled(true);
    for (const char* n : {"btnProcurar1", "btnIncluir", "btnEditar", "btnDeletar"})
      registro->findChild<QPushButton*>(QString::fromLatin1(n))->setEnabled(false);
    QPointer<SearchDialog> d = openSearchDialog(WindowName::frmSelecionar_Produto);
    QVERIFY(d);
    fechaPelaImagem(d);
    QTRY_VERIFY(!d);
    // After the close picture, every field is disabled and every navigation button and Sair is
    // enabled, while Salvar is disabled and Incluir becomes the default.
    for (const QString& c : campos) QVERIFY2(!controleDe(registro, c)->isEnabled(), qPrintable(c));
    for (const char* n : {"btnProcurar1", "btnIncluir", "btnEditar", "btnDeletar", "btnSair"})
      QVERIFY(registro->findChild<QPushButton*>(QString::fromLatin1(n))->isEnabled());
    QVERIFY(!registro->findChild<QPushButton*>(QStringLiteral("btnSalvar"))->isEnabled());
    QVERIFY(registro->findChild<QPushButton*>(QStringLiteral("btnIncluir"))->isDefault());
  }
};

FRUMENTO_TEST_MAIN(TstDialogosProduto)
#include "tst_dialogosproduto.moc"
