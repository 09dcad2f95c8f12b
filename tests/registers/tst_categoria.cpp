/*
 * Qt Test cases for the category register: each starts the program, opens its database, seeds
 * TB_Categoria and TB_Produto rows with linhaCategoria and linhaProduto, then drives FrmCategoria
 * by clicks and keys. Results are read three ways: button and field states through estado, the
 * message boxes recorded by MessageBox with answers queued by setNextAnswer, and rows read back
 * with ValorUnico. Pick and search dialogs are modal, so their steps are queued with naSelecao or
 * naJanela before the click that opens them. cleanup clears the steps owned by the test and closes
 * every form but the main frame.
 */
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "core/Dados.h"
#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmCategoria.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/Formularios.h"

namespace {

// Title the register gives its warning and result boxes.
const QString kAviso = QStringLiteral("Aviso");

FrmCategoria* abre() { return abreRegistro<FrmCategoria>(WindowName::frmCategoria); }

// Enabled state of Procurar, Incluir, Editar, Deletar, Salvar, Sair as
// letters, then whether the fields are open.
QString estado(FrmCategoria* f) {
  // For an idle window this reads "EEEEDE closed": Procurar, Incluir, Editar, Deletar and Sair
  // enabled, Salvar disabled. "open" needs both the code frame and the name box enabled.
  QString s = botoes({f->btnProcurar1, f->btnIncluir, f->btnEditar, f->btnDeletar, f->btnSalvar, f->btnSair});
  s += f->fraCodigo->isEnabled() && f->txtCategoria->isEnabled() ? QStringLiteral(" open") : QStringLiteral(" closed");
  return s;
}

// The default button, where no button has the focus (a focused button is
// the one Enter presses).
QString padrao(FrmCategoria* f) {
  // Names are joined with commas, so two default buttons show as "a,b" and none as an empty
  // string.
  QStringList l;
  for (QPushButton* b : f->findChildren<QPushButton*>())
    if (b->isDefault() && b != f->focusWidget()) l << b->objectName();
  return l.join(u',');
}

// Idle: only Salvar is off and the fields are closed. Editing: only Salvar and Sair are on and the
// fields are open.
const QString kOcioso = QStringLiteral("EEEEDE closed");
const QString kEditando = QStringLiteral("DDDDEE open");

// Chooses the row with that key in the pick dialog (by Procurar), or
// cancels it by its close picture when key is 0.
void naSelecao(QObject* dono, int chave) { escolheNaSelecao(dono, WindowName::frmSelecionar_Categoria, chave); }

// Both helpers read through the kCnAuxiliar connection.
QVariant nomeDe(int chave) {
  return ValorUnico(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria WHERE cat_ID = ?"), {chave}, kCnAuxiliar);
}
int categorias() { return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Categoria"), {}, kCnAuxiliar).toInt(); }

}  // namespace

class TstCategoria : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  // Steps queued with this object as owner are dealt with before the forms close, then pending
  // deferred deletions run so the next test's windows are new.
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void loadsIdle() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmCategoria* f = abre();
    QVERIFY(f);
    QCOMPARE(estado(f), kOcioso);
    QVERIFY(f->btnIncluir->isDefault() && !f->btnSalvar->isDefault());
    QVERIFY(f->txtCodigo->isReadOnly());
    QVERIFY(f->txtCodigo->text().isEmpty() && f->txtCategoria->text().isEmpty());
    // The caption, tool tips and the Sai&r mnemonic are checked as the window shows them after
    // loading.
    QCOMPARE(f->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("Categoria"));
    QCOMPARE(f->txtCodigo->toolTip(), QStringLiteral("Codigo da Categoria"));
    QCOMPARE(f->btnSair->text(), QStringLiteral("Sai&r"));
    QCOMPARE(f->btnSair->toolTip(), QStringLiteral("Sair"));
    // Esc presses the hidden cancel button, which closes the window.
    QTest::keyClick(f->btnIncluir, Qt::Key_Escape);
    // QTRY waits because the window may close only once the event loop runs.
    QTRY_VERIFY(!RetornaFormulario(WindowName::frmCategoria));
  }

