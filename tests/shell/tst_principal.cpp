#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/FrmAutenticacao.h"
#include "shell/FrmLoad.h"
#include "shell/IdentificacaoChamadas.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

using namespace LoginTeste;

namespace {
// Incremented by the shutdown hook installed in initTestCase, so a test can see that the program
// would have ended without the test process actually stopping.
int g_encerrou = 0;
// Read by the sound-input probe each time it is asked; a test sets it false to act as a machine
// with no sound input, and init sets it back to true.
bool g_entradaDeSom = true;

// Stands in for a window that another part of the program builds: it notes
// each time it is shown, and a modal one closes itself at once.
class Janela : public Form {
 public:
  explicit Janela(const QString& nome) : Form(nome) { resize(200, 120); }
  // A function-local static shared by every Janela in the run, so the log outlives each window;
  // init empties it before each test.
  static QStringList& mostradas() {
    static QStringList l;
    return l;
  }

 protected:
  void showEvent(QShowEvent* e) override {
    // The name is recorded before the base handler runs, so even a window that unloads itself at
    // once is logged.
    mostradas() << objectName();
    Form::showEvent(e);
    // Queued to the next event-loop turn, so a caller that shows the window modally gets its loop
    // started and then released instead of hanging; with this as the context, the call is dropped
    // if the window is deleted first.
    if (testAttribute(Qt::WA_ShowModal)) QTimer::singleShot(0, this, [this] { unload(); });
  }
};

void registraJanela(WindowName nome) {
  FormRegistry::registerFactory(nome, [nome] {
    // All registrations share this one lambda body, so they share this static map; keying it by
    // name gives each window name its own instance.
    static QHash<QString, QPointer<Janela>> instancias;
    QPointer<Janela>& p = instancias[nome];
    // A fresh window is built when there is none yet, when the last one was deleted (the QPointer
    // is null) or when it was marked unloaded; otherwise the same window is returned again.
    if (!p || p->property("frumento_unloaded").toBool()) p = new Janela(nome);
    return p.data();
  });
}

// The order window as far as the caller hand-off uses it.
class PedidoTeste : public Form {
 public:
  // Only the two members that the caller hand-off touches are given, each with an object name that
  // matches what the hand-off looks for.
  PedidoTeste() : Form(QStringLiteral("frmPedido")) {
    mskTelefone = new QLineEdit(this);
    mskTelefone->setObjectName(QStringLiteral("mskTelefone"));
    tmrBtnProcurar = new QTimer(this);
    tmrBtnProcurar->setObjectName(QStringLiteral("tmrBtnProcurar"));
    tmrBtnProcurar->setInterval(100);
  }
  QLineEdit* mskTelefone;
  QTimer* tmrBtnProcurar;
};

// A register-like window that lives in the main frame's client area.
class JanelaFilha : public Form {
 public:
  // Setting child together with a place puts the window inside the main frame's MDI area;
  // childWindowsLiveInTheClientArea checks where each place puts it.
  JanelaFilha(const QString& nome, Place lugar) : Form(nome) {
    Chrome c;
    c.child = true;
    c.place = lugar;
    setChrome(c);
    resize(300, 200);
    // The Design place keeps this position, which the child-window test expects as (40, 30).
    move(40, 30);
  }
};

PedidoTeste* pedidoTeste() {
  // The same QPointer is handed over on every call, so the frmPedido factory and direct calls in
  // callerHandOff reach one window.
  static QPointer<PedidoTeste> p;
  return globalForm(p);
}

// The two refusal texts differ by a single word; which one a refusal shows depends on the entry
// used, as set out in the rightsChecks table.
const QString kSuficiente = QString::fromUtf8("Voce não tem autoridade suficiente para executar essa ação");
const QString kSufuciente = QString::fromUtf8("Voce não tem autoridade sufuciente para executar essa ação");

// findChild matches on object name and returns null when nothing matches, so a mistyped name fails
// at its first use.
QAction* acao(MdiPrincipal* w, const char* nome) { return w->findChild<QAction*>(QString::fromLatin1(nome)); }
QLabel* rotulo(MdiPrincipal* w, const QString& nome) { return w->findChild<QLabel*>(nome); }

// Four users with the levels 1 to 4 (usu_ID = level).
void criaNiveis() {
  // usu_ID equals the level, which lets entraComo(n) pick the level-n user simply by id.
  for (int n = 1; n <= 4; ++n)
    criaUsuario(n, QStringLiteral("NIVEL%1").arg(n), QStringLiteral("S%1").arg(n), QStringLiteral("Nível %1").arg(n),
                n);
}

// usuario: 1-4 a user of that level, 0 the support login, -1 a user with no row.
void entraComo(int usuario) {
  // The support credentials are cleared first so a support login from an earlier call does not
  // linger under a normal user.
  strUsuarioMestre.clear();
  strSenhaMestre.clear();
  // Levels 1 to 4 use their own id and support uses 0; -1 becomes 99, an id that criaNiveis never
  // writes, so no user row backs it.
  intUsuarioLogadoId = usuario > 0 ? usuario : 0;
  if (usuario == 0) {
    strUsuarioMestre = kSuporteUsuario;
    strSenhaMestre = kSuporteSenha;
  }
  if (usuario < 0) intUsuarioLogadoId = 99;
}
}  // namespace

