// "Trocar Usuário" under a real window manager, driven by X events: from
// the change until a login succeeds nothing brings back the last user's
// session (the notification-area icon and its menu, a call, a shortcut, the
// window manager), and leaving the login (Esc, the cancel picture, the
// window manager's close) ends the program as its own exit does, with the
// copy of the database. Runs with and without a notification area. The
// scenario runs as a child process on the display that the test runner
// starts with a window manager on it (FRUMENTO_TEST_WM_DISPLAY).

#include <xcb/xcb.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QWindow>
#include <memory>

#include "core/Encerramento.h"
#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/ExitSequence.h"
#include "shell/FrmAutenticacao.h"
#include "shell/MainWindowTray.h"
#include "shell/MdiPrincipal.h"
#include "shell/TonaviBoxX.h"
#include "shell/clsTrayIcon.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/JanelaWm.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

namespace {
constexpr int kEspera = 30000;

using JanelaWm::Bandeja;
using JanelaWm::clica;
using JanelaWm::mapeada;
using JanelaWm::painelDaBandeja;
using JanelaWm::xdotool;

// The top-level windows of the program that show, by name or class.
class JanelasMostradas : public QObject {
 public:
  JanelasMostradas() { qApp->installEventFilter(this); }
  QStringList nomes;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && (qobject_cast<QDialog*>(o) || qobject_cast<QMainWindow*>(o)) &&
        static_cast<QWidget*>(o)->isWindow())
      nomes << (o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return false;
  }
};

}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private:
  int m_encerrou = 0;

  // Every way back the operator has to the last session: nothing comes.
  // The witness is clicked last: once it has its click, the X server has
  // handed over every event before it (a modal login keeps the icon's).
  void tentaVoltar(MdiPrincipal* w, const QString& quando, QWidget* testemunha) {
    const QString onde = QStringLiteral(" (%1)").arg(quando);
    QSystemTrayIcon* icone = w->Activated() ? w->bandeja()->trayIcon()->systemTrayIcon() : nullptr;
    if (icone) {
      QTRY_VERIFY2_WITH_TIMEOUT(painelDaBandeja().contains(icone->geometry()),
                                "the icon is not docked in the tray host", kEspera);
      QSignalSpy ativado(icone, &QSystemTrayIcon::activated);
      const bool modal = QApplication::activeModalWidget();
      const QPoint centro = icone->geometry().center();
      clica(centro, 2);
      clica(centro, 1, QStringLiteral("3"));
      depoisDe(testemunha);
      if (!modal)
        QVERIFY2(ativado.contains(QVariantList{QVariant::fromValue(QSystemTrayIcon::DoubleClick)}) &&
                     ativado.contains(QVariantList{QVariant::fromValue(QSystemTrayIcon::Context)}),
                 qPrintable(QStringLiteral("the clicks never reached the icon") + onde));
      QVERIFY2(!w->isVisible(), qPrintable(QStringLiteral("the icon showed the window") + onde));
      QVERIFY2(!w->bandeja()->mnuPopUP()->isVisible(), qPrintable(QStringLiteral("the icon's menu opened") + onde));
    }
    // A call, as the caller-ID control hands it over.
    emit w->tonaviBoxX1->OnCallerNumber(QStringLiteral("A34567890C"));
    QVERIFY2(!RetornaFormulario(WindowName::frmPedido), qPrintable(QStringLiteral("a call opened the order") + onde));
    QVERIFY2(!w->isVisible(), qPrintable(QStringLiteral("a call showed the window") + onde));
  }

  static void depoisDe(QWidget* testemunha) {
    struct Cliques : QObject {
      int n = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++n;
        return false;
      }
    } cliques;
    testemunha->installEventFilter(&cliques);
    JanelaWm::clicaNo(testemunha);
    QTRY_VERIFY2_WITH_TIMEOUT(cliques.n > 0, "the witness never got its click", kEspera);
    testemunha->removeEventFilter(&cliques);
  }

  // The window manager asked to activate the main window (as a task bar
  // does), then F3, Ctrl+F3 and F2; done once another window of ours has
  // been activated after them, so the window manager has handled the
  // request.
  void pedeAoGerenciador(MdiPrincipal* w, QWidget* marca) {
    xdotool({QStringLiteral("windowactivate"), QString::number(w->winId())});
    xdotool({QStringLiteral("key"), QStringLiteral("F3"), QStringLiteral("ctrl+F3"), QStringLiteral("F2")});
    xdotool({QStringLiteral("windowactivate"), QString::number(marca->winId())});
    QVERIFY2(QTest::qWaitForWindowActive(marca, kEspera), "the window manager activated nothing");
    QVERIFY2(!w->isVisible(), "the window manager brought the window back");
    QVERIFY2(!mapeada(w), "the window is on the screen");
    for (WindowName j : {WindowName::frmPedido, WindowName::frmLocalizar_Pedido, WindowName::frmCliente})
      QVERIFY2(!RetornaFormulario(j),
               qPrintable(QStringLiteral("a shortcut opened ") + QString::fromLatin1(j.latin1())));
  }

 private slots:
  void initTestCase() {
    setEncerramento([this] { ++m_encerrou; });
  }
  void cleanupTestCase() { setEncerramento(nullptr); }
  void cleanup() {
    descartaPassos(this);
    LoginTeste::descarregaJanelas();
  }

  void nothingComesBackAfterLeavingTheLogin_data() {
    QTest::addColumn<QString>("saida");  // how the operator leaves the login
    QTest::addColumn<bool>("bandeja");   // a notification area on the desktop
    for (bool b : {false, true}) {
      const char* onde = b ? "with a notification area" : "without a notification area";
      QTest::addRow("Esc, %s", onde) << "esc" << b;
      QTest::addRow("cancel picture, %s", onde) << "cancelar" << b;
      QTest::addRow("window manager's close, %s", onde) << "fechar" << b;
    }
  }
  void nothingComesBackAfterLeavingTheLogin() {
    QFETCH(QString, saida);
    QFETCH(bool, bandeja);
    std::unique_ptr<Bandeja> host;
    if (bandeja) {
      host = std::make_unique<Bandeja>();
      QVERIFY2(host->inicia(), "trayer is missing (Debian package trayer, scripts/packages.txt)");
      QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kEspera);
    } else {
      QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "this display has a notification area");
    }
    MessageBox::clear();
    m_encerrou = 0;
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    const QString copia = ExitSequence::pastaBackup() + QStringLiteral("/Frumento.mdb");
    QFile::remove(copia);
    MdiPrincipal* w = JanelaWm::entraComoAna(kEspera);
    QVERIFY(w);
    QCOMPARE(w->painel(8)->text(), QStringLiteral("Ana"));

    // At the login that "Trocar Usuário" opens: every way back, then out.
    JanelasMostradas mostradas;
    bool viuLogin = false;
    QDeadlineTimer prazo(QDeadlineTimer::Forever);
    naJanela<FrmAutenticacao>(this, QStringLiteral("frmAutenticacao"), [&](FrmAutenticacao* l) {
      viuLogin = true;
      QVERIFY(QTest::qWaitForWindowActive(l, kEspera));
      tentaVoltar(w, QStringLiteral("at the login"), l->txtUsuario);
      if (QTest::currentTestFailed()) return;
      // Nor does anything keep the last user's name or rights.
      QCOMPARE(strUsuarioLogado, QString());
      QCOMPARE(strUsuarioMestre, QString());
      QCOMPARE(w->painel(8)->text(), QString());
      prazo.setRemainingTime(kEspera);
      if (saida == QLatin1String("esc"))
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
      else if (saida == QLatin1String("cancelar"))
        JanelaWm::clicaNo(l->imgCancelar);
      else
        xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    });
    // A login that stays after the way out is taken away, so that the test
    // fails instead of waiting for ever.
    QTimer desbloqueio;
    connect(&desbloqueio, &QTimer::timeout, this, [&] {
      if (!prazo.hasExpired()) return;
      if (QWidget* l = RetornaFormulario(WindowName::frmAutenticacao)) l->hide();
    });
    desbloqueio.start(100);
    QVERIFY(QTest::qWaitForWindowActive(w, kEspera));
    xdotool({QStringLiteral("key"), QStringLiteral("alt+u"), QStringLiteral("t")});
    QTRY_VERIFY_WITH_TIMEOUT(viuLogin && !RetornaFormulario(WindowName::frmAutenticacao), 3 * kEspera);
    desbloqueio.stop();
    QVERIFY2(!prazo.hasExpired(), "the login stayed on the screen");

    // The program ended as by its own exit: the database copied, once.
    QCOMPARE(m_encerrou, 1);
    QVERIFY2(QFile::exists(copia), qPrintable(copia));
    QVERIFY(!w->isVisible());

    // And nothing brings the session back afterwards either.
    QWidget marca;
    marca.setObjectName(QStringLiteral("marca"));
    marca.setWindowTitle(QStringLiteral("marca"));
    marca.setGeometry(40, 600, 160, 80);
    marca.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marca, kEspera));
    tentaVoltar(w, QStringLiteral("after leaving the login"), &marca);
    if (QTest::currentTestFailed()) return;
    pedeAoGerenciador(w, &marca);
    QCOMPARE(w->painel(8)->text(), QString());
    for (const QString& n : mostradas.nomes)
      QVERIFY2(QStringList({"frmAutenticacao", "frmCopiaSaida"}).contains(n),
               qPrintable(QStringLiteral("shown: ") + n));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

class TstTrocaUsuarioWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::nothingComesBackAfterLeavingTheLogin("), 6);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstTrocaUsuarioWm)
#include "tst_trocausuario_wm.moc"
