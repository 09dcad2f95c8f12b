/*
 * Drives the delivery-person register through its buttons and keyboard and checks the messages it
 * shows, the state of its buttons and fields, and the rows left in TB_Entregador. Each test starts
 * a fresh TestProgram with its own database, seeds rows with linhaEntregador and opens the
 * register through abre. It then clicks or types and compares the texts queued by MessageBox,
 * taken with takeShown. Stored values are read back through kCnAuxiliar by coluna and chaves. init
 * fixes the clock so the dates shown and stored are known in advance, and cleanup closes every
 * form but the main window before the next test.
 */
#include <QAction>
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
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmEntregador.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"

namespace {

const QString kAviso = QStringLiteral("Aviso");
// The six buttons' letters in the order estado lists them, then open or closed; idle and editing
// differ in every button but the last, Exit, which keeps the same letter.
const QString kOcioso = QStringLiteral("EEEEDE closed");
const QString kEditando = QStringLiteral("DDDDEE open");

FrmEntregador* abre() { return abreRegistro<FrmEntregador>(WindowName::frmEntregador); }

// Builds one string from the six buttons in a fixed order plus open or closed. Open needs all four
// of the code frame, telephone, name and observation enabled, so a single disabled field reads as
// closed.
QString estado(FrmEntregador* f) {
  QString s = botoes({f->btnProcurar1, f->btnIncluir, f->btnEditar, f->btnDeletar, f->btnSalvar, f->btnSair});
  const bool aberto = f->fraCodigo->isEnabled() && f->mskTelefone->isEnabled() && f->txtNome->isEnabled() &&
                      f->txtObservacao->isEnabled();
  return s + (aberto ? QStringLiteral(" open") : QStringLiteral(" closed"));
}

// Chooses the delivery person with that key in the pick dialog, or cancels
// it by its close picture when the key is 0.
void naSelecao(QObject* dono, int chave) { escolheNaSelecao(dono, WindowName::frmSelecionar_Entregador, chave); }

// Reads one column of the row with that key on kCnAuxiliar; the column name is pasted into the SQL
// text while the key is bound as a parameter.
QVariant coluna(const QString& c, int chave) {
  return ValorUnico(QStringLiteral("SELECT %1 FROM TB_Entregador WHERE ent_ID = ?").arg(c), {chave}, kCnAuxiliar);
}
// Gives all keys in ascending order as strings, so tests compare against lists like {"1", "2"}; an
// empty table gives an empty list.
QStringList chaves() {
  QStringList l;
  Recordset rs(QStringLiteral("SELECT ent_ID FROM TB_Entregador ORDER BY ent_ID"), {}, kCnAuxiliar);
  for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) l << rs.value(QStringLiteral("ent_ID")).toString();
  return l;
}

}  // namespace