class TstPrincipal : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Shutdown is replaced by a counter for the whole run so that a test which ends the program
    // does not end the test binary.
    setEncerramento([] { ++g_encerrou; });
    setEntradaDeSom([] { return g_entradaDeSom; });
    // The user windows are the program's own; the others stand-ins.
    for (WindowName nome :
         {WindowName::frmExporta_Dados_Cliente, WindowName::frmRelatorio_Pedido, WindowName::frmCliente})
      registraJanela(nome);
    // The order window is the test's own PedidoTeste, so the hand-off and the image menu open the
    // same shared window.
    FormRegistry::registerFactory(WindowName::frmPedido, [] { return pedidoTeste(); });
  }

  void init() {
    MessageBox::clear();
    Janela::mostradas().clear();
    g_encerrou = 0;
    g_entradaDeSom = true;
    intTentativas = 0;
    // Every test starts logged in as level 1 unless it chooses another user.
    entraComo(1);
  }

  void cleanup() {
    descarregaJanelas();
    // The fixed clock is reset with an empty date-time so a time fixed by one test does not carry
    // into the next.
    Clock::setFixed({});
  }

  void rightsChecks_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QString>("recusa");  // empty: the window opens
    // Each entry gives the refusal text and one refusal flag per kind of user, in the same order
    // as usuarios below.
    const struct {
      const char* entrada;
      QString texto;
      bool recusa[6];  // levels 1-4, support login, no row
    } casos[] = {
        // Only levels 1 and 2 hold the right to register users.
        {"mnuUsuario", kSuficiente, {false, false, true, true, false, true}},
        {"F6", kSuficiente, {false, false, true, true, false, true}},
        {"mnuConUsu", kSufuciente, {false, false, true, true, false, true}},
        {"img_Menu_Usuario", kSufuciente, {false, false, true, true, true, true}},
        {"mnuExp_Cli", kSufuciente, {false, true, false, true, false, true}},
        {"mnuRel", kSufuciente, {false, true, false, true, false, true}},
    };
    // Matches the refusal columns: levels 1 to 4, then 0 for the support login and -1 for the user
    // with no row. For example, img_Menu_Usuario with the support login reads recusa[4] = true and
    // expects kSufuciente, while mnuUsuario reads false there and expects the window to open.
    const int usuarios[6] = {1, 2, 3, 4, 0, -1};
    const char* nomes[6] = {"level 1", "level 2", "level 3", "level 4", "support login", "no row"};
    // Six entries times six users make 36 rows.
    for (const auto& c : casos)
      for (int i = 0; i < 6; ++i)
        QTest::addRow("%s, %s", c.entrada, nomes[i])
            << QString::fromLatin1(c.entrada) << usuarios[i] << (c.recusa[i] ? c.texto : QString());
  }
  void rightsChecks() {
    QFETCH(QString, entrada);
    QFETCH(int, usuario);
    QFETCH(QString, recusa);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Support credentials are written before entraComo(0), so the support login has a stored login
    // to match.
    gravaSuporte();
    criaNiveis();
    entraComo(usuario);
    MdiPrincipal* w = MDIPrincipal();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    WindowName janela;
    if (entrada == QLatin1String("img_Menu_Usuario")) {
      janela = WindowName::frmUsuario;
      // The pointer visits the empty client area first so the picture then gets a fresh enter;
      // only the lit "_Over" copy, which hover brings up, opens the window.
      QTest::mouseMove(w->mdiArea->viewport(), QPoint(300, 300));
      QTest::mouseMove(rotulo(w, entrada), QPoint(5, 5));
      QTRY_VERIFY(rotulo(w, entrada + QStringLiteral("_Over"))->isVisible());
      QTest::mouseClick(rotulo(w, entrada + QStringLiteral("_Over")), Qt::LeftButton);
    } else if (entrada == QLatin1String("mnuRel")) {
      janela = WindowName::frmRelatorio_Pedido;
      // Emitting aboutToShow runs the report menu's rights check without popping the menu up; QTRY
      // waits until either a refusal box appears or the item is enabled.
      emit w->mnuRel->aboutToShow();
      QTRY_VERIFY(!MessageBox::shown().isEmpty() || acao(w, "mnu_Rel_Ped_Todos_Pedidos")->isEnabled());
      QCOMPARE(acao(w, "mnu_Rel_Ped_Todos_Pedidos")->isEnabled(), recusa.isEmpty());
      acao(w, "mnu_Rel_Ped_Todos_Pedidos")->trigger();
    } else if (entrada == QLatin1String("F6")) {
      janela = WindowName::frmUsuario;
      // F6 goes to the active window, so the frame must really be active before the key is sent.
      w->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(w));
      QTest::keyClick(w, Qt::Key_F6);
    } else {
      // The remaining entries are menu actions whose object names equal the entry.
      janela = entrada == QLatin1String("mnuUsuario")  ? WindowName::frmUsuario
               : entrada == QLatin1String("mnuConUsu") ? WindowName::frmLocalizar_Usuario
                                                       : WindowName::frmExporta_Dados_Cliente;
      acao(w, entrada.toLatin1().constData())->trigger();
    }

    const auto boxes = MessageBox::takeShown();
    const bool real = janela.latin1().endsWith(QLatin1String("Usuario"));
    const auto aberta = [&] {
      QWidget* j = RetornaFormulario(janela);
      return j && j->isVisible();
    };
    if (recusa.isEmpty()) {
      QCOMPARE(textos(boxes), QStringList());
      if (real)
        QVERIFY(aberta());
      else
        QCOMPARE(Janela::mostradas(), QStringList{janela});
      return;
    }
    QCOMPARE(textos(boxes), QStringList{recusa});
    QCOMPARE(boxes[0].style, 16);
    QCOMPARE(boxes[0].title, QString::fromUtf8("Usuário"));
    QCOMPARE(Janela::mostradas(), QStringList());
    QVERIFY(!aberta());
  }

  void aReportItemChecksAgain() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaNiveis();
    MdiPrincipal* w = MDIPrincipal();
    // Opening the menu as level 1 enables the item; the switch to level 2 then happens with no new
    // aboutToShow, so only a check made at trigger time can refuse it, and level 2 is refused
    // reports in the rights table.
    emit w->mnuRel->aboutToShow();
    QTRY_VERIFY(acao(w, "mnu_Rel_Ped_Todos_Pedidos")->isEnabled());
    entraComo(2);  // another user, the menu not opened since
    acao(w, "mnu_Rel_Ped_Todos_Pedidos")->trigger();
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{kSufuciente});
    QCOMPARE(Janela::mostradas(), QStringList());
  }

  void callerHandOff_data() {
    QTest::addColumn<QStringList>("chamadas");
    QTest::addColumn<bool>("aberta");       // the order window is open before the calls
    QTest::addColumn<QString>("digitado");  // what its telephone box holds then
    QTest::addColumn<QString>("telefone");  // the box afterwards; empty: no order window
    QTest::addColumn<bool>("procura");      // the search timer is on
    QTest::newRow("blanks only") << QStringList{"   "} << false << ""
                                 << "" << false;
    QTest::newRow("6 characters") << QStringList{"12345#"} << false << ""
                                  << "12345#" << true;
    // As the rows show, the 13- and 14-character calls end up as "3333-4444" and "98765-4321"
    // after the hand-off, while the 6-character call is passed through whole.
    QTest::newRow("13 characters") << QStringList{"001133334444#"} << false << ""
                                   << "3333-4444" << true;
    QTest::newRow("14 characters") << QStringList{"0011987654321#"} << false << ""
                                   << "98765-4321" << true;
    QTest::newRow("open and empty") << QStringList{"001133334444#"} << true << ""
                                    << "3333-4444" << true;
    // An open window that already holds a number keeps it and starts no search, whereas an open
    // but empty window takes the call.
    QTest::newRow("open with a number") << QStringList{"001133334444#"} << true << "5555-6666"
                                        << "5555-6666" << false;
    // With the window already filled by the first call, the second call is dropped and the first
    // number stays.
    QTest::newRow("second call dropped") << QStringList{"001133334444#", "0011987654321#"} << false << ""
                                         << "3333-4444" << true;
  }
  void callerHandOff() {
    QFETCH(QStringList, chamadas);
    QFETCH(bool, aberta);
    QFETCH(QString, digitado);
    QFETCH(QString, telefone);
    QFETCH(bool, procura);
    TestProgram p;
    QVERIFY(p.runMain());
    MdiPrincipal* w = MDIPrincipal();
    if (aberta) {
      pedidoTeste()->show();
      pedidoTeste()->mskTelefone->setText(digitado);
    }
    // Calls are fed straight to the frame's caller-number handler, one after another, as the
    // caller-ID device would deliver them.
    for (const QString& c : chamadas) w->tonaviBoxX1_OnCallerNumber(c);

    // The static_cast is sound because the frmPedido factory only ever returns a PedidoTeste.
    auto* pedido = static_cast<PedidoTeste*>(RetornaFormulario(WindowName::frmPedido));
    if (telefone.isEmpty()) {
      QVERIFY(!pedido);
      return;
    }
    QVERIFY(pedido);
    QCOMPARE(pedido->mskTelefone->text(), telefone);
    QCOMPARE(pedido->tmrBtnProcurar->isActive(), procura);
    QVERIFY(pedido->isVisible());
  }

  void switchUser_data() {
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<int>("tentativasAntes");
    QTest::newRow("another user") << "BETO"
                                  << "B2" << 0;
    // Failures count for the whole run, across logins.
    QTest::newRow("third failure of the run") << "BETO"
                                              << "ERRADA" << 2;
  }
  void switchUser() {
    QFETCH(QString, usuario);
    QFETCH(QString, senha);
    QFETCH(int, tentativasAntes);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    gravaSuporte();
    criaUsuario(2, QStringLiteral("BETO"), QStringLiteral("B2"), QStringLiteral("Beto"), 3);
    entraComo(0);
    // Presets the run's failure count; with 2, one more wrong password makes the third failure.
    intTentativas = qint16(tentativasAntes);
    MdiPrincipal* w = MDIPrincipal();
    w->show();
    acao(w, "mnuUsuario")->trigger();
    QPointer<QWidget> cadastro = RetornaFormulario(WindowName::frmUsuario);
    QVERIFY(cadastro && cadastro->isVisible());

    bool viuLogin = false, principalEscondida = false, cadastroDescarregado = false;
    // mnuUsu_Tro_Click shows the login modally and waits, so this zero-delay timer runs inside the
    // login's loop; the checks capture the state while the login is up, and the click then closes
    // it.
    QTimer::singleShot(0, [&] {
      QPointer<FrmAutenticacao> login = static_cast<FrmAutenticacao*>(RetornaFormulario(WindowName::frmAutenticacao));
      viuLogin = login && login->isModal();
      // Hidden in the notification area, or minimised where there is none.
      principalEscondida = (!w->isVisible() || w->isMinimized()) && blnPrincipalVisivel == 0;
      cadastroDescarregado = !RetornaFormulario(WindowName::frmUsuario);
      if (!login) return;
      typeText(login->txtUsuario, usuario);
      typeText(login->txtSenha, senha);
      QTest::mouseClick(login->imgEntrar, Qt::LeftButton);
      // After the third failure the program ends through the hook, which here only counts;
      // unloading the login lets mnuUsu_Tro_Click return so the test can go on.
      if (login && tentativasAntes) login->unload();  // the ended program's login goes with it
    });
    w->mnuUsu_Tro_Click();

    QVERIFY(viuLogin);
    QVERIFY(principalEscondida);
    QVERIFY(cadastroDescarregado);
    if (tentativasAntes) {
      // Two boxes appear and only the second, titled Autenticação, is checked here.
      QCOMPARE(MessageBox::shown().size(), 2);
      QCOMPARE(MessageBox::shown()[1].title, QString::fromUtf8("Autenticação"));
      QCOMPARE(g_encerrou, 1);
      return;
    }
    QCOMPARE(textos(MessageBox::shown()), QStringList());
    QCOMPARE(strUsuarioLogado, QStringLiteral("Beto"));
    QCOMPARE(intUsuarioLogadoId, 2);
    QVERIFY(strUsuarioMestre.isEmpty());
    // Panel 8 of the status bar shows the name of the logged-in user.
    QCOMPARE(w->painel(8)->text(), QStringLiteral("Beto"));
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
    QCOMPARE(blnPrincipalVisivel, 1);
    // After the login the splash runs again and then removes itself.
    QTRY_VERIFY(!RetornaFormulario(WindowName::frmLoad));
    // Back as the start shows it, also where it was minimised for want of
    // a notification area.
    QVERIFY(!w->isMinimized());
    QVERIFY(w->isMaximized());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(w));
    // The new user's rights apply: level 3 may not register users.
    acao(w, "mnuUsuario")->trigger();
    QCOMPARE(textos(MessageBox::shown()), QStringList{kSuficiente});
    QVERIFY(!RetornaFormulario(WindowName::frmUsuario));
  }

  void callerIdentificationWarnings_data() {
    QTest::addColumn<QString>("bina");
    QTest::addColumn<bool>("entrada");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<QString>("aviso");  // empty: none
    const QString som = QString::fromUtf8(
        "O Sistema não identificou uma placa de SOM ou a mesma não esta funcionando.\r\n"
        "O programa sera inicializado sem a função de identificação automatica.");
    const QString e001 = QString::fromUtf8(
        "Não foi localizado um componente do sistema.\r\n"
        "O programa sera inicializado sem a função de identificação automatica.\r\nID: E001");
    QTest::newRow("no sound input") << "S" << false << true << som;
    QTest::newRow("no plug-in") << "S" << true << false << e001;
    QTest::newRow("all there") << "S" << true << true << "";
    QTest::newRow("lower-case s") << "s" << false << false << "";
    QTest::newRow("off") << "N" << false << false << "";
    QTest::newRow("empty") << "" << false << false << "";
  }
  void callerIdentificationWarnings() {
    QFETCH(QString, bina);
    QFETCH(bool, entrada);
    QFETCH(bool, plugin);
    QFETCH(QString, aviso);
    // Setting key 13 switches caller identification on; only an upper-case "S" does, as the
    // "lower-case s" row shows.
    TestProgram p({{"13", bina}});
    QVERIFY(p.runMain());
    g_entradaDeSom = entrada;
    if (plugin) {
      // The plug-in counts as present when the file TonaviPlugIn/PlugInTonavi exists in the
      // program folder; an empty file is enough.
      QDir().mkpath(p.folder() + QStringLiteral("/TonaviPlugIn"));
      QFile f(p.folder() + QStringLiteral("/TonaviPlugIn/PlugInTonavi"));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The splash warns, then the main window's load warns again.
    frmLoad()->Timer1->stop();
    MDIPrincipal();
    const auto boxes = MessageBox::takeShown();
    if (aviso.isEmpty()) {
      QCOMPARE(textos(boxes), QStringList());
      return;
    }
    // The same warning comes once from the splash and once from the main window's load.
    QCOMPARE(textos(boxes), (QStringList{aviso, aviso}));
    for (const auto& b : boxes) {
      QCOMPARE(b.style, 0);
      QCOMPARE(b.title, QStringLiteral("Frumento"));
    }
  }

  // The operator is slow to answer the main window's box while the splash
  // fills: the box comes once from the splash and once from the main
  // window's load, and there is one main window.
  void soundCardBoxTwiceThroughTheLogin() {
    TestProgram p({{"13", "S"}});
    QVERIFY(p.runMain());
    p.openDatabase();
    criaUsuario(2, QStringLiteral("BETO"), QStringLiteral("B2"), QStringLiteral("Beto"), 1);
    g_entradaDeSom = false;
    // Static so that the capture-less hook lambda can reach it; it is reset here because the
    // static lives for the whole run.
    static int caixas;
    caixas = 0;
    // The answer to the second box waits until the splash is over.
    MessageBox::setHook([](const MessageBox::Shown&) {
      // Only the second box, the main window's, waits: it blocks inside the hook until the splash
      // has gone, as an operator who is slow to answer.
      if (++caixas != 2) return;
      if (!QTest::qWaitFor([] { return !RetornaFormulario(WindowName::frmLoad); }, 20000))
        qWarning("the splash did not end while the box was open");
    });
    // The scope guard removes the hook even when a failing check returns early, so it cannot leak
    // into later tests.
    const auto semGancho = qScopeGuard([] { MessageBox::setHook(nullptr); });
    FrmAutenticacao* login = frmAutenticacao();
    login->show();
    QVERIFY(QTest::qWaitForWindowExposed(login));
    typeText(login->txtUsuario, QStringLiteral("BETO"));
    typeText(login->txtSenha, QStringLiteral("B2"));
    QTest::mouseClick(login->imgEntrar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!RetornaFormulario(WindowName::frmLoad), 20000);
    const QString som = QString::fromUtf8(
        "O Sistema não identificou uma placa de SOM ou a mesma não esta funcionando.\r\n"
        "O programa sera inicializado sem a função de identificação automatica.");
    QCOMPARE(textos(MessageBox::takeShown()), (QStringList{som, som}));
    QList<QWidget*> principais;
    // Top-level windows named MDIPrincipal are counted to check that the slow box did not lead to
    // a second main window.
    for (QWidget* j : QApplication::topLevelWidgets())
      if (j->objectName() == QLatin1String("MDIPrincipal")) principais << j;
    QCOMPARE(principais.size(), 1);
    QVERIFY(principais[0]->isVisible());
  }

  void splashFillsThenShowsTheMainWindow() {
    // Keys 1 and 2 supply the owner and company names that the splash labels show.
    TestProgram p({{"1", "Dono"}, {"2", "Pizzaria X"}});
    QVERIFY(p.runMain());
    QPointer<FrmLoad> s = frmLoad();
    s->Timer1->stop();
    QCOMPARE(s->lblVersion->text(), QString::fromUtf8("Versão 3.1.9"));
    QCOMPARE(s->lblNomeRegistro->text(), QStringLiteral("Dono"));
    QCOMPARE(s->lblEmpresa->text(), QStringLiteral("Pizzaria X"));
    // Each tick adds one percent: after 99 ticks the frame is still hidden, the 100th shows it and
    // the splash then deletes itself, which nulls the QPointer.
    s->Timer1_Timer();
    QCOMPARE(s->Label2->text(), QStringLiteral("1% Carregando..."));
    for (int i = 2; i < 100; ++i) s->Timer1_Timer();
    QVERIFY(!MDIPrincipal()->isVisible());
    s->Timer1_Timer();
    QCOMPARE(s->Label2->text(), QStringLiteral("100% Carregando..."));
    QVERIFY(MDIPrincipal()->isVisible());
    QTRY_VERIFY(s.isNull());
  }

  void background_data() {
    QTest::addColumn<QString>("chave9");
    QTest::addColumn<QByteArray>("conteudo");  // written to Imagens/<chave9> unless empty
    QTest::addColumn<bool>("mostra");
    QTest::newRow("shipped picture") << "Fundo.svg" << QByteArray() << true;
    QTest::newRow("a photo") << "foto.png" << QByteArray("png") << true;
    QTest::newRow("key empty, folder has files") << "" << QByteArray() << false;
    QTest::newRow("file missing") << "nao_existe.png" << QByteArray() << false;
    QTest::newRow("not a picture") << "ruim.png" << QByteArray("\x01\x02 nada") << false;
  }
  void background() {
    QFETCH(QString, chave9);
    QFETCH(QByteArray, conteudo);
    QFETCH(bool, mostra);
    TestProgram p({{"9", chave9}});
    QVERIFY(p.runMain());
    const QString arquivo = p.folder() + QStringLiteral("/Imagens/") + chave9;
    // The "png" marker means a real 40 by 30 red PNG is saved; any other non-empty content is
    // written as raw bytes, which do not form a usable picture.
    if (conteudo == "png") {
      QImage img(40, 30, QImage::Format_RGB32);
      img.fill(Qt::red);
      QVERIFY(img.save(arquivo));
    } else if (!conteudo.isEmpty()) {
      QFile f(arquivo);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(conteudo);
    }
    MdiPrincipal* w = MDIPrincipal();
    // imagemFundo returns the path only when the picture is shown and is empty otherwise; no row
    // produces a box.
    QCOMPARE(w->imagemFundo(), mostra ? arquivo : QString());
    QCOMPARE(textos(MessageBox::shown()), QStringList());
  }

  void loadSetsTheStatusBarAndFlags() {
    TestProgram p;
    QVERIFY(p.runMain());
    // With the clock fixed at 14:07:09 the time panel reads "14:07", which shows that seconds are
    // dropped.
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    // Cleared first, so that a true value afterwards shows that the load itself sets it.
    blnAlertaAniversario = false;
    MdiPrincipal* w = MDIPrincipal();
    QCOMPARE(w->windowTitle(), QStringLiteral("Frumento - Menu Principal"));
    QCOMPARE(w->painel(2)->text(), QStringLiteral("Frumento 3.2.0"));
    QCOMPARE(w->painel(10)->text(), QStringLiteral("05/03/2025"));
    QCOMPARE(w->painel(12)->text(), QStringLiteral("14:07"));
    QCOMPARE(blnPrincipalVisivel, 1);
    QVERIFY(blnAlertaAniversario);
    QVERIFY(acao(w, "mnuAlertaAniversariante")->isChecked());
    // Moving the clock past midnight changes the date; QTRY waits for the status bar to refresh on
    // its own.
    Clock::setFixed(QDateTime(QDate(2025, 3, 6), QTime(0, 1)));
    QTRY_COMPARE(w->painel(10)->text(), QStringLiteral("06/03/2025"));
    QCOMPARE(w->painel(12)->text(), QStringLiteral("00:01"));
  }

  void closingHidesTheWindow() {
    TestProgram p;
    QVERIFY(p.runMain());
    MdiPrincipal* w = MDIPrincipal();
    w->show();
    QCOMPARE(blnPrincipalVisivel, 1);
    // close() returns false: the close is refused and the frame hides, or minimises where there is
    // no notification area.
    QVERIFY(!w->close());
    QVERIFY(!w->isVisible() || w->isMinimized());  // offscreen has no notification area
    QCOMPARE(blnPrincipalVisivel, 0);
    // Unloading the forms leaves the main frame registered and does not end the program.
    DescarregaFormularios();
    QCOMPARE(RetornaFormulario(WindowName::MDIPrincipal), w);
    QCOMPARE(g_encerrou, 0);
  }

  void birthdayAlertSwitch_data() {
    QTest::addColumn<bool>("marcado");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QString>("pergunta");
    QTest::addColumn<bool>("depois");
    const QString desmarcar = QStringLiteral("Deseja desmarcar Alerta de Aniversariantes ?");
    const QString marcar = QStringLiteral("Deseja marcar Alerta de Aniversariantes ?");
    QTest::newRow("ticked, No") << true << int(MessageBox::No) << desmarcar << true;
    QTest::newRow("ticked, Yes") << true << int(MessageBox::Yes) << desmarcar << false;
    QTest::newRow("clear, No") << false << int(MessageBox::No) << marcar << false;
    QTest::newRow("clear, Yes") << false << int(MessageBox::Yes) << marcar << true;
  }
  void birthdayAlertSwitch() {
    QFETCH(bool, marcado);
    QFETCH(int, resposta);
    QFETCH(QString, pergunta);
    QFETCH(bool, depois);
    TestProgram p;
    QVERIFY(p.runMain());
    MdiPrincipal* w = MDIPrincipal();
    QAction* item = acao(w, "mnuAlertaAniversariante");
    if (!marcado) {
      // To start unticked, the item is first triggered with Yes to untick it, and the boxes from
      // that step are cleared.
      MessageBox::setNextAnswer(MessageBox::Yes);
      item->trigger();
      MessageBox::clear();
    }
    QCOMPARE(item->isChecked(), marcado);
    MessageBox::setNextAnswer(resposta);
    item->trigger();
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{pergunta});
    QCOMPARE(boxes[0].style, 36);
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QCOMPARE(item->isChecked(), depois);
    QCOMPARE(blnAlertaAniversario, depois);
  }

  void outsidePrograms_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QString>("aviso");  // empty: none
    // A path that does not exist, against /bin/true, which exists and exits at once.
    const QString falta = QStringLiteral("/nao/existe/programa");
    const QString resto = QString::fromUtf8(
        "com o Administrador do sistema!!!\r\n\r\nResumo do Erro \r\n\r\n"
        "Arquivo não encontrado: /nao/existe/programa\r\n\r\nErro número #53\r\nNa Linha 0\r\nGerado por Frumento");
    QTest::newRow("editor missing") << "mnuUti_Blo" << falta
                                    << QString::fromUtf8(
                                           "Este recurso não esta instalado, favor entrar em contato     \r\n") +
                                           resto;
    QTest::newRow("calculator missing")
        << "mnuUti_Cal" << falta
        << QString::fromUtf8("O programa não pode executar essa ação. Favor entrar em contato     \r\n") + resto;
    QTest::newRow("editor present") << "mnuUti_Blo"
                                    << "/bin/true"
                                    << "";
    QTest::newRow("calculator present") << "mnuUti_Cal"
                                        << "/bin/true"
                                        << "";
  }
  void outsidePrograms() {
    QFETCH(QString, item);
    QFETCH(QString, programa);
    QFETCH(QString, aviso);
    TestProgram p;
    QVERIFY(p.runMain());
    // The program path is stored in the Programas section under the key that belongs to the chosen
    // item.
    gravaAjuste(QStringLiteral("Programas"),
                item == QLatin1String("mnuUti_Blo") ? QStringLiteral("BlocoDeNotas") : QStringLiteral("Calculadora"),
                programa);
    acao(MDIPrincipal(), item.toLatin1().constData())->trigger();
    const auto boxes = MessageBox::takeShown();
    if (aviso.isEmpty()) {
      QCOMPARE(textos(boxes), QStringList());
      return;
    }
    QCOMPARE(textos(boxes), QStringList{aviso});
    QCOMPARE(boxes[0].style, 16);
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
  }

  void helpBox() {
    TestProgram p;
    QVERIFY(p.runMain());
    acao(MDIPrincipal(), "mnuAju_Aju")->trigger();
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    // Only the start and end of the help text are checked; the middle is left free.
    QVERIFY(boxes[0].text.startsWith(QString::fromUtf8("Para maiores informações acesse ")));
    QVERIFY(boxes[0].text.endsWith(QString::fromUtf8(" Opção Suporte")));
    QCOMPARE(boxes[0].style, 0);
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
  }

  void imageMenuBar() {
    TestProgram p;
    QVERIFY(p.runMain());
    MdiPrincipal* w = MDIPrincipal();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QLabel* pedido = rotulo(w, QStringLiteral("img_Menu_Pedido"));
    QLabel* pedidoLit = rotulo(w, QStringLiteral("img_Menu_Pedido_Over"));
    QLabel* cliente = rotulo(w, QStringLiteral("img_Menu_Cliente"));
    QLabel* clienteLit = rotulo(w, QStringLiteral("img_Menu_Cliente_Over"));
    // Starting in the empty client area means neither picture is lit.
    QTest::mouseMove(w->mdiArea->viewport(), QPoint(300, 300));
    QVERIFY(pedido->isVisible() && !pedidoLit->isVisible());
    QCOMPARE(pedidoLit->toolTip(), QStringLiteral("Pedido - F3"));

    QTest::mouseMove(pedido, QPoint(5, 5));
    QTRY_VERIFY(pedidoLit->isVisible());
    QVERIFY(!pedido->isVisible());
    QTest::mouseMove(cliente, QPoint(5, 5));
    QTRY_VERIFY(clienteLit->isVisible());
    // Moving onto another picture unlights the first one.
    QVERIFY(pedido->isVisible() && !pedidoLit->isVisible());
    QTest::mouseMove(w->mdiArea->viewport(), QPoint(200, 200));
    QTRY_VERIFY(cliente->isVisible());
    QVERIFY(!clienteLit->isVisible());

    // Only the lit picture opens its window.
    QTest::mouseClick(pedido, Qt::LeftButton);
    QVERIFY(!RetornaFormulario(WindowName::frmPedido));
    QTest::mouseMove(pedido, QPoint(5, 5));
    QTRY_VERIFY(pedidoLit->isVisible());
    QTest::mouseClick(pedidoLit, Qt::LeftButton);
    QWidget* aberta = RetornaFormulario(WindowName::frmPedido);
    QVERIFY(aberta && aberta->isVisible());
    // The order window opens non-modal from the picture menu.
    QVERIFY(!aberta->isModal());
  }

  // "Sair" opens no window, yet it is always available.
  void exitPictureIsAvailable() {
    TestProgram p;
    QVERIFY(p.runMain());
    MdiPrincipal* w = MDIPrincipal();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QLabel* sair = rotulo(w, QStringLiteral("img_Menu_Sair"));
    QLabel* sairLit = rotulo(w, QStringLiteral("img_Menu_Sair_Over"));
    QVERIFY(sair->isEnabled());
    QVERIFY(sairLit->isEnabled());
    QTest::mouseMove(sair, QPoint(5, 5));
    QTRY_VERIFY(sairLit->isVisible());
    // Answering No to the exit question keeps the program running, so the counter stays at 0.
    MessageBox::setNextAnswer(MessageBox::No);
    QTest::mouseClick(sairLit, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Deseja encerrar o sistema?")});
    QCOMPARE(g_encerrou, 0);
  }

  void childWindowsLiveInTheClientArea() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    MdiPrincipal* w = MDIPrincipal();
    w->resize(1000, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QPointer<JanelaFilha> centrada = new JanelaFilha(QStringLiteral("frmFilhaCentrada"), Form::Place::CentreTop200);
    QPointer<JanelaFilha> projeto = new JanelaFilha(QStringLiteral("frmFilhaProjeto"), Form::Place::Design);

    // Shown "modally" it does not block: showModal returns at once.
    QCOMPARE(centrada->showModal(), int(QDialog::Rejected));
    QVERIFY(centrada->isVisible());
    // No modal widget exists, which confirms that the modal-style show did not block.
    QVERIFY(!QApplication::activeModalWidget());
    QMdiSubWindow* sub = centrada->subWindow();
    QVERIFY(sub);
    QCOMPARE(sub->mdiArea(), w->mdiArea);
    QVERIFY(!centrada->isWindow());
    // Placed relative to the client area, not the screen.
    const QRect area = w->mdiArea->viewport()->rect();
    // CentreTop200 centres the frame horizontally and sets its top to 200/15, which in integer
    // division is 13 px; for example, a 1000 px area and a 320 px frame give x = 340.
    QCOMPARE(sub->pos(), QPoint((area.width() - sub->width()) / 2, 200 / 15));
    QVERIFY(area.contains(sub->geometry()));

    projeto->show();
    QVERIFY(projeto->subWindow());
    QCOMPARE(projeto->subWindow()->pos(), QPoint(40, 30));
    QCOMPARE(w->mdiArea->activeSubWindow(), projeto->subWindow());

    // Shown again: brought forward, not duplicated.
    centrada->show();
    QCOMPARE(w->mdiArea->activeSubWindow(), sub);
    QCOMPARE(w->mdiArea->subWindowList().size(), 2);

    // Dragged far to the right and down, it stays inside the client area.
    QTest::mousePress(centrada, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    // A move 5000 px past the press point, with the left button held, is sent straight to the
    // window; the expected result is the frame clamped to the bottom-right corner of the area.
    QMouseEvent arrasta(QEvent::MouseMove, QPointF(150 + 5000, 10 + 5000), centrada->mapToGlobal(QPointF(5150, 5010)),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(centrada, &arrasta);
    QTest::mouseRelease(centrada, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    QCOMPARE(sub->pos(), QPoint(area.width() - sub->width(), area.height() - sub->height()));

    // Unloaded, its frame goes with it.
    QPointer<QMdiSubWindow> frame = sub;
    QVERIFY(centrada->unload());
    // The frame and the window are deleted later rather than at once, so both checks wait with
    // QTRY.
    QTRY_VERIFY(!frame);
    QTRY_VERIFY(!centrada);
    // Only projeto's frame is left in the area.
    QCOMPARE(w->mdiArea->subWindowList().size(), 1);
    projeto->unload();
  }

  // The frame's menu has "&Cadastro"; a child's "&Cancelar" must win Alt+C
  // while the child has the focus, and the key must not reach the box.
  void childButtonsTakeTheirAltKeysBeforeTheMenu() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    MdiPrincipal* w = MDIPrincipal();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QPointer<JanelaFilha> filha = new JanelaFilha(QStringLiteral("frmFilhaTeclas"), Form::Place::Design);
    auto* caixa = new QLineEdit(filha);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), filha);
    cancelar->move(0, 40);
    int cliques = 0;
    connect(cancelar, &QPushButton::clicked, this, [&] { ++cliques; });
    filha->show();
    // The frame is activated so that the Alt key passes through its shortcut handling, where the
    // menu's "&Cadastro" competes with the child's button.
    w->activateWindow();
    caixa->setFocus();
    QTRY_VERIFY(caixa->hasFocus());

    QTest::keyClick(caixa, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(cliques, 1);
    // The key neither typed 'c' into the box nor opened the frame's menu.
    QVERIFY(caixa->text().isEmpty());
    QVERIFY(!QApplication::activePopupWidget());

    // A disabled button leaves the key to the frame.
    cancelar->setEnabled(false);
    caixa->setFocus();
    QTest::keyClick(caixa, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(cliques, 1);
    // If the frame's Cadastro menu opened, it is closed so that it does not linger into the next
    // test.
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    filha->unload();
  }
};

FRUMENTO_TEST_MAIN(TstPrincipal)
#include "tst_principal.moc"