  // The new key is one past the largest key in the table: after 1, 2 and 7 it is 8, neither the
  // row count plus one (4) nor the first gap (3); an empty table gives 1.
  void adding_data() {
    QTest::addColumn<QList<int>>("chaves");
    QTest::addColumn<int>("nova");
    QTest::newRow("first category") << QList<int>{} << 1;
    QTest::newRow("after 1, 2 and 7") << QList<int>{1, 2, 7} << 8;
  }
  void adding() {
    QFETCH(QList<int>, chaves);
    QFETCH(int, nova);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    for (int c : chaves) linhaCategoria(QStringLiteral("C%1").arg(c)).com("cat_ID", c).insere();
    FrmCategoria* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    QCOMPARE(estado(f), kEditando);
    QCOMPARE(padrao(f), QStringLiteral("btnSalvar"));
    QCOMPARE(f->focusWidget(), f->txtCategoria);
    // While adding, the mode is 0 and varInclusao is 1; editing sets them to 1 and 0.
    QCOMPARE(f->intModoCadastro(), qint16(0));
    QCOMPARE(f->varInclusao(), QVariant(1));
    // Typed letters become capitals, accented ones too.
    typeText(f->txtCategoria, QStringLiteral("pão doce"));
    QCOMPARE(f->txtCategoria->text(), QStringLiteral("PÃO DOCE"));
    // Enter in the box presses Salvar, the default button.
    QTest::keyClick(f->txtCategoria, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Categoria cadastrada com sucesso")});
    QCOMPARE(f->txtCodigo->text(), QString::number(nova));
    QCOMPARE(nomeDe(nova), QVariant(QStringLiteral("PÃO DOCE")));
    // A new row leaves fl_sincroniza null, unlike an edit, which sets it to "S".
    QVERIFY(ValorUnico(QStringLiteral("SELECT fl_sincroniza FROM TB_Categoria WHERE cat_ID = ?"), {nova}).isNull());
    QCOMPARE(estado(f), kOcioso);
    // After the save the focus returns to Incluir while the saved name stays in the box.
    QCOMPARE(f->focusWidget(), f->btnIncluir);
    QCOMPARE(f->txtCategoria->text(), QStringLiteral("PÃO DOCE"));
  }

  void requiredName() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmCategoria* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    // Three spaces count as no name: no row is written, the focus returns to the box and the
    // window stays in editing.
    typeText(f->txtCategoria, QStringLiteral("   "));
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("Informe a categoria !!!")});
    QCOMPARE(boxes[0].title, kAviso);
    QCOMPARE(categorias(), 0);
    QCOMPARE(f->focusWidget(), f->txtCategoria);
    QCOMPARE(estado(f), kEditando);
  }

  // The name no other category may have: checked on leaving the box and
  // again when saving; the category being edited keeps its own name.
  void duplicateName_data() {
    // The rows start as PIZZAS (key 1) and PIZZAS DOCES (key 2). The check ignores case, so
    // "pizzas" clashes with PIZZAS; editing key 1 with " DOCES" appended makes "PIZZAS DOCES", the
    // other row's name, and an empty addition keeps its own name.
    QTest::addColumn<int>("editada");  // 0: adding
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("saindo");  // leaves the box (Tab), else Enter saves at once
    QTest::addColumn<bool>("duplicado");
    QTest::newRow("adding, other case, leaving") << 0 << "pizzas" << true << true;
    QTest::newRow("adding, other case, saving") << 0 << "Pizzas" << false << true;
    QTest::newRow("adding, new name") << 0 << "bebidas" << true << false;
    QTest::newRow("editing, keeps its name, leaving") << 1 << "" << true << false;
    QTest::newRow("editing, keeps its name, saving") << 1 << "" << false << false;
    QTest::newRow("editing, another's name, leaving") << 1 << " DOCES" << true << true;
    QTest::newRow("editing, another's name, saving") << 1 << " DOCES" << false << true;
  }
  void duplicateName() {
    QFETCH(int, editada);
    QFETCH(QString, nome);
    QFETCH(bool, saindo);
    QFETCH(bool, duplicado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
    linhaCategoria(QStringLiteral("PIZZAS DOCES")).com("cat_ID", 2).insere();
    FrmCategoria* f = abre();
    QVERIFY(f);
    if (editada) {
      naSelecao(this, editada);
      QTest::mouseClick(f->btnEditar, Qt::LeftButton);
      // Back to the register, as the desktop does when the dialog closes.
      f->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(f));
      QCOMPARE(f->txtCategoria->text(), QStringLiteral("PIZZAS"));
      QCOMPARE(f->focusWidget(), f->txtCategoria);
      // The cursor goes to the end without selecting, so typing appends to the loaded name rather
      // than replacing it.
      f->txtCategoria->end(false);
    } else {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    }
    typeText(f->txtCategoria, nome);
    QStringList esperado;
    // Only saving an edit asks for confirmation first; the question quotes the box's current text,
    // such as "Deseja alterar a Categoria PIZZAS DOCES ?", and Yes is queued so the save goes on.
    if (!saindo && editada) {
      MessageBox::setNextAnswer(MessageBox::Yes);
      esperado << QStringLiteral("Deseja alterar a Categoria %1 ?").arg(f->txtCategoria->text());
    }
    if (saindo)
      QTest::keyClick(f->txtCategoria, Qt::Key_Tab);
    else
      QTest::keyClick(f->txtCategoria, Qt::Key_Return);
    if (duplicado) {
      esperado << QStringLiteral("Categoria já esta cadastrado");
      QCOMPARE(textos(MessageBox::takeShown()), esperado);
      // A clash empties the box and puts the focus back in it; QTRY waits because the focus may
      // return only after the event loop runs.
      QVERIFY(f->txtCategoria->text().isEmpty());
      QTRY_COMPARE(f->focusWidget(), f->txtCategoria);
      QCOMPARE(estado(f), kEditando);
    } else {
      if (!saindo)
        esperado << (editada ? QStringLiteral("Categoria alterada com sucesso!!!")
                             : QStringLiteral("Categoria cadastrada com sucesso"));
      QCOMPARE(textos(MessageBox::takeShown()), esperado);
    }
    // Saving never leaves two categories of one name.
    if (duplicado && editada && saindo) {
      typeText(f->txtCategoria, QStringLiteral("PIZZAS DOCES"));
      MessageBox::setNextAnswer(MessageBox::Yes);
      QTest::keyClick(f->txtCategoria, Qt::Key_Return);
      MessageBox::takeShown();
    }
    // In SQLite the comparison gives 1 only when no two rows share a name; row 1 keeping PIZZAS
    // shows no row was overwritten.
    QCOMPARE(
        ValorUnico(QStringLiteral("SELECT count(DISTINCT cat_Categoria) = count(*) FROM TB_Categoria"), {}).toInt(), 1);
    QCOMPARE(nomeDe(1), QVariant(QStringLiteral("PIZZAS")));
  }

  void editing_data() {
    QTest::addColumn<int>("resposta");
    QTest::newRow("yes") << int(MessageBox::Yes);
    QTest::newRow("no") << int(MessageBox::No);
  }
  void editing() {
    QFETCH(int, resposta);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
    linhaCategoria(QStringLiteral("DOCES")).com("cat_ID", 4).insere();
    // MOUSSE points at "doces" in lower case, so the rename must match product categories
    // regardless of case, while MUSSARELA belongs to another category.
    linhaProduto(QStringLiteral("DOCES"), QStringLiteral("PUDIM"), 8.5).insere();
    linhaProduto(QStringLiteral("doces"), QStringLiteral("MOUSSE"), 9).insere();
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 30).insere();
    FrmCategoria* f = abre();
    QVERIFY(f);
    naSelecao(this, 4);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QCOMPARE(f->intModoCadastro(), qint16(1));
    QCOMPARE(f->varInclusao(), QVariant(0));
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("4"));
    QCOMPARE(estado(f), kEditando);
    f->txtCategoria->clear();
    typeText(f->txtCategoria, QStringLiteral("sobremesas"));
    MessageBox::setNextAnswer(resposta);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("Deseja alterar a Categoria SOBREMESAS ?"));
    QCOMPARE(boxes[0].style, 68);
    QCOMPARE(boxes[0].title, kAviso);
    // Lists each product as name=category/flag sorted by product name, with '-' for a null flag,
    // so one string shows both the renamed category and which rows were marked.
    const auto produtos = [] {
      return ValorUnico(QStringLiteral("SELECT group_concat(pro_Produto || '=' || pro_Categoria || '/' || "
                                       "ifnull(fl_sincroniza, '-'), ' ') FROM (SELECT * FROM TB_Produto ORDER BY "
                                       "pro_Produto)"),
                        {})
          .toString();
    };
    if (resposta == MessageBox::Yes) {
      QCOMPARE(boxes[1].text, QStringLiteral("Categoria alterada com sucesso!!!"));
      QCOMPARE(nomeDe(4), QVariant(QStringLiteral("SOBREMESAS")));
      QCOMPARE(ValorUnico(QStringLiteral("SELECT fl_sincroniza FROM TB_Categoria WHERE cat_ID = 4"), {}),
               QVariant(QStringLiteral("S")));
      // Its products follow the new name in the same save.
      QCOMPARE(produtos(), QStringLiteral("MOUSSE=SOBREMESAS/S MUSSARELA=PIZZAS/- PUDIM=SOBREMESAS/S"));
      QCOMPARE(estado(f), kOcioso);
      QCOMPARE(f->txtCategoria->text(), QStringLiteral("SOBREMESAS"));
    } else {
      QCOMPARE(boxes[1].text, QStringLiteral(" Operação Cancelada !!!"));
      QCOMPARE(nomeDe(4), QVariant(QStringLiteral("DOCES")));
      QCOMPARE(produtos(), QStringLiteral("MOUSSE=doces/- MUSSARELA=PIZZAS/- PUDIM=DOCES/-"));
      QCOMPARE(estado(f), kEditando);
      QCOMPARE(f->txtCategoria->text(), QStringLiteral("SOBREMESAS"));
    }
  }

  void deleting_data() {
    QTest::addColumn<int>("chave");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QStringList>("avisos");
    QTest::addColumn<int>("restantes");
    QTest::newRow("yes") << 2 << int(MessageBox::Yes)
                         << QStringList{"Deseja deletar a categoria BEBIDAS ?",
                                        "A categoria BEBIDAS foi deletada com sucesso!!!"}
                         << 1;
    QTest::newRow("no") << 2 << int(MessageBox::No)
                        << QStringList{"Deseja deletar a categoria BEBIDAS ?", " Operação Cancelada !!!"} << 2;
    // The product's category is "pizzas" in lower case, so the in-use check also matches
    // regardless of case, and Yes still leaves both categories.
    QTest::newRow("in use by a product")
        << 1 << int(MessageBox::Yes)
        << QStringList{"Deseja deletar a categoria PIZZAS ?",
                       "A categoria PIZZAS não pode ser deletada: existem produtos cadastrados nela."}
        << 2;
  }
  void deleting() {
    QFETCH(int, chave);
    QFETCH(int, resposta);
    QFETCH(QStringList, avisos);
    QFETCH(int, restantes);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
    linhaCategoria(QStringLiteral("BEBIDAS")).com("cat_ID", 2).insere();
    linhaProduto(QStringLiteral("pizzas"), QStringLiteral("MUSSARELA"), 30).insere();
    FrmCategoria* f = abre();
    QVERIFY(f);
    naSelecao(this, chave);
    MessageBox::setNextAnswer(resposta);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), avisos);
    QCOMPARE(boxes[0].style, 68);
    QCOMPARE(boxes[1].style, 64);
    QCOMPARE(boxes[1].title, kAviso);
    QCOMPARE(categorias(), restantes);
    // Whatever the outcome, the window returns idle with empty fields.
    QCOMPARE(estado(f), kOcioso);
    QVERIFY(f->txtCodigo->text().isEmpty() && f->txtCategoria->text().isEmpty());
    // Deletar leaves the mode as it was.
    QCOMPARE(f->intModoCadastro(), qint16(0));
    // Deletar sets neither the mode nor varInclusao, so they keep the values the window loaded
    // with.
    QVERIFY(f->varInclusao().isNull());
  }

  void emptyTable() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmCategoria* f = abre();
    QVERIFY(f);
    // With no category, Editar and Deletar each show their own warning, whose texts differ
    // slightly, and no pick dialog is opened.
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), (QStringList{"Não existe categoria cadastrada", "Não existem categoria cadastrada"}));
    QCOMPARE(boxes[0].title, kAviso);
    QVERIFY(!RetornaFormulario(WindowName::frmSelecionar_Categoria));
    QCOMPARE(estado(f), kOcioso);
  }

  void cancellingThePickDialog_data() {
    QTest::addColumn<bool>("deletar");
    QTest::newRow("Editar") << false;
    QTest::newRow("Deletar") << true;
  }
  void cancellingThePickDialog() {
    QFETCH(bool, deletar);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).insere();
    FrmCategoria* f = abre();
    QVERIFY(f);
    // Key 0 closes the pick dialog by its picture: the window stays idle with Incluir focused and
    // default, no box is shown and the row remains.
    naSelecao(this, 0);
    QTest::mouseClick(deletar ? f->btnDeletar : f->btnEditar, Qt::LeftButton);
    QCOMPARE(estado(f), kOcioso);
    QCOMPARE(f->focusWidget(), f->btnIncluir);
    QVERIFY(f->btnIncluir->isDefault() && !f->btnSalvar->isDefault());
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(categorias(), 1);
  }

  void procurarShowsInClosedFields() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 3).insere();
    FrmCategoria* f = abre();
    QVERIFY(f);
    // Return in the filter box confirms the search with the only row, which fills the fields but
    // leaves them closed.
    naJanela<SearchDialog>(this, WindowName::frmLocalizar_Categoria, [](SearchDialog* d) {
      QVERIFY(d->isModal());
      QTest::keyClick(d->txtFiltro, Qt::Key_Return);
    });
    QTest::mouseClick(f->btnProcurar1, Qt::LeftButton);
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("3"));
    QCOMPARE(f->txtCategoria->text(), QStringLiteral("PIZZAS"));
    QCOMPARE(estado(f), kOcioso);

    // Open already from the main menu: Procurar brings it forward.
    auto* aberto = FormRegistry::instance(WindowName::frmLocalizar_Categoria);
    aberto->show();
    QTest::mouseClick(f->btnProcurar1, Qt::LeftButton);
    QVERIFY(aberto->isVisible() && !aberto->isModal());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void childOfTheMainFrame() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    MdiPrincipal* w = MDIPrincipal();
    w->resize(1000, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QAction* cadastro = w->findChild<QAction*>(QStringLiteral("mnuCad_Cat"));
    QVERIFY(cadastro && cadastro->isEnabled());
    // The register opens from the menu action, whose shortcut is F5.
    QCOMPARE(cadastro->shortcut(), QKeySequence(Qt::Key_F5));
    cadastro->trigger();
    auto* f = qobject_cast<FrmCategoria*>(RetornaFormulario(WindowName::frmCategoria));
    QVERIFY(f && f->isVisible());
    QVERIFY(f->subWindow());
    QCOMPARE(f->subWindow()->mdiArea(), w->mdiArea);
    QVERIFY(!f->isModal());
    const QRect area = w->mdiArea->viewport()->rect();
    // The sub-window is centred across the client area; its vertical offset is the integer 500/15,
    // 33 px.
    QCOMPARE(f->subWindow()->pos(), QPoint((area.width() - f->subWindow()->width()) / 2, 500 / 15));

    // Another child comes in front; a second click brings the register back.
    QPointer<QWidget> consulta = FormRegistry::instance(WindowName::frmLocalizar_Categoria);
    w->findChild<QAction*>(QStringLiteral("mnuCon_Cat"))->trigger();
    QVERIFY(consulta && consulta->isVisible() && !consulta->isModal());
    // A plain Form with child chrome becomes the active sub-window, covering the register.
    auto* outra = new Form(QStringLiteral("frmOutra"));
    Form::Chrome c;
    c.child = true;
    outra->setChrome(c);
    outra->resize(200, 100);
    outra->show();
    QCOMPARE(w->mdiArea->activeSubWindow(), outra->subWindow());
    QLabel* figura = w->findChild<QLabel*>(QStringLiteral("img_Menu_Categoria"));
    QLabel* realce = w->findChild<QLabel*>(QStringLiteral("img_Menu_Categoria_Over"));
    QTest::mouseMove(figura, QPoint(5, 5));
    QTRY_VERIFY(realce->isVisible());
    QCOMPARE(realce->toolTip(), QStringLiteral("Categoria - F5"));
    // Clicking the highlighted picture returns the same register instance rather than a new one,
    // and makes it the active sub-window again.
    QTest::mouseClick(realce, Qt::LeftButton);
    QCOMPARE(RetornaFormulario(WindowName::frmCategoria), f);
    QCOMPARE(w->mdiArea->activeSubWindow(), f->subWindow());
    // The extra form is unloaded before the main frame is deleted.
    outra->unload();
    delete w;
  }
};

FRUMENTO_TEST_MAIN(TstCategoria)
#include "tst_categoria.moc"
