/*
 * Drives the user register window through clicks and typing against the program's database. It
 * checks who may grant which rights, how the two rights boxes map to a stored level (both 1, users
 * only 2, reports only 3, neither 4), how passwords are checked and stored, and that logins and
 * names stay unique. The helpers below set the logged-in user through shared globals, create users
 * 1–4 at levels 1–4, open the form, pick a user in the pick dialog and read single columns back
 * through the auxiliary connection. init logs in as user 1, and cleanup resets the clock and the
 * support credentials, so each test starts from the same state.
 */
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Senha.h"
#include "core/Usuario.h"
#include "pickers/SearchDialog.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmUsuario.h"
#include "shell/FrmAutenticacao.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

using namespace LoginTeste;

namespace {

const QString kAviso = QStringLiteral("Aviso");
const QString kJaCadastrado = QStringLiteral("Usuário já esta cadastrado");
// kSemAutoridade is the refusal the save shows. kSufuciente is the wording compared against the
// export menu's refusal; the two are kept apart because their texts differ.
const QString kSemAutoridade = QStringLiteral("Voce não tem autoridade suficiente para executar essa ação");
const QString kSufuciente = QStringLiteral("Voce não tem autoridade sufuciente para executar essa ação");

// Who is logged in: 1-4 the user of that key, 0 the support login, -1 a key
// with no row.
void entraComo(int usuario) {
  // Both support fields are cleared first, so logging in as a user never keeps support credentials
  // left by an earlier call.
  strUsuarioMestre.clear();
  strSenhaMestre.clear();
  // entraComo(3) gives id 3, entraComo(0) gives id 0 plus the support credentials, and
  // entraComo(-1) gives id 99, a key no test creates.
  intUsuarioLogadoId = usuario > 0 ? usuario : (usuario < 0 ? 99 : 0);
  if (usuario == 0) {
    strUsuarioMestre = kSuporteUsuario;
    strSenhaMestre = kSuporteSenha;
  }
}

// Users 1-4 with the levels 1-4 (key = level), logins NIVEL1..NIVEL4.
void criaNiveis() {
  // For n = 1..4 this makes login NIVELn, password Sn, name NIVEL n and level n, so user 3 is
  // NIVEL3 at level 3.
  for (int n = 1; n <= 4; ++n)
    criaUsuario(n, QStringLiteral("NIVEL%1").arg(n), QStringLiteral("S%1").arg(n), QStringLiteral("NIVEL %1").arg(n),
                n);
}

FrmUsuario* abre() { return abreRegistro<FrmUsuario>(WindowName::frmUsuario); }

// The column name is formatted into the SQL text, while the key is bound as a parameter; reads go
// through kCnAuxiliar.
QVariant coluna(int chave, const char* nome) {
  return ValorUnico(QStringLiteral("SELECT %1 FROM TB_Usuario WHERE usu_ID = ?").arg(QLatin1String(nome)), {chave},
                    kCnAuxiliar);
}
// Counts every row; tests use it to show that a refused save inserted nothing.
int usuarios() { return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Usuario"), {}, kCnAuxiliar).toInt(); }

// Chooses the user keyed chave in the pick dialog, or cancels it by its
// close picture when chave is 0.
void naSelecao(QObject* dono, int chave) { escolheNaSelecao(dono, WindowName::frmSelecionar_Usuario, chave); }

// Only a box whose state differs from the one wanted is clicked, so a second call with the same
// values changes nothing.
void marca(FrmUsuario* f, bool cad, bool rel) {
  // As the operator clicks them; a disabled box does not change.
  if (f->ckbCadUsuarios->isChecked() != cad) QTest::mouseClick(f->ckbCadUsuarios, Qt::LeftButton, {}, QPoint(5, 5));
  if (f->ckbRelatorio->isChecked() != rel) QTest::mouseClick(f->ckbRelatorio, Qt::LeftButton, {}, QPoint(5, 5));
}

// Incluir, the four boxes typed, Salvar.
void inclui(FrmUsuario* f, const QString& nome, const QString& login, const QString& senha,
            const QString& confirmacao) {
  // Saving is left to the caller, so a test can tick rights or check the form between typing and
  // Salvar.
  QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
  typeText(f->txtNome, nome);
  typeText(f->txtUsuario, login);
  typeText(f->txtSenha, senha);
  typeText(f->txtConfirmacao, confirmacao);
}

// Editar on the user keyed chave.
bool edita(QObject* dono, FrmUsuario* f, int chave) {
  naSelecao(dono, chave);
  QTest::mouseClick(f->btnEditar, Qt::LeftButton);
  f->activateWindow();
  // Fails when the window never becomes active or the code box shows another key, for example "3"
  // when chave is 4.
  return QTest::qWaitForWindowActive(f) && f->txtCodigo->text() == QString::number(chave);
}

}  // namespace

class TstUsuario : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    // Every test starts as user 1, the level-1 operator once criaNiveis has run, unless it calls
    // entraComo itself.
    entraComo(1);
  }
  void cleanup() {
    descartaPassos(this);
    descarregaJanelas();
    // The fixed clock and the support credentials are global, so they are reset here or the next
    // test would inherit them.
    Clock::setFixed({});
    strUsuarioMestre.clear();
    strSenhaMestre.clear();
  }

  // Which rights the logged-in user may hand out, read when the window loads.
  void rightsBoxesByOperator_data() {
    QTest::addColumn<int>("operador");
    QTest::addColumn<bool>("cad");
    QTest::addColumn<bool>("rel");
    QTest::newRow("level 1") << 1 << true << true;
    QTest::newRow("level 2") << 2 << true << false;
    QTest::newRow("level 3") << 3 << false << false;
    QTest::newRow("level 4") << 4 << false << false;
    QTest::newRow("support login") << 0 << true << true;
    QTest::newRow("no row") << -1 << false << false;
    // User 5 has a Null level and user 6 has level 9; neither enables any box.
    QTest::newRow("Null level") << 5 << false << false;
    QTest::newRow("level out of range") << 6 << false << false;
  }
  void rightsBoxesByOperator() {
    QFETCH(int, operador);
    QFETCH(bool, cad);
    QFETCH(bool, rel);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    gravaSuporte();
    criaNiveis();
    criaUsuario(5, QStringLiteral("SEMNIVEL"), QStringLiteral("S5"), QStringLiteral("SEM NIVEL"), QVariant());
    criaUsuario(6, QStringLiteral("NIVEL9"), QStringLiteral("S6"), QStringLiteral("NIVEL 9"), 9);
    entraComo(operador);
    FrmUsuario* f = abre();
    QVERIFY(f);
    QCOMPARE(f->ckbCadUsuarios->isEnabled(), cad);
    QCOMPARE(f->ckbRelatorio->isEnabled(), rel);
    // The boxes start unticked, whatever the operator may grant.
    QVERIFY(!f->ckbCadUsuarios->isChecked() && !f->ckbRelatorio->isChecked());
    QCOMPARE(f->ckbCadUsuarios->text(), QStringLiteral("Cadastra Usuários"));
    QCOMPARE(f->ckbRelatorio->text(), QStringLiteral("Visualiza Relatórios e Exportar dados"));
    QVERIFY(textos(MessageBox::shown()).isEmpty());
    // Closed fields while idle.
    QVERIFY(!f->fraCodigo->isEnabled() && !f->txtNome->isEnabled() && !f->txtSenha->isEnabled());
  }

  // The boxes give the level on insert and on update.
  void levelMappings_data() {
    QTest::addColumn<bool>("editando");
    QTest::addColumn<bool>("cad");
    QTest::addColumn<bool>("rel");
    QTest::addColumn<int>("nivel");
    for (bool editando : {false, true}) {
      const char* modo = editando ? "update" : "insert";
      QTest::addRow("%s, both", modo) << editando << true << true << 1;
      QTest::addRow("%s, users only", modo) << editando << true << false << 2;
      QTest::addRow("%s, reports only", modo) << editando << false << true << 3;
      QTest::addRow("%s, neither", modo) << editando << false << false << 4;
    }
  }
  void levelMappings() {
    QFETCH(bool, editando);
    QFETCH(bool, cad);
    QFETCH(bool, rel);
    QFETCH(int, nivel);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // With the clock fixed, the date label reads 09/03/2026 and usu_Data stores 2026-03-09.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    criaNiveis();
    FrmUsuario* f = abre();
    QVERIFY(f);
    if (!editando) {
      inclui(f, QStringLiteral("maria josé"), QStringLiteral("maria"), QStringLiteral("abc1"), QStringLiteral("abc1"));
      QCOMPARE(f->lblData->text(), QStringLiteral("09/03/2026"));
      marca(f, cad, rel);
      QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
      QCOMPARE(textos(MessageBox::takeShown()), QStringList{"Usuário cadastrado com sucesso"});
      // Users 1 to 4 already exist, so the new user's key is 5.
      QCOMPARE(f->txtCodigo->text(), QStringLiteral("5"));
      // The typed name "maria josé" is stored upper-case.
      QCOMPARE(coluna(5, "usu_Nome"), QVariant(QStringLiteral("MARIA JOSÉ")));
      QCOMPARE(coluna(5, "usu_Usuario"), QVariant(QStringLiteral("MARIA")));
      QCOMPARE(coluna(5, "usu_Data"), QVariant(QStringLiteral("2026-03-09")));
      // fl_sincroniza stays Null after an insert, while the update path below sets it to "S".
      QVERIFY(coluna(5, "fl_sincroniza").isNull());
      // Only a salted hash is stored, of what the login will compare.
      const QString guardada = coluna(5, "usu_Senha").toString();
      QVERIFY(!guardada.contains(QStringLiteral("ABC1")));
      // The typed "abc1" is checked as "ABC1", so the password is upper-cased before it is hashed.
      QVERIFY(Senha::confere(QStringLiteral("ABC1"), guardada));
      QCOMPARE(coluna(5, "usu_Autoridade").toInt(), nivel);
      QCOMPARE(f->focusWidget(), f->btnIncluir);
      return;
    }
    const QString antes = coluna(4, "usu_Senha").toString();
    QVERIFY(edita(this, f, 4));
    // While editing, the name and login boxes are closed and the focus starts in the password box,
    // which shows nothing of the stored hash.
    QVERIFY(!f->txtNome->isEnabled() && !f->txtUsuario->isEnabled());
    QCOMPARE(f->focusWidget(), f->txtSenha);
    QVERIFY(f->txtSenha->text().isEmpty() && f->txtConfirmacao->text().isEmpty());
    marca(f, cad, rel);
    // Yes answers the question "Deseja alterar", which is asked before the update.
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{"Deseja alterar o usuário NIVEL4 ?", "Usuário alterado com sucesso!!!"}));
    QCOMPARE(coluna(4, "usu_Autoridade").toInt(), nivel);
    QCOMPARE(coluna(4, "fl_sincroniza"), QVariant(QStringLiteral("S")));
    // Empty password boxes keep the stored password.
    QCOMPARE(coluna(4, "usu_Senha").toString(), antes);
    QCOMPARE(coluna(4, "usu_Usuario"), QVariant(QStringLiteral("NIVEL4")));
  }

  // The password: required while adding, confirmed, replaced on an edit
  // only when typed again.
  void passwords_data() {
    QTest::addColumn<bool>("editando");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("confirmacao");
    QTest::addColumn<QString>("aviso");  // empty: saved
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("foco");
    QTest::newRow("adding, none") << false << ""
                                  << ""
                                  << "Informe a senha !!!" << kAviso << "txtSenha";
    QTest::newRow("adding, no confirmation") << false << "x1"
                                             << ""
                                             << "Informe a confirmacao da senha !!!" << kAviso << "txtConfirmacao";
    QTest::newRow("adding, different") << false << "x1"
                                       << "x2"
                                       << "Confirmação esta diferente da senha informada !!!"
                                       << "Usuário"
                                       << "txtConfirmacao";
    // While editing, a confirmation typed without a password still makes the form ask for the
    // password.
    QTest::newRow("editing, only the confirmation") << true << ""
                                                    << "x1"
                                                    << "Informe a senha !!!" << kAviso << "txtSenha";
    QTest::newRow("editing, different") << true << "x1"
                                        << "x2"
                                        << "Confirmação esta diferente da senha informada !!!"
                                        << "Usuário"
                                        << "txtConfirmacao";
    // The only row that saves: both boxes match, so two boxes appear, the question and the success
    // message.
    QTest::newRow("editing, a new one") << true << "nova"
                                        << "nova"
                                        << ""
                                        << ""
                                        << "";
  }
  void passwords() {
    QFETCH(bool, editando);
    QFETCH(QString, senha);
    QFETCH(QString, confirmacao);
    QFETCH(QString, aviso);
    QFETCH(QString, titulo);
    QFETCH(QString, foco);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaNiveis();
    FrmUsuario* f = abre();
    QVERIFY(f);
    const QString antes = coluna(3, "usu_Senha").toString();
    if (editando) {
      QVERIFY(edita(this, f, 3));
      typeText(f->txtSenha, senha);
      typeText(f->txtConfirmacao, confirmacao);
      // Yes is queued only when the save should reach its question. The failing rows show their
      // warning alone, so the password checks run before the question.
      if (aviso.isEmpty()) MessageBox::setNextAnswer(MessageBox::Yes);
    } else {
      inclui(f, QStringLiteral("NOVO"), QStringLiteral("NOVO"), senha, confirmacao);
    }
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    if (aviso.isEmpty()) {
      QCOMPARE(boxes.size(), 2);
      // The typed "nova" is stored hashed as "NOVA", and the box shows the upper-cased text,
      // closed again.
      QVERIFY(Senha::confere(QStringLiteral("NOVA"), coluna(3, "usu_Senha").toString()));
      QVERIFY(f->txtSenha->text() == QStringLiteral("NOVA") && !f->txtSenha->isEnabled());
      return;
    }
    QCOMPARE(textos(boxes), QStringList{aviso});
    QCOMPARE(boxes[0].title, titulo);
    // The focus lands on the box the row names, the one the operator must correct.
    QCOMPARE(f->focusWidget()->objectName(), foco);
    // Nothing was inserted, and user 3's hash is unchanged.
    QCOMPARE(usuarios(), 4);
    QCOMPARE(coluna(3, "usu_Senha").toString(), antes);
  }

  // An operator hands out only the rights he holds; a right the edited user
  // already has stays with him.
  void grantingRights_data() {
    QTest::addColumn<int>("operador");
    QTest::addColumn<int>("mostrado");  // the level the boxes show before Incluir (0: none)
    QTest::addColumn<int>("nivel");     // the new user's level
    QTest::newRow("level 1 gives both") << 1 << 1 << 1;
    QTest::newRow("level 2 never gives reports") << 2 << 1 << 2;
    QTest::newRow("level 2, users only shown") << 2 << 2 << 2;
    QTest::newRow("level 3 gives nothing") << 3 << 1 << 4;
    QTest::newRow("level 3, reports shown") << 3 << 3 << 4;
  }
  void grantingRights() {
    QFETCH(int, operador);
    QFETCH(int, mostrado);
    QFETCH(int, nivel);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaNiveis();
    entraComo(operador);
    FrmUsuario* f = abre();
    QVERIFY(f);
    // Shown by the find dialog, as after looking a user up.
    naJanela<SearchDialog>(this, WindowName::frmLocalizar_Usuario, [mostrado](SearchDialog* d) {
      // Row mostrado - 1 is chosen, so mostrado 3 selects the third row; Procurar then leaves 3 in
      // intAutoridadeCadastro, as asserted below.
      d->lstLista->setCurrentRow(mostrado - 1);
      QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    });
    QTest::mouseClick(f->btnProcurar1, Qt::LeftButton);
    // The found user's level stays in the global, yet the saved level depends only on the
    // operator: a level-3 operator still saves 4 after a level-3 user was shown.
    QCOMPARE(intAutoridadeCadastro, qint16(mostrado));
    inclui(f, QStringLiteral("NOVO"), QStringLiteral("NOVO"), QStringLiteral("X"), QStringLiteral("X"));
    // Both boxes are asked for, but a disabled box ignores the click, so only the operator's own
    // rights get ticked.
    marca(f, true, true);  // the operator ticks what he may
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{"Usuário cadastrado com sucesso"});
    QCOMPARE(coluna(5, "usu_Autoridade").toInt(), nivel);
  }

  // Checked again inside the save: a box ticked while the operator's own
  // level fell meanwhile, or a disabled box's stale tick, writes nothing.
  void escalationRefusedWhenSaving_data() {
    QTest::addColumn<int>("operador");
    QTest::addColumn<int>("rebaixado");  // the operator's level in the table at the save (0: unchanged)
    QTest::addColumn<bool>("editando");
    QTest::newRow("level 2 with a ticked reports box") << 2 << 0 << false;
    QTest::newRow("level 3 with both ticked") << 3 << 0 << false;
    QTest::newRow("level 1 demoted to 4 meanwhile") << 1 << 4 << false;
    QTest::newRow("editing: level 1 demoted to 3") << 1 << 3 << true;
  }
  void escalationRefusedWhenSaving() {
    QFETCH(int, operador);
    QFETCH(int, rebaixado);
    QFETCH(bool, editando);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaNiveis();
    entraComo(operador);
    FrmUsuario* f = abre();
    QVERIFY(f);
    if (editando) {
      QVERIFY(edita(this, f, 4));
    } else {
      inclui(f, QStringLiteral("NOVO"), QStringLiteral("NOVO"), QStringLiteral("X"), QStringLiteral("X"));
    }
    // setChecked ticks even a disabled box, which marca's clicks could not do, so the save
    // receives a stale tick to refuse.
    f->ckbCadUsuarios->setChecked(true);
    f->ckbRelatorio->setChecked(true);
    // The operator's row is lowered between loading the form and saving, for example user 1 to
    // level 4, so only a check made at save time can catch it.
    if (rebaixado)
      Executa(QStringLiteral("UPDATE TB_Usuario SET usu_Autoridade = ? WHERE usu_ID = ?"), {rebaixado, operador},
              kCnAuxiliar);
    if (editando) MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QStringList esperado;
    // When editing, the question comes first and the refusal follows it.
    if (editando) esperado << QStringLiteral("Deseja alterar o usuário NIVEL4 ?");
    esperado << kSemAutoridade;
    QCOMPARE(textos(MessageBox::takeShown()), esperado);
    // No row was added, user 4 keeps level 4, and Salvar stays enabled, so the form remains in
    // adding or editing.
    QCOMPARE(usuarios(), 4);
    QCOMPARE(coluna(4, "usu_Autoridade").toInt(), 4);
    QVERIFY(f->btnSalvar->isEnabled());
  }

  // A level-2 operator saving a level-1 user keeps that user's reports right.
  void keepsRightsTheUserHeld() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaNiveis();
    entraComo(2);
    FrmUsuario* f = abre();
    QVERIFY(f);
    QVERIFY(edita(this, f, 1));
    // User 1 shows both boxes ticked, but the reports box is disabled for a level-2 operator.
    QVERIFY(f->ckbCadUsuarios->isChecked() && f->ckbRelatorio->isChecked() && !f->ckbRelatorio->isEnabled());
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 2);
    // The save goes through and user 1 keeps level 1, so the reports right the operator cannot
    // grant is not lost.
    QCOMPARE(coluna(1, "usu_Autoridade").toInt(), 1);
  }

  // A level-2 operator may edit a level-1 user but not give him a new
  // password (he could log in with it and use the reports right).
  void noNewPasswordForAUserWithMoreRights() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaNiveis();
    entraComo(2);
    const QVariant antes = coluna(1, "usu_Senha");
    FrmUsuario* f = abre();
    QVERIFY(f);
    QVERIFY(edita(this, f, 1));
    typeText(f->txtSenha, QStringLiteral("NOVA"));
    typeText(f->txtConfirmacao, QStringLiteral("NOVA"));
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    // The refusal appears among the boxes, and the stored value equals the one read before.
    QVERIFY(textos(MessageBox::takeShown()).contains(kSemAutoridade));
    QCOMPARE(coluna(1, "usu_Senha"), antes);
  }

  // No two users share a login (any letter case) or a name: on leaving the
  // box, and again inside the save.
  void uniqueLogins_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("saindo");  // leaves the box with Tab; else Enter saves at once
    // The login "nivel2" differs from NIVEL2 only in case and still counts as taken.
    QTest::newRow("login, leaving") << "NOVO"
                                    << "nivel2" << true;
    QTest::newRow("login, saving") << "NOVO"
                                   << "nivel2" << false;
    // The name "Nivel 3" collides with user 3's "NIVEL 3" once case is ignored.
    QTest::newRow("name, saving") << "Nivel 3"
                                  << "OUTRO" << false;
  }
  void uniqueLogins() {
    QFETCH(QString, nome);
    QFETCH(QString, login);
    QFETCH(bool, saindo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaNiveis();
    FrmUsuario* f = abre();
    QVERIFY(f);
    if (saindo) {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
      typeText(f->txtNome, nome);
      f->txtUsuario->setFocus();
      typeText(f->txtUsuario, login);
      // Tab leaves the login box, which runs the check made on leaving.
      QTest::keyClick(f->txtUsuario, Qt::Key_Tab);
      QCOMPARE(textos(MessageBox::takeShown()), QStringList{kJaCadastrado});
      // The taken login is erased and the focus goes back to the login box; QTRY lets the event
      // loop run until the focus returns.
      QVERIFY(f->txtUsuario->text().isEmpty());
      QTRY_COMPARE(f->focusWidget(), f->txtUsuario);
      return;
    }
    // Enter in the name box saves before any box is left.
    inclui(f, nome, login, QStringLiteral("X"), QStringLiteral("X"));
    // Incluir left the focus in the name box, and typeText filled the other boxes without moving
    // it.
    QCOMPARE(f->focusWidget(), f->txtNome);
    QTest::keyClick(f->txtNome, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{kJaCadastrado});
    QCOMPARE(usuarios(), 4);
  }

  void deleting_data() {
    QTest::addColumn<int>("operador");
    QTest::addColumn<QList<int>>("niveis");  // of users 1, 2, ... (the operator is user 1 unless 0)
    QTest::addColumn<int>("chave");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<int>("restantes");
    // User 1 at level 1 deletes user 2 at level 3, leaving one row.
    QTest::newRow("another user") << 1 << QList<int>{1, 3} << 2 << " usuário deletado com sucesso" << 1;
    QTest::newRow("himself") << 1 << QList<int>{1, 1} << 1 << "O usuário conectado ao sistema não pode ser deletado."
                             << 2;
    // Under the support login, with levels 2 and 3, user 1 is the only one whose level registers
    // users, so deleting him is refused.
    QTest::newRow("the last who registers users")
        << 0 << QList<int>{2, 3} << 1 << "O último usuário que cadastra usuários não pode ser deletado." << 2;
    // Here user 2 at level 1 also registers users, so user 1 may be deleted.
    QTest::newRow("another who registers users") << 0 << QList<int>{2, 1} << 1 << " usuário deletado com sucesso" << 1;
  }
  void deleting() {
    QFETCH(int, operador);
    QFETCH(QList<int>, niveis);
    QFETCH(int, chave);
    QFETCH(QString, aviso);
    QFETCH(int, restantes);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    gravaSuporte();
    // User i + 1 gets login Ui+1, password S and level niveis[i]; the list {1, 3} makes U1 at
    // level 1 and U2 at level 3.
    for (int i = 0; i < niveis.size(); ++i)
      criaUsuario(i + 1, QStringLiteral("U%1").arg(i + 1), QStringLiteral("S"), QStringLiteral("USUARIO %1").arg(i + 1),
                  niveis[i]);
    entraComo(operador);
    FrmUsuario* f = abre();
    QVERIFY(f);
    naSelecao(this, chave);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    // The question names the login, as in "Deseja deletar o usuário U2 ?", and the result box
    // follows it.
    QCOMPARE(textos(boxes), (QStringList{QStringLiteral("Deseja deletar o usuário U%1 ?").arg(chave), aviso}));
    QCOMPARE(boxes[0].style, 68);
    QCOMPARE(usuarios(), restantes);
    // Whether deleted or refused, the form returns to idle with its code frame closed and the
    // login box empty.
    QVERIFY(!f->fraCodigo->isEnabled() && f->txtUsuario->text().isEmpty());
  }

  // Taking the user-register right from the last user who holds it.
  void lastRegisteringUserKeepsTheRight() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    gravaSuporte();
    criaUsuario(1, QStringLiteral("U1"), QStringLiteral("S"), QStringLiteral("USUARIO 1"), 1);
    // User 2 at level 3 cannot register users, so user 1 is the last user who can.
    criaUsuario(2, QStringLiteral("U2"), QStringLiteral("S"), QStringLiteral("USUARIO 2"), 3);
    entraComo(0);
    FrmUsuario* f = abre();
    QVERIFY(f);
    QVERIFY(edita(this, f, 1));
    // Unticking the users box while keeping reports would turn level 1 into level 3.
    marca(f, false, true);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{"Deseja alterar o usuário U1 ?",
                          "O último usuário que cadastra usuários não pode perder esse acesso."}));
    // Both levels are unchanged after the refusal.
    QCOMPARE(coluna(1, "usu_Autoridade").toInt(), 1);
    QCOMPARE(coluna(2, "usu_Autoridade").toInt(), 3);
  }

  // A user made here logs in through the login window and meets exactly the
  // rights checks of his level.
  void createdUserLogsIn_data() {
    QTest::addColumn<bool>("cad");
    QTest::addColumn<bool>("rel");
    QTest::newRow("level 1") << true << true;
    QTest::newRow("level 2") << true << false;
    QTest::newRow("level 3") << false << true;
    QTest::newRow("level 4") << false << false;
  }
  void createdUserLogsIn() {
    QFETCH(bool, cad);
    QFETCH(bool, rel);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    gravaSuporte();
    // The support login creates the user, so both rights boxes can be ticked.
    entraComo(0);
    FrmUsuario* f = abre();
    QVERIFY(f);
    if (!cad) {  // someone must keep the user register
      criaUsuario(9, QStringLiteral("GERENTE"), QStringLiteral("G"), QStringLiteral("GERENTE"), 1);
    }
    inclui(f, QStringLiteral("joão"), QStringLiteral("joao"), QStringLiteral("pz42"), QStringLiteral("pz42"));
    marca(f, cad, rel);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{"Usuário cadastrado com sucesso"});
    // The key is read from the code box after the save, to be compared with the id set by the
    // login.
    const int chave = f->txtCodigo->text().toInt();
    // All windows are unloaded and the id is set to 99, so the id checked after the login can only
    // come from the login itself.
    descarregaJanelas();
    entraComo(-1);

    QPointer<FrmAutenticacao> login = frmAutenticacao();
    login->show();
    // Login and password are typed in lower case; the logged-in name is then the stored upper-case
    // "JOÃO".
    typeText(login->txtUsuario, QStringLiteral("joao"));
    typeText(login->txtSenha, QStringLiteral("pz42"));
    QTest::mouseClick(login->imgEntrar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    // The login window is deleted once the login succeeds; the QPointer turning null shows this,
    // and QTRY lets the event loop run the deletion.
    QTRY_VERIFY(login.isNull());
    QCOMPARE(strUsuarioLogado, QStringLiteral("JOÃO"));
    QCOMPARE(intUsuarioLogadoId, chave);

    MdiPrincipal* w = MDIPrincipal();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const auto abriu = [](WindowName janela) {
      QWidget* j = RetornaFormulario(janela);
      return j && j->isVisible();
    };
    // Both the user search and the user register menu items are fired. Without the users right,
    // each gives one refusal, hence two.
    w->findChild<QAction*>(QStringLiteral("mnuConUsu"))->trigger();
    w->findChild<QAction*>(QStringLiteral("mnuUsuario"))->trigger();
    const QStringList recusas = textos(MessageBox::takeShown());
    // The user register and search: the right to register users.
    QCOMPARE(abriu(WindowName::frmLocalizar_Usuario), cad);
    QCOMPARE(abriu(WindowName::frmUsuario), cad);
    QCOMPARE(recusas.size(), cad ? 0 : 2);
    // The exports: the reports right.
    if (rel) naJanela<Form>(this, WindowName::frmExporta_Dados_Cliente, [](Form* e) { e->unload(); });
    w->findChild<QAction*>(QStringLiteral("mnuExp_Cli"))->trigger();
    // Without the reports right, the only box shown is the refusal worded as kSufuciente.
    QCOMPARE(textos(MessageBox::takeShown()), rel ? QStringList() : QStringList{kSufuciente});
    // The register he opens lets him hand out just his own rights.
    if (cad) {
      auto* cadastro = qobject_cast<FrmUsuario*>(RetornaFormulario(WindowName::frmUsuario));
      QVERIFY(cadastro);
      QCOMPARE(cadastro->ckbCadUsuarios->isEnabled(), cad);
      // The register he opens enables the reports box only when he holds both rights.
      QCOMPARE(cadastro->ckbRelatorio->isEnabled(), cad && rel);
    }
  }
};

FRUMENTO_TEST_MAIN(TstUsuario)
#include "tst_usuario.moc"
