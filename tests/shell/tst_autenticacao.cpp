/*
 * Tests the login window: ordinary and support logins, the attempt counter and the program's end
 * at the third failure, empty boxes, Esc and cancel, and the support tool behind the version
 * label. It also tests the database work run before a login: the name-column migration, the
 * progress window for schema steps, and refusing a file that is not the program's database or that
 * cannot be opened. init resets the global login state and replaces the program's end with a
 * counter, g_encerrou, so a test sees whether the program would end instead of quitting the run;
 * cleanup unloads every window. Each test starts the program with TestProgram and runMain, opens
 * the database and adds users where needed, and drives the window through tenta. It then checks
 * the boxes recorded by MessageBox and the globals left behind.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <functional>

#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/Migracao.h"
#include "core/Schema.h"
#include "platform/FormRegistry.h"
#include "platform/InstanceLock.h"
#include "platform/LocalMessages.h"
#include "platform/MessageBox.h"
#include "shell/FrmAtualizacaoEsquema.h"
#include "shell/FrmAutenticacao.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/ContaPinturas.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

using namespace LoginTeste;

namespace {
// Counts the calls to the end routine that init installs; 1 means the program would have ended
// once.
int g_encerrou = 0;

const QString kInvalidos = QStringLiteral("Usuário ou senha invalidos");

// Both boxes are cleared first, so what is typed is their whole content. The Entrar picture is
// then clicked as the user would.
void tenta(FrmAutenticacao* f, const QString& usuario, const QString& senha) {
  f->txtUsuario->clear();
  f->txtSenha->clear();
  typeText(f->txtUsuario, usuario);
  typeText(f->txtSenha, senha);
  QTest::mouseClick(f->imgEntrar, Qt::LeftButton);
}

QString tipoDeclarado(const QString& tabela, const QString& coluna) {
  QSqlQuery q(cnBanco());
  q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela));
  while (q.next())
    if (q.value(1).toString() == coluna) return q.value(2).toString();
  return {};
}

// Reads the table's root page from sqlite_master. The test compares it before and after a second
// login to show the migrated tables were not rebuilt.
int paginaRaiz(const QString& tabela) {
  return ValorUnico(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"), {tabela})
      .toInt();
}
}  // namespace

class TstAutenticacao : public QObject {
  Q_OBJECT
 private slots:
  // These globals outlive each test function in this process, so each test starts with no
  // attempts, no logged user and no support credentials.
  void init() {
    MessageBox::clear();
    intTentativas = 0;
    g_encerrou = 0;
    setEncerramento([] { ++g_encerrou; });
    strUsuarioLogado.clear();
    strUsuarioMestre.clear();
    strSenhaMestre.clear();
    intUsuarioLogadoId = 0;
  }

  // Each test starts with no window left from the one before.
  void cleanup() { descarregaJanelas(); }

  void goodLoginHandsOverToTheSplash() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaUsuario(7, QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("Ana Maria"), 1);
    // What a support session before a user switch left behind.
    strUsuarioMestre = kSuporteUsuario;
    strSenhaMestre = kSuporteSenha;

    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    QCOMPARE(f->lblVersao->text(), QStringLiteral("Versão 3.2.0"));
    // The boxes upper-case a-z, so "ana"/"s3nha" match the row stored as "ANA" with the hash of
    // "S3NHA".
    tenta(f, QStringLiteral("ana"), QStringLiteral("s3nha"));  // the boxes upper-case a-z

    QCOMPARE(textos(MessageBox::shown()), QStringList());
    // The login window is deleted after it hands over; QTRY waits for that deferred deletion to
    // turn the QPointer null.
    QTRY_VERIFY(f.isNull());
    QVERIFY(RetornaFormulario(WindowName::frmLoad));
    QCOMPARE(strUsuarioLogado, QStringLiteral("Ana Maria"));
    QCOMPARE(intUsuarioLogadoId, 7);
    // The logged user's name reaches the main window's panel 8 while the window stays hidden
    // behind the splash.
    QCOMPARE(MDIPrincipal()->painel(8)->text(), QStringLiteral("Ana Maria"));
    QVERIFY(!MDIPrincipal()->isVisible());
    // An ordinary login clears the support credentials kept from the earlier support session.
    QVERIFY(strUsuarioMestre.isEmpty());
    QVERIFY(strSenhaMestre.isEmpty());
    QCOMPARE(intTentativas, qint16(0));
  }

  // The pictures take no focus, so Enter in either box is the keyboard's way in.
  void enterInEitherBoxLogsIn_data() {
    QTest::addColumn<bool>("naSenha");
    QTest::addColumn<int>("tecla");
    QTest::newRow("password box, Return") << true << int(Qt::Key_Return);
    QTest::newRow("user box, keypad Enter") << false << int(Qt::Key_Enter);
  }
  void enterInEitherBoxLogsIn() {
    QFETCH(bool, naSenha);
    QFETCH(int, tecla);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaUsuario(7, QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("Ana Maria"), 1);
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    typeText(f->txtUsuario, QStringLiteral("ana"));
    typeText(f->txtSenha, QStringLiteral("s3nha"));
    // Only one key is pressed, in the box the row chooses, with both boxes already filled.
    QTest::keyClick(naSenha ? f->txtSenha : f->txtUsuario, Qt::Key(tecla));

    QCOMPARE(textos(MessageBox::shown()), QStringList());
    QTRY_VERIFY(f.isNull());
    QCOMPARE(strUsuarioLogado, QStringLiteral("Ana Maria"));
  }

  // Enter with the user filled and the password empty only asks for the password; the window stays
  // and no attempt is counted.
  void enterWithAnEmptyPasswordAsksForIt() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    typeText(f->txtUsuario, QStringLiteral("ana"));
    QTest::keyClick(f->txtUsuario, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::shown()), QStringList{QStringLiteral("Digite a Senha")});
    QVERIFY(!f.isNull());
    QCOMPARE(intTentativas, qint16(0));
  }

  void supportLoginFromTheSettings() {
    TestProgram p;
    QVERIFY(p.runMain());
    gravaSuporte();
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    // With no user rows, only the hashed support login written to the settings can match, and the
    // lower-case name is upper-cased first.
    tenta(f, kSuporteUsuario.toLower(), kSuporteSenha);  // on an empty user table

    QCOMPARE(textos(MessageBox::shown()), QStringList());
    QTRY_VERIFY(f.isNull());
    // The support login enters as ADMINISTRADOR with id 0, and keeps its own name and password in
    // strUsuarioMestre and strSenhaMestre.
    QCOMPARE(strUsuarioLogado, QStringLiteral("ADMINISTRADOR"));
    QCOMPARE(MDIPrincipal()->painel(8)->text(), QStringLiteral("ADMINISTRADOR"));
    QCOMPARE(strUsuarioMestre, kSuporteUsuario);
    QCOMPARE(strSenhaMestre, kSuporteSenha);
    QCOMPARE(intUsuarioLogadoId, 0);
  }

  void failedLoginIsOneAttempt_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("senha");
    QTest::newRow("wrong password") << "ANA"
                                    << "ERRADA";
    QTest::newRow("unknown user") << "ZECA"
                                  << "S3NHA";
    // "beto" is stored in lower case, but the typed name becomes "BETO", so it finds no row.
    QTest::newRow("stored in lower case") << "beto"
                                          << "S3NHA";
    // CARLA's password is stored as typed and DIRCE's is NULL; neither matches, because the typed
    // password is compared in hashed form.
    QTest::newRow("password stored as typed") << "CARLA"
                                              << "S3NHA";
    QTest::newRow("Null password") << "DIRCE"
                                   << "S3NHA";
    QTest::newRow("support name, wrong password") << "SUPORTE9"
                                                  << "S3NHA";
    // Quote and percent characters must fail like any unknown user, with one ordinary failure.
    QTest::newRow("apostrophe") << "O'BRIEN"
                                << "X";
    QTest::newRow("quote injection") << "' OR '1'='1"
                                     << "X";
    QTest::newRow("percent") << "50%"
                             << "X";
    QTest::newRow("unicode") << QString::fromUtf8("JOÃO ÇÃ ü") << QString::fromUtf8("ção");
  }
  void failedLoginIsOneAttempt() {
    QFETCH(QString, usuario);
    QFETCH(QString, senha);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    gravaSuporte();
    criaUsuario(1, QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("Ana"), 1);
    criaUsuario(2, QStringLiteral("beto"), QStringLiteral("S3NHA"), QStringLiteral("Beto"), 1);
    // With senhaGuardada given, the senha argument is ignored and the value is stored as it is.
    criaUsuario(3, QStringLiteral("CARLA"), {}, QStringLiteral("Carla"), 1, QStringLiteral("S3NHA"));
    // A QVariant built from the QString meta type is valid but null, so criaUsuario stores it as
    // NULL instead of hashing an empty password.
    criaUsuario(4, QStringLiteral("DIRCE"), {}, QStringLiteral("Dirce"), 1, QVariant(QMetaType(QMetaType::QString)));

    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    tenta(f, usuario, senha);

    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{kInvalidos});
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, QStringLiteral("Aviso"));
    QCOMPARE(intTentativas, qint16(1));
    QVERIFY(f);
    // After a failure, focus goes back to the user box with all of its text selected, ready to be
    // retyped.
    QCOMPARE(f->focusWidget(), f->txtUsuario);
    QVERIFY(f->txtUsuario->hasSelectedText());
    QCOMPARE(f->txtUsuario->selectedText(), f->txtUsuario->text());
    QCOMPARE(g_encerrou, 0);
    QVERIFY(strUsuarioLogado.isEmpty());
  }

  void thirdFailureEndsTheProgram() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaUsuario(1, QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("Ana"), 1);
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    for (int i = 1; i <= 2; ++i) {
      tenta(f, QStringLiteral("ANA"), QStringLiteral("NAO"));
      QCOMPARE(textos(MessageBox::takeShown()), QStringList{kInvalidos});
      QCOMPARE(g_encerrou, 0);
    }
    // The third failure shows the usual box, then a critical box (style 16), and calls the end
    // routine exactly once.
    tenta(f, QStringLiteral("ANA"), QStringLiteral("NAO"));
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, kInvalidos);
    QCOMPARE(boxes[1].text, QString::fromUtf8("O Programa será fechado por exceder o numero de tentativas.   \r\n"
                                              "Caso não consiga entrar no sistema entre em\r\n"
                                              "contato com o ADMINISTRADOR do sistema.\r\n"));
    QCOMPARE(boxes[1].style, 16);
    QCOMPARE(boxes[1].title, QString::fromUtf8("Autenticação"));
    QCOMPARE(g_encerrou, 1);
  }

  void emptyBoxesCountNoAttempt_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("foco");
    QTest::newRow("both empty") << ""
                                << "" << QString::fromUtf8("Digite o usuário.") << "txtUsuario";
    QTest::newRow("no user") << ""
                             << "S3NHA" << QString::fromUtf8("Digite o usuário.") << "txtUsuario";
    QTest::newRow("no password") << "ANA"
                                 << ""
                                 << "Digite a Senha"
                                 << "txtSenha";
  }
  void emptyBoxesCountNoAttempt() {
    QFETCH(QString, usuario);
    QFETCH(QString, senha);
    QFETCH(QString, aviso);
    QFETCH(QString, foco);
    TestProgram p;
    QVERIFY(p.runMain());
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    tenta(f, usuario, senha);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{aviso});
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, QStringLiteral("Aviso"));
    // Focus moves to the box that is missing: the user box when both are empty.
    QCOMPARE(f->focusWidget()->objectName(), foco);
    // A warning about an empty box is not an attempt.
    QCOMPARE(intTentativas, qint16(0));
  }

  void escapeAndCancel_data() {
    QTest::addColumn<bool>("cancelar");   // imgCancelar instead of Esc
    QTest::addColumn<bool>("principal");  // the main window is loaded (a user switch)
    QTest::addColumn<int>("encerra");
    QTest::newRow("Esc at start") << false << false << 1;
    // At a user switch the program ends too: the last user's window must
    // not come back without a login.
    QTest::newRow("Esc at a user switch") << false << true << 1;
    QTest::newRow("cancel at start") << true << false << 1;
    QTest::newRow("cancel at a user switch") << true << true << 1;
  }
  void escapeAndCancel() {
    QFETCH(bool, cancelar);
    QFETCH(bool, principal);
    QFETCH(int, encerra);
    TestProgram p;
    QVERIFY(p.runMain());
    // Loading the main window first puts the program in the state of a user switch.
    if (principal) MDIPrincipal();
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    if (cancelar)
      QTest::mouseClick(f->imgCancelar, Qt::LeftButton);
    else
      QTest::keyClick(f->txtUsuario, Qt::Key_Escape);
    QCOMPARE(g_encerrou, encerra);
    // For Esc, the login window must also be gone from the form registry.
    if (!cancelar) QVERIFY(!RetornaFormulario(WindowName::frmAutenticacao));
  }

  void supportTool_data() {
    QTest::addColumn<QString>("ajuste");  // empty: the default
    QTest::addColumn<bool>("existe");
    QTest::newRow("default, missing") << "" << false;
    QTest::newRow("set, missing") << "/nao/existe/suporte" << false;
    QTest::newRow("set, present") << "Suporte/chama.sh" << true;
  }
  void supportTool() {
    QFETCH(QString, ajuste);
    QFETCH(bool, existe);
    TestProgram p;
    QVERIFY(p.runMain());
    // A relative setting is resolved against the program folder; an empty row keeps the default
    // path.
    if (!ajuste.isEmpty()) gravaAjuste(QStringLiteral("Suporte"), QStringLiteral("Ferramenta"), ajuste);
    const QString marca = p.folder() + QStringLiteral("/Suporte/chamado");
    if (existe) {
      QDir().mkpath(p.folder() + QStringLiteral("/Suporte"));
      QFile script(p.folder() + u'/' + ajuste);
      QVERIFY(script.open(QIODevice::WriteOnly));
      // The script creates "chamado" beside itself, so that file appearing proves the tool ran
      // from the resolved path.
      script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/chamado\"\n");
      script.close();
      script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    QTest::mouseClick(f->lblVersao, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    if (existe) {
      QCOMPARE(textos(boxes), QStringList());
      // The script runs as a process of its own, so the marker is waited for.
      QTRY_VERIFY(QFile::exists(marca));
      return;
    }
    QCOMPARE(boxes.size(), 1);
    // Without a setting, the box must name the default tool under the program folder's Suporte
    // folder; a set path must appear as written.
    const QString esperado = ajuste.isEmpty() ? p.folder() + QStringLiteral("/Suporte/TeamViewerQS_pt.exe") : ajuste;
    QVERIFY2(boxes[0].text.endsWith(esperado), qPrintable(boxes[0].text));
  }

  void widensTheNameColumnsOnce() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Version 1 is a database from before the migration.
    QCOMPARE(schemaVersion(kCnBanco), 1);
    // A 90-character item name and a mixed-case product name must come through the rebuild
    // unchanged.
    Executa("INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total) VALUES (5, ?, 2, 10.5, 21)",
            {QString(90, u'x')});
    Executa("INSERT INTO TB_Produto (pro_ID, pro_Categoria, pro_Produto, pro_Preco) VALUES (3, 'PIZZAS', ?, 30)",
            {QString::fromUtf8("Muçarela")});

    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    // Empty boxes still run the migration before the warning about the user.
    QTest::mouseClick(f->imgEntrar, Qt::LeftButton);  // empty boxes: the update runs, then the login's box
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QString::fromUtf8("Digite o usuário.")});

    QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());  // the later steps ran too
    QVERIFY(schemaVersionAtual() >= kVersaoNomeItem100);
    QCOMPARE(tipoDeclarado("TB_Item", "ite_Nome"), QStringLiteral("VARCHAR(100)"));
    QCOMPARE(tipoDeclarado("TB_Produto", "pro_Produto"), QStringLiteral("VARCHAR(100)"));
    QCOMPARE(tipoDeclarado("TB_Item", "ite_Quantidade"), QStringLiteral("INTEGER"));
    // Rows, indexes and the letter-case rule went with the tables.
    QCOMPARE(ValorUnico("SELECT ite_Nome FROM TB_Item WHERE ite_Ono = 5").toString(), QString(90, u'x'));
    QCOMPARE(ValorUnico("SELECT pro_ID FROM TB_Produto WHERE pro_Produto = ?", {QString::fromUtf8("MUÇARELA")}).toInt(),
             3);
    QCOMPARE(ValorUnico("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                        "('IX_Item_Ono', 'IX_Produto_Categoria', 'IX_Produto_Produto')")
                 .toInt(),
             3);
    // No table, index or trigger whose name ends in "_nova" is left behind.
    QCOMPARE(ValorUnico("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%_nova'").toInt(), 0);

    // A migrated database is left alone.
    const int item = paginaRaiz("TB_Item"), produto = paginaRaiz("TB_Produto");
    // A second try must leave both root pages as they were.
    QTest::mouseClick(f->imgEntrar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QString::fromUtf8("Digite o usuário.")});
    QCOMPARE(paginaRaiz("TB_Item"), item);
    QCOMPARE(paginaRaiz("TB_Produto"), produto);
    // Called directly, the migration now reports that it changed nothing.
    QVERIFY(!atualizaTamanhoNomeItem(kCnBanco));
  }

  void aFailedUpdateIsReportedAndTheLoginGoesOn() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaUsuario(1, QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("Ana"), 1);
    // Another computer holds the database's write lock.
    openSqlite(QStringLiteral("outro"), p.databaseFile());
    QSqlQuery(QSqlDatabase::database(QStringLiteral("outro"))).exec(QStringLiteral("BEGIN IMMEDIATE"));

    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    tenta(f, QStringLiteral("ANA"), QStringLiteral("S3NHA"));
    const auto boxes = MessageBox::takeShown();
    // The failed migration gives one box, yet the login goes on and the database stays at version
    // 1.
    QCOMPARE(textos(boxes), QStringList{QString::fromUtf8("Problemas na atualização dos campo Nome Item")});
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QCOMPARE(strUsuarioLogado, QStringLiteral("Ana"));
    QCOMPARE(schemaVersion(kCnBanco), 1);

    // The extra connection is closed and removed, so neither its lock nor its name carries into
    // the next test.
    QSqlDatabase::database(QStringLiteral("outro")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));
  }

  // A database that cannot be opened: its cause is shown once, naming the
  // file, at the window's load and at each try; nobody gets in, not even the
  // support login, until a database opens.
  void loginStaysUntilADatabaseOpens() {
    QTemporaryDir share;
    // The folder does not exist yet, so the database at arquivo cannot be opened until criaBanco
    // creates it.
    const QString pasta = share.path() + QStringLiteral("/servidor/");
    TestProgram p({{"5", pasta}});
    QVERIFY(p.runMain());
    gravaSuporte();
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    const QString arquivo = pasta + QStringLiteral("Frumento.mdb");
    auto umaCausa = [&] {
      const auto boxes = MessageBox::takeShown();
      QCOMPARE(boxes.size(), 1);
      QVERIFY2(boxes[0].text.contains(arquivo), qPrintable(boxes[0].text));
    };
    // One box already comes from the window's load.
    umaCausa();
    for (int i = 0; i < 2; ++i) {
      tenta(f, kSuporteUsuario, kSuporteSenha);
      umaCausa();
      QVERIFY(f && f->isVisible());
      QVERIFY(!RetornaFormulario(WindowName::frmLoad));
      QVERIFY(strUsuarioLogado.isEmpty());
    }
    // Failures caused by the database count as no attempt.
    QCOMPARE(intTentativas, qint16(0));
    // The share comes back: the next try opens it and logs in.
    QVERIFY(criaBanco(arquivo));
    tenta(f, kSuporteUsuario, kSuporteSenha);
    QCOMPARE(textos(MessageBox::shown()), QStringList());
    QTRY_VERIFY(f.isNull());
    QCOMPARE(strUsuarioLogado, QStringLiteral("ADMINISTRADOR"));
  }

  // The steps of a large database take long: they run beside a window that
  // names the step, shows a bar and goes on painting, while the program
  // keeps its one-copy lock; the login then goes on.
  void schemaStepsShowTheirProgress() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    gravaSuporte();
    QCOMPARE(schemaVersion(kCnBanco), 1);
    // The program's one-copy lock, where the start procedure takes it.
    QString trava = privateRuntimeFolder();
    trava = trava.isEmpty() ? QDir::tempPath() + QStringLiteral("/Frumento-%1.lock").arg(::geteuid())
                            : trava + QStringLiteral("/Frumento.lock");
    // The lock must be held by this very process.
    QCOMPARE(InstanceLock::holder(trava), ::getpid());
    // Another counter holds the write lock: the first step waits for it as
    // long as the test wants.
    openSqlite(QStringLiteral("outro"), p.databaseFile());
    QSqlQuery(QSqlDatabase::database(QStringLiteral("outro"))).exec(QStringLiteral("BEGIN IMMEDIATE"));
    // A 30 s busy time-out makes the first step wait on the lock while the window is examined; the
    // old value is restored afterwards.
    const int busy = busyTimeout();
    setBusyTimeout(30000);
    // Rolling back outro's transaction frees the write lock; contains() guards against the
    // connection being gone already.
    auto solta = [] {
      if (QSqlDatabase::contains(QStringLiteral("outro")))
        QSqlQuery(QSqlDatabase::database(QStringLiteral("outro"))).exec(QStringLiteral("ROLLBACK"));
    };

    bool visto = false;
    // The lambda runs once the named window appears, while the steps run.
    naJanela<FrmAtualizacaoEsquema>(this, QStringLiteral("frmAtualizacaoEsquema"), [&](FrmAtualizacaoEsquema* w) {
      // The destructor frees the lock even when a QTRY or QCOMPARE fails and returns early from
      // the lambda, so the step need not wait out its 30 s.
      struct Solta {
        std::function<void()> f;
        ~Solta() { f(); }
      } guarda{solta};
      QTRY_COMPARE(w->lblPasso->text(), QStringLiteral("Ampliando os nomes de itens e produtos"));
      // Each step from version 1 to the current one is worth 1000; for example, a current version
      // of 12 would give a maximum of 11000.
      QCOMPARE(w->pbrPassos->maximum(), (schemaVersionAtual() - 1) * 1000);
      QCOMPARE(w->pbrPassos->value(), 0);
      // It paints while the step runs.
      int pinturas = 0;
      ContaPinturas conta(w, &pinturas);
      w->update();
      // Paint events counted after update() show the window repaints while the step is still
      // blocked.
      QTRY_VERIFY(pinturas > 0);
      // Neither Esc nor a close ends it, and a second copy of the program is refused.
      QTest::keyClick(w, Qt::Key_Escape);
      // close() returns false when the window refuses to close.
      QVERIFY(!w->close());
      QVERIFY(w->isVisible());
      // A second lock on the same path must fail while this process holds it.
      InstanceLock segunda(trava);
      QVERIFY(!segunda.acquire());
      visto = true;
    });
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    tenta(f, kSuporteUsuario, kSuporteSenha);
    // Released again here in case the lambda never ran.
    solta();
    setBusyTimeout(busy);
    QVERIFY(visto);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    QTRY_VERIFY(f.isNull());
    QCOMPARE(strUsuarioLogado, QStringLiteral("ADMINISTRADOR"));
    QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
    // The progress window is unloaded once the steps end.
    QVERIFY(!RetornaFormulario(WindowName::frmAtualizacaoEsquema));
    QSqlDatabase::database(QStringLiteral("outro")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));
  }

  // A step that takes many seconds on a large database (the sales summary
  // filled from every item) moves the bar while it runs, not only between
  // steps; the bar ends full.
  void aLongStepMovesTheBar() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // The database is brought fully up to date before the summary step is undone.
    atualizaTamanhoNomeItem(kCnBanco);
    migraBanco(kCnBanco);
    // The summary taken away again, as before its step: the update fills it.
    const Recordset gatilhos(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                            "'TR\\_%\\_Venda\\_%' ESCAPE '\\'"),
                             {}, kCnBanco);
    // The six TR_..._Venda_... triggers are dropped along with the summary table, so the step from
    // version 10 finds the database as it was before that step.
    QCOMPARE(gatilhos.rows().size(), 6);
    for (const QVariantList& g : gatilhos.rows()) Executa(QStringLiteral("DROP TRIGGER ") + g[0].toString());
    Executa(QStringLiteral("DROP TABLE TB_Venda_Resumo"));
    // Its step (from version 10) and the steps after it run again.
    const int passos = schemaVersionAtual() - 10;
    Executa(QStringLiteral("PRAGMA user_version = 10"));
    // 20000 orders at 50 per day, then 200000 items spread over them (i % 20000 + 1 gives order
    // numbers 1 to 20000), so the summary step has many rows to fill.
    Executa(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO TB_Pedido (ped_Ono, ped_cli_Telefone, ped_Data, ped_Total, ped_Status) "
                       "SELECT i, '3333-0000', date('2024-01-01', '+' || (i / 50) || ' days'), 10, 'CONCLUIDO' "
                       "FROM n"));
    Executa(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                       "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total, ite_cat) "
                       "SELECT i % 20000 + 1, 'PIZZA ' || (i % 300), 1, 10, 10, 'CATEGORIA ' || (i % 7) FROM n"));

    // Another counter holds the write lock until the test watches the bar.
    openSqlite(QStringLiteral("outro"), p.databaseFile());
    QSqlQuery(QSqlDatabase::database(QStringLiteral("outro"))).exec(QStringLiteral("BEGIN IMMEDIATE"));
    const int busy = busyTimeout();
    setBusyTimeout(30000);
    QList<int> valores;
    // Once the summary step is named, the bar's first value is noted and each later change is
    // recorded. Only then is the lock released, so no movement is missed.
    naJanela<FrmAtualizacaoEsquema>(this, QStringLiteral("frmAtualizacaoEsquema"), [&](FrmAtualizacaoEsquema* w) {
      QTRY_COMPARE(w->lblPasso->text(), QStringLiteral("Preenchendo o resumo de vendas"));
      QCOMPARE(w->pbrPassos->maximum(), 1000 * passos);
      valores << w->pbrPassos->value();
      connect(w->pbrPassos, &QProgressBar::valueChanged, this, [&valores](int v) { valores << v; });
      QSqlQuery(QSqlDatabase::database(QStringLiteral("outro"))).exec(QStringLiteral("ROLLBACK"));
    });
    // executa is called directly, with no parent, on the same database file.
    const FrmAtualizacaoEsquema::Resultado r = FrmAtualizacaoEsquema::executa(nullptr, p.databaseFile());
    setBusyTimeout(busy);
    QSqlDatabase::database(QStringLiteral("outro")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("outro"));
    QVERIFY(!r.passos);
    QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
    QVERIFY(!valores.isEmpty());
    QCOMPARE(valores.first(), 0);
    QCOMPARE(valores.last(), 1000 * passos);
    // Values in between, rising.
    QList<int> entre;
    for (int v : valores)
      if (v > 0 && v < 1000 * passos) entre << v;
    // At least three values strictly between 0 and the maximum show the bar moving during steps,
    // not only at their ends.
    QVERIFY2(entre.size() >= 3, qPrintable(QStringLiteral("%1 values between the ends").arg(entre.size())));
    // The bar never moves back.
    QVERIFY(std::is_sorted(valores.begin(), valores.end()));
  }

  // A file under the database's name that is not the program's database is
  // refused at the load and at each try, naming it, and stays as it was.
  void foreignDatabaseFileIsRefused_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("motivo");  // the box's second line, in Portuguese
    QTest::newRow("zero bytes") << 0 << QString::fromUtf8("O arquivo está vazio.");
    QTest::newRow("another program's database") << 1 << "Falta a tabela TB_Cliente.";
    QTest::newRow("no database at all") << 2
                                        << QString::fromUtf8("O conteúdo do arquivo não é o de um banco de dados.");
  }
  void foreignDatabaseFileIsRefused() {
    QFETCH(int, tipo);
    QFETCH(QString, motivo);
    TestProgram p;
    QVERIFY(p.runMain());
    gravaSuporte();
    const QString arquivo = p.databaseFile();
    QVERIFY(QFile::remove(arquivo));
    // Type 0 is an empty file, type 1 a SQLite database without the program's tables, and type 2 a
    // file of repeated text that is not a database.
    if (tipo == 0) writeFile(arquivo, QByteArray());
    if (tipo == 1) {
      openSqlite(QStringLiteral("alheio"), arquivo, true);
      Executa(QStringLiteral("CREATE TABLE clientes (nome TEXT)"), {}, QStringLiteral("alheio"));
      Executa(QStringLiteral("INSERT INTO clientes VALUES ('X')"), {}, QStringLiteral("alheio"));
      QSqlDatabase::database(QStringLiteral("alheio"), false).close();
      QSqlDatabase::removeDatabase(QStringLiteral("alheio"));
      // Any journal left by that connection is removed, so the folder listing reflects only the
      // program's effect.
      QFile::remove(arquivo + QStringLiteral("-journal"));
    }
    if (tipo == 2) writeFile(arquivo, QByteArray("Standard Jet DB\0").repeated(300));
    // The bytes and the folder listing are kept, to show that the refusal changes the file in no
    // way and adds no file beside it.
    const QByteArray antes = bytesOf(arquivo);
    const QDir pasta = QFileInfo(arquivo).dir();
    const QStringList ladoAntes = pasta.entryList(QDir::Files);

    auto recusado = [&] {
      const auto boxes = MessageBox::takeShown();
      QCOMPARE(boxes.size(), 1);
      QCOMPARE(boxes[0].text,
               QStringLiteral("O arquivo %1 não é um banco de dados do Frumento.\r\n%2").arg(arquivo, motivo));
      QCOMPARE(boxes[0].style, int(MessageBox::Critical));
    };
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    recusado();
    tenta(f, kSuporteUsuario, kSuporteSenha);
    recusado();
    QVERIFY(f && f->isVisible());
    QVERIFY(strUsuarioLogado.isEmpty());
    // A refused file leaves the database connection closed.
    QVERIFY(!cnBanco().isOpen());
    QCOMPARE(bytesOf(arquivo), antes);
    QCOMPARE(pasta.entryList(QDir::Files), ladoAntes);  // no journal either
  }

  // Closed through the window manager (Alt+F4, the title bar) the login and
  // the splash end the program, as the cancel picture does; handing over to
  // the splash and to the main window does not.
  void closedByTheWindowManager_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::newRow("login") << WindowName::frmAutenticacao;
    QTest::newRow("splash") << WindowName::frmLoad;
  }
  void closedByTheWindowManager() {
    QFETCH(WindowName, janela);
    TestProgram p;
    QVERIFY(p.runMain());
    gravaSuporte();
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    // For the splash, the login is done first; handing over must not call the end routine.
    if (janela == WindowName::frmLoad) {
      tenta(f, kSuporteUsuario, kSuporteSenha);
      QTRY_VERIFY(f.isNull());
      QCOMPARE(g_encerrou, 0);
    }
    QPointer<QWidget> w = RetornaFormulario(janela);
    QVERIFY(w);
    // QWidget::close sends the same close event that a close from the window manager would.
    QVERIFY(w->close());  // what the window manager's close asks
    QCOMPARE(g_encerrou, 1);
    QTRY_VERIFY(w.isNull());
  }

  // The splash hands over to the main window without ending anything.
  void splashHandsOverWithoutEnding() {
    TestProgram p;
    QVERIFY(p.runMain());
    gravaSuporte();
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    tenta(f, kSuporteUsuario, kSuporteSenha);
    QTRY_VERIFY(f.isNull());
    QPointer<QWidget> splash = RetornaFormulario(WindowName::frmLoad);
    QVERIFY(splash);
    // The splash hands over on its own after a while; the test allows up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
    QVERIFY(MDIPrincipal()->isVisible());
    QCOMPARE(g_encerrou, 0);
  }
};

FRUMENTO_TEST_MAIN(TstAutenticacao)
#include "tst_autenticacao.moc"
