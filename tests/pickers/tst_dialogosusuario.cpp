/*
 * Exercises the user find and pick dialogs against a freshly opened database that usuarios seeds.
 * Each test starts the program and opens a dialog through openSearchDialog, FormRegistry or a
 * queued modal step. It then drives the dialog with simulated keys and clicks and reads back the
 * list rows, the recorded message boxes and the widgets of the FrmUsuario register. Before each
 * test, init resets the recorded messages, the master credentials and the logged user; after it,
 * cleanup discards pending modal steps and unloads the windows, so no test sees another's state.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/Dados.h"
#include "core/Globals.h"
#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmUsuario.h"
#include "tests/common/Linhas.h"
#include "tests/common/OpenSearchDialog.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/pickers/LinhaVista.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

using namespace LoginTeste;

// The user members of the find and pick dialogs: their own columns, texts,
// filter keys, and what a choice writes into the user register.

namespace {

const WindowName kLocalizar = WindowName::frmLocalizar_Usuario;
const WindowName kSelecionar = WindowName::frmSelecionar_Usuario;

// Flattens the first three columns of each row into "key|name|third", so a whole list compares as
// one QStringList; the third column is the one whose content changes with the filter.
QStringList linhas(const ListaView* lista) {
  QStringList l;
  for (int i = 0; i < lista->rowCount(); ++i) {
    const LinhaVista it{lista, i};
    l << it.text(0) + u'|' + it.text(1) + u'|' + it.text(2);
  }
  return l;
}

// 1 MARIA (level 1), 2 JOSE (2), 4 mariana (3), 6 MÁRCIO (4), 7 ANA with no level.
void usuarios() {
  criaUsuario(1, QStringLiteral("MARIA"), QStringLiteral("S1"), QStringLiteral("MARIA SILVA"), 1);
  criaUsuario(2, QStringLiteral("JOSE"), QStringLiteral("S2"), QStringLiteral("JOSE SOUZA"), 2);
  criaUsuario(4, QStringLiteral("MARI"), QStringLiteral("S4"), QStringLiteral("mariana"), 3);
  criaUsuario(6, QStringLiteral("MARCIO"), QStringLiteral("S6"), QStringLiteral("MÁRCIO"), 4);
  criaUsuario(7, QStringLiteral("ANA"), QStringLiteral("S7"), QStringLiteral("ANA"), QVariant());
  // Only user 4 gets a date, written through the auxiliary connection; findShowsTheUser expects it
  // shown as 30/11/2025 and an empty date label for every other user.
  Executa(QStringLiteral("UPDATE TB_Usuario SET usu_Data = '2025-11-30' WHERE usu_ID = 4"), {}, kCnAuxiliar);
}

}  // namespace

class TstDialogosUsuario : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    strUsuarioMestre.clear();
    strSenhaMestre.clear();
    // Logs in as user 1, MARIA, who is one of the seeded rows.
    intUsuarioLogadoId = 1;
  }
  void cleanup() {
    descartaPassos(this);
    descarregaJanelas();
  }

  // Shared rows for listing and nothingToChoose; each row gives the dialog, its expected title in
  // Label3 and the tooltip of its filter box.
  void dialogs_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("dica");
    QTest::newRow("find") << kLocalizar << "Localizar Usuários"
                          << "Nome do Usuario";
    QTest::newRow("pick") << kSelecionar << "Selecionar Usuários"
                          << "Usuario";
  }

  // Listing and narrowing: the third column shows the login name when the
  // list is first filled and the person's name after any change of the
  // filter, in both dialogs.
  void listing_data() { dialogs_data(); }
  void listing() {
    QFETCH(WindowName, dialogo);
    QFETCH(QString, titulo);
    QFETCH(QString, dica);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    usuarios();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    QCOMPARE(d->findChild<QLabel*>(QStringLiteral("Label3"))->text(), titulo);
    QVERIFY(d->findChild<QGroupBox*>(QStringLiteral("fraUsuario")));
    QCOMPARE(d->Label1->text(), QStringLiteral("Filtro por Nome"));
    QCOMPARE(d->txtFiltro->objectName(), QStringLiteral("txtNome"));
    QCOMPARE(d->txtFiltro->toolTip(), dica);
    QCOMPARE(d->lstLista->objectName(), QStringLiteral("lstSelecionar_Usuario"));
    QCOMPARE(d->lstLista->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Usuario"));
    // Rows come in key order, and on first fill the third column carries the login, for example
    // MARI for key 4.
    const QStringList todos = {"1|MARIA SILVA|MARIA", "2|JOSE SOUZA|JOSE", "4|mariana|MARI", "6|MÁRCIO|MARCIO",
                               "7|ANA|ANA"};
    QCOMPARE(linhas(d->lstLista), todos);
    // A lower-case letter comes in as a capital; a slash or an accented
    // letter is refused.
    typeText(d->txtFiltro, QStringLiteral("m/áa"));
    // Typing m, /, á and a leaves only M and A in the box.
    QCOMPARE(d->txtFiltro->text(), QStringLiteral("MA"));
    // The match ignores letter case, so mariana stays; MÁRCIO drops out because Á does not match
    // A.
    QCOMPARE(linhas(d->lstLista), (QStringList{"1|MARIA SILVA|MARIA SILVA", "4|mariana|mariana"}));
    d->txtFiltro->clear();
    QCOMPARE(linhas(d->lstLista), (QStringList{"1|MARIA SILVA|MARIA SILVA", "2|JOSE SOUZA|JOSE SOUZA",
                                               "4|mariana|mariana", "6|MÁRCIO|MÁRCIO", "7|ANA|ANA"}));
    // Esc does nothing.
    QTest::keyClick(d->txtFiltro, Qt::Key_Escape);
    QVERIFY(d->isVisible());
  }

  void nothingToChoose_data() { dialogs_data(); }
  // No users are seeded here, so the list is empty and Return must raise the not-registered
  // message while the dialog stays open.
  void nothingToChoose() {
    QFETCH(WindowName, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    QTest::keyClick(d->txtFiltro, Qt::Key_Return);
    QTRY_VERIFY(!MessageBox::shown().isEmpty());
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{"Usuario não cadastrado!!!"});
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QCOMPARE(boxes[0].style, 64);
    QVERIFY(d->isVisible());
  }

  // The find dialog from the main menu shows the chosen user in the closed
  // fields of the register, with his rights, and never his password.
  void findShowsTheUser_data() {
    QTest::addColumn<int>("chave");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("cad");
    QTest::addColumn<bool>("rel");
    QTest::newRow("level 1") << 1 << "" << true << true;
    QTest::newRow("level 2") << 2 << "" << true << false;
    // Key 4 is the level 3 user and the only one with a date; level 3 gives only the report right,
    // and level 2 gives only the register right.
    QTest::newRow("level 3, dated") << 4 << "30/11/2025" << false << true;
    QTest::newRow("level 4") << 6 << "" << false << false;
    QTest::newRow("no level: no right") << 7 << "" << false << false;
  }
  void findShowsTheUser() {
    QFETCH(int, chave);
    QFETCH(QString, data);
    QFETCH(bool, cad);
    QFETCH(bool, rel);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    usuarios();
    auto* f = qobject_cast<FrmUsuario*>(FormRegistry::instance(WindowName::frmUsuario));
    QVERIFY(f);
    // What an earlier edit left in the boxes.
    f->txtSenha->setText(QStringLiteral("VELHA"));
    f->ckbCadUsuarios->setChecked(!cad);
    f->ckbRelatorio->setChecked(!rel);
    SearchDialog* d = openSearchDialog(kLocalizar);
    QVERIFY(d);
    // Walks every row and selects the one whose key column equals chave.
    for (int i = 0; i < d->lstLista->rowCount(); ++i)
      if (d->lstLista->text(i, 0) == QString::number(chave)) d->lstLista->setCurrentRow(i);
    QTest::keyClick(d->lstLista, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    // Waits until the find dialog is no longer registered, that is, until it has closed after the
    // choice.
    QTRY_VERIFY(!RetornaFormulario(kLocalizar));
    QCOMPARE(f->txtCodigo->text(), QString::number(chave));
    QCOMPARE(f->lblData->text(), data);
    // The expected login is read from the table itself rather than written into the test.
    QCOMPARE(f->txtUsuario->text(),
             ValorUnico(QStringLiteral("SELECT usu_Usuario FROM TB_Usuario WHERE usu_ID = ?"), {chave}, kCnAuxiliar)
                 .toString());
    // The earlier password must be gone from both boxes.
    QVERIFY(f->txtSenha->text().isEmpty() && f->txtConfirmacao->text().isEmpty());
    QCOMPARE(f->ckbCadUsuarios->isChecked(), cad);
    QCOMPARE(f->ckbRelatorio->isChecked(), rel);
    QVERIFY(!f->fraCodigo->isEnabled() && !f->txtNome->isEnabled() && !f->txtSenha->isEnabled());
  }

  // The pick dialog by Deletar leaves the rights boxes alone; cancelled by
  // its close picture it leaves the register idle.
  void pickFromTheRegister_data() {
    QTest::addColumn<bool>("cancela");
    QTest::newRow("chosen for deletion") << false;
    QTest::newRow("cancelled") << true;
  }
  void pickFromTheRegister() {
    QFETCH(bool, cancela);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    usuarios();
    auto* f = qobject_cast<FrmUsuario*>(FormRegistry::instance(WindowName::frmUsuario));
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    // The step is queued before the click that opens the pick dialog, so it can drive that dialog
    // when it appears.
    naJanela<SearchDialog>(this, kSelecionar, [cancela](SearchDialog* d) {
      if (cancela) {
        fechaPelaImagem(d);
        return;
      }
      // Waits for the first read of the list to finish before choosing, so that row 1 is JOSE in
      // key order.
      QTRY_VERIFY(!d->lstLista->lista()->readingFirst());
      d->lstLista->setCurrentRow(1);
      QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    });
    // Answers No to the deletion question, so nothing is deleted and the register reports the
    // cancel.
    if (!cancela) MessageBox::setNextAnswer(MessageBox::No);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    const QStringList esperado =
        cancela ? QStringList() : QStringList{"Deseja deletar o usuário JOSE ?", " Operação Cancelada !!!"};
    QCOMPARE(textos(MessageBox::takeShown()), esperado);
    // JOSE has level 2, which sets the register right in findShowsTheUser, yet both boxes stay
    // unchecked here.
    QVERIFY(!f->ckbCadUsuarios->isChecked() && !f->ckbRelatorio->isChecked());
    for (QWidget* w :
         {static_cast<QWidget*>(f->fraCodigo), static_cast<QWidget*>(f->txtNome), static_cast<QWidget*>(f->txtUsuario),
          static_cast<QWidget*>(f->txtSenha), static_cast<QWidget*>(f->txtConfirmacao)})
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(f->btnIncluir->isEnabled() && f->btnEditar->isEnabled() && !f->btnSalvar->isEnabled());
    // Only the cancelled case is checked for focus and the default button on btnIncluir.
    if (cancela) {
      QCOMPARE(f->focusWidget(), f->btnIncluir);
      QVERIFY(f->btnIncluir->isDefault());
    }
  }
};

FRUMENTO_TEST_MAIN(TstDialogosUsuario)
#include "tst_dialogosusuario.moc"
