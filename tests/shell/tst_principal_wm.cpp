// The main window under a real window manager with no notification area
// (openbox without a panel, as on a plain desktop): after a change of user
// it comes back shown, maximised and active, where it used to stay
// minimised. This program runs its scenario again as a child process on the
// display that the test runner starts with a window manager on it
// (FRUMENTO_TEST_WM_DISPLAY); the other tests stay offscreen.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QWindow>

#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/FrmAutenticacao.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

namespace {
void preencheLogin(FrmAutenticacao* login, const QString& usuario, const QString& senha) {
  typeText(login->txtUsuario, usuario);
  typeText(login->txtSenha, senha);
  QTest::mouseClick(login->imgEntrar, Qt::LeftButton);
}

// What the window manager reports: mapped, maximised, not iconic, and the
// window that has the keyboard.
QString estado(MdiPrincipal* w) {
  QWindow* j = w->windowHandle();
  if (!w->isVisible() || !j) return QStringLiteral("hidden");
  const Qt::WindowStates s = j->windowStates();
  if (s & Qt::WindowMinimized) return QStringLiteral("minimised");
  if (!(s & Qt::WindowMaximized)) return QStringLiteral("not maximised");
  if (!j->isExposed()) return QStringLiteral("not exposed");
  if (!w->isActiveWindow()) return QStringLiteral("not active");
  return QStringLiteral("shown");
}
}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    descartaPassos(this);
    LoginTeste::descarregaJanelas();
  }

  void mainWindowBackAfterAUserChange() {
    QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "this display has a notification area");
    MessageBox::clear();
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    LoginTeste::criaUsuario(1, QStringLiteral("ANA"), QStringLiteral("A1"), QStringLiteral("Ana"), 1);
    LoginTeste::criaUsuario(2, QStringLiteral("BETO"), QStringLiteral("B2"), QStringLiteral("Beto"), 3);
    FrmAutenticacao* login = frmAutenticacao();
    login->show();
    QVERIFY(QTest::qWaitForWindowExposed(login, 20000));
    preencheLogin(login, QStringLiteral("ANA"), QStringLiteral("A1"));
    MdiPrincipal* w = MDIPrincipal();
    QTRY_COMPARE_WITH_TIMEOUT(estado(w), QStringLiteral("shown"), 20000);

    // Usuário → Trocar Usuário, and the other user logs in.
    bool entrou = false;
    naJanela<FrmAutenticacao>(this, QStringLiteral("frmAutenticacao"), [&entrou](FrmAutenticacao* l) {
      entrou = true;
      preencheLogin(l, QStringLiteral("BETO"), QStringLiteral("B2"));
    });
    QAction* trocar = w->findChild<QAction*>(QStringLiteral("mnuUsu_Tro"));
    QVERIFY(trocar);
    trocar->trigger();
    QVERIFY(entrou);
    QCOMPARE(strUsuarioLogado, QStringLiteral("Beto"));
    QTRY_VERIFY_WITH_TIMEOUT(!RetornaFormulario(WindowName::frmLoad), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(estado(w), QStringLiteral("shown"), 20000);
    QCOMPARE(blnPrincipalVisivel, 1);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

class TstPrincipalWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::mainWindowBackAfterAUserChange()"), 1);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstPrincipalWm)
#include "tst_principal_wm.moc"