class TstEntregador : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    // Fixes the clock so the date a new row gets, and the one its label shows, is known.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(18, 0)));
  }
  void cleanup() {
    descartaPassos(this);
    Clock::setFixed(QDateTime());
    // Closes every open form except the main window, then delivers the deferred deletes so closed
    // forms are destroyed before the next test starts; because the main window is kept, mainFrame
    // deletes it itself.
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void adding_data() {
    QTest::addColumn<QList<int>>("existentes");
    QTest::addColumn<int>("nova");
    QTest::addColumn<QString>("telefone");  // typed and stored as it is
    QTest::newRow("first one") << QList<int>{} << 1 << "3333-4444";
    // With keys 3 and 5 stored, the new key is 6, one past the highest, not the free 4; the
    // telephone has small letters to show it is not upper-cased.
    QTest::newRow("after 3 and 5, small letters") << QList<int>{3, 5} << 6 << "99999-1111 ramal b";
  }
  void adding() {
    QFETCH(QList<int>, existentes);
    QFETCH(int, nova);
    QFETCH(QString, telefone);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Names E3 and E5 differ from each other and from the typed name, so the duplicate-name check
    // stays quiet here.
    for (int c : existentes) linhaEntregador(c, QStringLiteral("E%1").arg(c), QString()).insere();
    FrmEntregador* f = abre();
    QVERIFY(f);
    QCOMPARE(estado(f), kOcioso);
    // The design mask until the fields are first emptied.
    QCOMPARE(f->mskTelefone->inputMask(), QStringLiteral("#####-####;_"));
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    QCOMPARE(estado(f), kEditando);
    QVERIFY(f->btnSalvar->isDefault());
    QCOMPARE(f->focusWidget(), f->mskTelefone);
    // The date label shows the fixed clock's day, and its frame stays disabled, so the date cannot
    // be typed.
    QCOMPARE(f->lblData->text(), QStringLiteral("09/03/2026"));
    QVERIFY(!f->fraData->isEnabled());
    // Free text now, kept as typed.
    QVERIFY(f->mskTelefone->inputMask().isEmpty());
    typeText(f->mskTelefone, telefone);
    QCOMPARE(f->mskTelefone->text(), telefone);
    typeText(f->txtNome, QStringLiteral("joão"));
    typeText(f->txtObservacao, QStringLiteral("moto vermelha"));
    // Return in the name box saves, since Save is the default button.
    QTest::keyClick(f->txtNome, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Entregador cadastrado com sucesso")});
    QCOMPARE(f->txtCodigo->text(), QString::number(nova));
    QCOMPARE(estado(f), kOcioso);
    // The telephone comes back exactly as typed, while name and observation come back upper-cased.
    QCOMPARE(coluna("ent_Telefone", nova), QVariant(telefone));
    QCOMPARE(coluna("ent_Nome", nova), QVariant("JOÃO"));
    QCOMPARE(coluna("ent_Observacao", nova), QVariant("MOTO VERMELHA"));
    // Stored as an ISO date.
    QCOMPARE(coluna("ent_Data", nova), QVariant("2026-03-09"));
    // A new row leaves fl_sincroniza null; only the edit test sees it set to S.
    QVERIFY(coluna("fl_sincroniza", nova).isNull());
  }

  void emptyOptionalFields() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmEntregador* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    // Save with no name is refused: the box is titled Aviso, focus goes back to the name and no
    // row is written.
    auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("Informe o nome do Entregador!!!")});
    QCOMPARE(boxes[0].title, kAviso);
    QCOMPARE(f->focusWidget(), f->txtNome);
    QVERIFY(chaves().isEmpty());
    typeText(f->txtNome, QStringLiteral("ANA"));
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Entregador cadastrado com sucesso")});
    // Empty telephone and observation are stored as empty strings, not null, and the first key in
    // an empty table is 1.
    QCOMPARE(coluna("ent_Telefone", 1), QVariant(""));
    QCOMPARE(coluna("ent_Observacao", 1), QVariant(""));
  }

  // While adding, a stored name is announced, kept in the box, and the save
  // is refused; while editing, it is accepted.
  void duplicateName_data() {
    QTest::addColumn<bool>("editando");
    QTest::addColumn<bool>("saindo");
    QTest::addColumn<QStringList>("avisos");
    // Leaving the name box with Tab runs the same duplicate check as saving with Return.
    QTest::newRow("adding, leaving") << false << true << QStringList{"Entregador já esta cadastrado"};
    QTest::newRow("adding, saving") << false << false << QStringList{"Entregador já esta cadastrado"};
    QTest::newRow("editing, saving") << true << false
                                     << QStringList{"Deseja alterar o cadastro do Entregador ZECA ?",
                                                    "Cadastro do Entregador alterado com sucesso"};
  }
  void duplicateName() {
    QFETCH(bool, editando);
    QFETCH(bool, saindo);
    QFETCH(QStringList, avisos);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaEntregador(1, QStringLiteral("ZECA"), QStringLiteral("1111-1111")).insere();
    linhaEntregador(2, QStringLiteral("TONHO"), QStringLiteral("2222-2222")).insere();
    FrmEntregador* f = abre();
    QVERIFY(f);
    if (editando) {
      naSelecao(this, 2);
      QTest::mouseClick(f->btnEditar, Qt::LeftButton);
      // The answer is queued before typing because Return's save asks the confirm question at
      // once.
      MessageBox::setNextAnswer(MessageBox::Yes);
      f->txtNome->clear();
    } else {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    }
    f->txtNome->setFocus();
    // Typed in small letters; afterwards the box holds ZECA, the stored name of row 1.
    typeText(f->txtNome, QStringLiteral("zeca"));
    QTest::keyClick(f->txtNome, saindo ? Qt::Key_Tab : Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), avisos);
    if (editando) {
      // Row 2 is renamed to ZECA even though row 1 already has that name.
      QCOMPARE(coluna("ent_Nome", 2), QVariant("ZECA"));
      return;
    }
    QCOMPARE(f->txtNome->text(), QStringLiteral("ZECA"));
    // QTRY keeps processing events, since focus may only come back to the name box after the
    // warning is handled.
    QTRY_COMPARE(f->focusWidget(), f->txtNome);
    QCOMPARE(estado(f), kEditando);
    // No row was added by the refused save.
    QCOMPARE(chaves(), (QStringList{"1", "2"}));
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
    // fl_sincroniza starts as N so the yes case can show it turned to S and the no case that it
    // stayed.
    linhaEntregador(4, QStringLiteral("ZECA"), QStringLiteral("1111-1111"))
        .com("ent_Data", QStringLiteral("2020-12-25"))
        .com("ent_Observacao", QStringLiteral("BICICLETA"))
        .com("fl_sincroniza", QStringLiteral("N"))
        .insere();
    FrmEntregador* f = abre();
    QVERIFY(f);
    naSelecao(this, 4);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("4"));
    // The stored ISO date is shown as day/month/year.
    QCOMPARE(f->lblData->text(), QStringLiteral("25/12/2020"));
    QCOMPARE(f->mskTelefone->text(), QStringLiteral("1111-1111"));
    QCOMPARE(f->txtObservacao->toPlainText(), QStringLiteral("BICICLETA"));
    QCOMPARE(f->focusWidget(), f->mskTelefone);
    QCOMPARE(estado(f), kEditando);
    f->mskTelefone->clear();
    typeText(f->mskTelefone, QStringLiteral("99999-8888"));
    MessageBox::setNextAnswer(resposta);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("Deseja alterar o cadastro do Entregador ZECA ?"));
    QCOMPARE(boxes[0].style, 68);
    // The registration date never changes.
    QCOMPARE(coluna("ent_Data", 4), QVariant("2020-12-25"));
    if (resposta == MessageBox::Yes) {
      QCOMPARE(boxes[1].text, QStringLiteral("Cadastro do Entregador alterado com sucesso"));
      QCOMPARE(coluna("ent_Telefone", 4), QVariant("99999-8888"));
      // Marked for the online copy.
      QCOMPARE(coluna("fl_sincroniza", 4), QVariant("S"));
      QCOMPARE(estado(f), kOcioso);
    } else {
      // With No, nothing is written and the form stays in editing.
      QCOMPARE(boxes[1].text, QStringLiteral(" Operação cancelada"));
      QCOMPARE(coluna("ent_Telefone", 4), QVariant("1111-1111"));
      QCOMPARE(coluna("fl_sincroniza", 4), QVariant("N"));
      QCOMPARE(estado(f), kEditando);
    }
  }

  void deleting_data() {
    QTest::addColumn<int>("resposta");
    QTest::addColumn<bool>("apagadoAntes");
    QTest::addColumn<QStringList>("avisos");
    QTest::addColumn<QStringList>("restantes");
    QTest::addColumn<QString>("naTela");
    QTest::newRow("yes") << int(MessageBox::Yes) << false
                         << QStringList{"Deseja deletar o(a) Entregador ZECA ?",
                                        "O Entregador ZECA foi deletado com sucesso!!!"}
                         << QStringList{"1", "2"} << "";
    QTest::newRow("no") << int(MessageBox::No) << false
                        << QStringList{"Deseja deletar o(a) Entregador ZECA ?", " Operação cancelada"}
                        << QStringList{"1", "2", "3"} << "3";
    // Row 3 is removed by the auxiliary connection after it is picked and before the question, so
    // Yes finds no row: the message says so and the screen still shows 3.
    QTest::newRow("gone meanwhile") << int(MessageBox::Yes) << true
                                    << QStringList{"Deseja deletar o(a) Entregador ZECA ?",
                                                   "Entregador não cadastrado!!!"}
                                    << QStringList{"1", "2"} << "3";
  }
  void deleting() {
    QFETCH(int, resposta);
    QFETCH(bool, apagadoAntes);
    QFETCH(QStringList, avisos);
    QFETCH(QStringList, restantes);
    QFETCH(QString, naTela);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Two of one name: only the chosen one goes.
    linhaEntregador(1, QStringLiteral("ZECA"), QStringLiteral("1111-1111")).insere();
    linhaEntregador(2, QStringLiteral("TONHO"), QString()).insere();
    linhaEntregador(3, QStringLiteral("ZECA"), QStringLiteral("3333-3333")).insere();
    FrmEntregador* f = abre();
    QVERIFY(f);
    // Clicking Delete below opens the pick dialog; this step picks its third list row, key 3, the
    // second ZECA, so row 1 with the same name must survive.
    naJanela<SearchDialog>(this, WindowName::frmSelecionar_Entregador, [apagadoAntes](SearchDialog* d) {
      d->lstLista->setCurrentRow(2);
      QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
      if (apagadoAntes) Executa(QStringLiteral("DELETE FROM TB_Entregador WHERE ent_ID = 3"), {}, kCnAuxiliar);
    });
    // Queued before the click, since the question is asked during it.
    MessageBox::setNextAnswer(resposta);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), avisos);
    QCOMPARE(chaves(), restantes);
    QCOMPARE(estado(f), kOcioso);
    QCOMPARE(f->txtCodigo->text(), naTela);
  }

  void emptyTable() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmEntregador* f = abre();
    QVERIFY(f);
    // On an empty table, Edit and Delete each stop at the same message and leave the form idle.
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{"Não existem Entregador cadastrado", "Não existem Entregador cadastrado"}));
    QCOMPARE(estado(f), kOcioso);
  }

  // Found from the main menu while the register was never opened: the
  // stored telephone goes in as stored, whatever the first mask.
  void mainFrame() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaEntregador(7, QStringLiteral("ZECA"), QStringLiteral("3333-4444"))
        .com("ent_Data", QStringLiteral("2021-01-31"))
        .insere();
    MdiPrincipal* w = MDIPrincipal();
    w->resize(1100, 800);
    w->show();
    // The main window is shown and exposed before its menu actions are triggered.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QAction* consulta = w->findChild<QAction*>(QStringLiteral("mnuConEntregador"));
    QVERIFY(consulta && consulta->isEnabled());
    consulta->trigger();
    auto* d = qobject_cast<SearchDialog*>(RetornaFormulario(WindowName::frmLocalizar_Entregador));
    QVERIFY(d && d->isVisible() && !d->isModal());
    // Return in the filter box takes row 7, the only row; the dialog then closes, which QTRY waits
    // for.
    QTest::keyClick(d->txtFiltro, Qt::Key_Return);
    QTRY_VERIFY(!RetornaFormulario(WindowName::frmLocalizar_Entregador));

    QAction* cadastro = w->findChild<QAction*>(QStringLiteral("mnuCadEntregador"));
    QVERIFY(cadastro && cadastro->isEnabled());
    QCOMPARE(cadastro->shortcut(), QKeySequence(Qt::Key_F7));
    // F7's action opens the register as a subwindow of the main MDI area, already filled with row
    // 7 and idle.
    cadastro->trigger();
    auto* f = qobject_cast<FrmEntregador*>(RetornaFormulario(WindowName::frmEntregador));
    QVERIFY(f && f->isVisible() && f->subWindow());
    QCOMPARE(f->subWindow()->mdiArea(), w->mdiArea);
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("7"));
    // The telephone shows as stored, although the design mask has five digits before the dash and
    // the stored number has four.
    QCOMPARE(f->mskTelefone->text(), QStringLiteral("3333-4444"));
    QCOMPARE(f->lblData->text(), QStringLiteral("31/01/2021"));
    QCOMPARE(estado(f), kOcioso);
    // cleanup leaves the main window open, so the test deletes it.
    delete w;
  }
};

FRUMENTO_TEST_MAIN(TstEntregador)
#include "tst_entregador.moc"
