// The notification-area icon under a real window manager, driven by X
// events, while the notification area (trayer) goes away and comes back:
// whatever came and went before, once the main window is hidden in the
// notification area its icon answers, the double click bringing the window
// back on the screen and the right click opening its menu; a window hidden
// in a notification area that goes away comes back within reach. The scenario
// runs as a child process on the display that the test runner starts with a
// window manager on it (FRUMENTO_TEST_WM_DISPLAY).

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>
#include <array>
#include <memory>

#include "core/Globals.h"
#include "platform/MessageBox.h"
#include "shell/MainWindowTray.h"
#include "shell/MdiPrincipal.h"
#include "shell/clsTrayIcon.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/JanelaWm.h"
#include "tests/shell/LoginTeste.h"

namespace {
constexpr int kEspera = 30000;

using JanelaWm::Bandeja;
using JanelaWm::clica;
using JanelaWm::iconificada;
using JanelaWm::mapeada;
using JanelaWm::painelDaBandeja;
using JanelaWm::xdotool;

// On the screen and usable: mapped, not iconified.
bool naTela(MdiPrincipal* w) { return w->isVisible() && !w->isMinimized() && mapeada(w); }

QByteArray estado(MdiPrincipal* w) {
  return QStringLiteral("visible %1, minimised %2, mapped %3, blnPrincipalVisivel %4")
      .arg(w->isVisible())
      .arg(w->isMinimized())
      .arg(mapeada(w))
      .arg(blnPrincipalVisivel)
      .toUtf8();
}

// One bound on the wait for an event: a failure is told once it has passed.
template <class F>
bool espera(F condicao) {
  return QTest::qWaitFor(condicao, kEspera);
}

QSystemTrayIcon* iconeDe(MdiPrincipal* w) { return w->bandeja()->trayIcon()->systemTrayIcon(); }

}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<Bandeja> m_bandeja;

  void iniciaBandeja() {
    m_bandeja = std::make_unique<Bandeja>();
    QVERIFY2(m_bandeja->inicia(), "trayer is missing (Debian package trayer, scripts/packages.txt)");
    QVERIFY2(espera([] { return QSystemTrayIcon::isSystemTrayAvailable(); }), "the notification area did not come");
  }
  void terminaBandeja() {
    m_bandeja.reset();
    QVERIFY2(espera([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }), "the notification area did not go");
  }
  // With a notification area, the program started and logged into; the
  // main window, or nullptr.
  MdiPrincipal* entraComBandeja(TestProgram& p) {
    MessageBox::clear();
    iniciaBandeja();
    if (QTest::currentTestFailed() || !p.runMain()) return nullptr;
    p.openDatabase();
    return JanelaWm::entraComoAna(kEspera);
  }
  // The window manager's close (Alt+F4) on the main window, active first.
  static void fecha(MdiPrincipal* w) {
    xdotool({QStringLiteral("windowactivate"), QString::number(w->winId())});
    QVERIFY2(QTest::qWaitForWindowActive(w, kEspera), estado(w).constData());
    xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
  }
  // Closed with a notification area: hidden, the icon docked in it.
  static void fechaNaBandeja(MdiPrincipal* w) {
    fecha(w);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(espera([&] { return !w->isVisible() && !mapeada(w); }), estado(w).constData());
    QCOMPARE(blnPrincipalVisivel, 0);
    esperaIcone(w);
  }
  static void esperaIcone(MdiPrincipal* w) {
    QSystemTrayIcon* icone = iconeDe(w);
    QVERIFY2(espera([&] { return icone->isVisible() && painelDaBandeja().contains(icone->geometry()); }),
             "the icon is not docked in the notification area");
  }
  // Closed without one: minimised, then brought back by the window manager
  // as a task bar does.
  static void minimizaERestaura(MdiPrincipal* w) {
    fecha(w);
    if (QTest::currentTestFailed()) return;
    // Not exposed once the program has the window manager's unmap, which
    // follows its iconic state: restored before that, the program would
    // read only the restored state and never learn it had been minimised.
    QVERIFY2(espera([&] { return w->isMinimized() && !mapeada(w) && !w->windowHandle()->isExposed(); }),
             estado(w).constData());
    xdotool({QStringLiteral("windowactivate"), QString::number(w->winId())});
    QVERIFY2(espera([&] { return naTela(w); }), estado(w).constData());
    QVERIFY2(QTest::qWaitForWindowActive(w, kEspera), estado(w).constData());
  }
  static void duploClique(MdiPrincipal* w) {
    clica(iconeDe(w)->geometry().center(), 2);
    QVERIFY2(espera([&] { return naTela(w); }),
             ("the double click did not bring the window back: " + estado(w)).constData());
    QCOMPARE(blnPrincipalVisivel, 1);
  }
  // Hidden, a right click on the icon opens its menu, whose "Abrir Menu
  // Principal" brings the window back.
  static void peloMenu(MdiPrincipal* w) {
    QMenu* menu = w->bandeja()->mnuPopUP();
    clica(iconeDe(w)->geometry().center(), 1, QStringLiteral("3"));
    QVERIFY2(espera([&] { return menu->isVisible(); }), ("the right click opened no menu: " + estado(w)).constData());
    QAction* abrir = menu->findChild<QAction*>(QStringLiteral("itmAbrirMenuPrincipal"));
    clica(menu->mapToGlobal(menu->actionGeometry(abrir).center()));
    QVERIFY2(espera([&] { return naTela(w); }), ("the menu did not bring the window back: " + estado(w)).constData());
    QCOMPARE(blnPrincipalVisivel, 1);
  }

 private slots:
  void cleanup() {
    m_bandeja.reset();
    LoginTeste::descarregaJanelas();
  }

  void iconAnswersWhateverCameAndWent_data() {
    QTest::addColumn<QString>("antes");
    QTest::addColumn<bool>("menuPrimeiro");  // the icon's menu tried before its double click
    // What happens before the window is hidden in the notification area
    // and its icon is tried: "-" the notification area goes away, "+" it
    // comes back, "x" the window is closed and brought back (minimised and
    // restored by the window manager without a notification area, hidden
    // and brought back by the icon with one), "h" it is closed into the
    // notification area and left there.
    QTest::newRow("gone, minimised, back") << "- x +" << false;
    QTest::newRow("gone, minimised, back; menu first") << "- x +" << true;
    QTest::newRow("hidden, gone, back") << "x - +" << false;
    QTest::newRow("gone and back twice, minimised between") << "- x + - x +" << false;
    QTest::newRow("gone and back twice, minimised between; menu first") << "- x + - x +" << true;
    QTest::newRow("hidden, gone, minimised, back") << "x - x +" << false;
    QTest::newRow("gone and back while hidden") << "h - +" << false;
    QTest::newRow("gone, minimised, back, gone and back while hidden") << "- x + h - +" << false;
  }
  void iconAnswersWhateverCameAndWent() {
    QFETCH(QString, antes);
    QFETCH(bool, menuPrimeiro);
    TestProgram p;
    MdiPrincipal* w = entraComBandeja(p);
    QVERIFY(w);
    for (const QString& passo : antes.split(u' ')) {
      qInfo("step %s: %s", qPrintable(passo), estado(w).constData());
      if (passo == QLatin1String("-")) {
        terminaBandeja();
      } else if (passo == QLatin1String("+")) {
        iniciaBandeja();
      } else if (passo == QLatin1String("h")) {
        fechaNaBandeja(w);
      } else if (m_bandeja) {
        fechaNaBandeja(w);
        if (QTest::currentTestFailed()) return;
        duploClique(w);
      } else {
        minimizaERestaura(w);
      }
      if (QTest::currentTestFailed()) return;
    }
    if (w->isVisible()) fechaNaBandeja(w);
    if (QTest::currentTestFailed()) return;
    // The icon answers both ways, one after the other.
    for (auto caminho : menuPrimeiro ? std::array{&peloMenu, &duploClique} : std::array{&duploClique, &peloMenu}) {
      if (!w->isVisible()) esperaIcone(w);
      if (QTest::currentTestFailed()) return;
      caminho(w);
      if (QTest::currentTestFailed()) return;
      fechaNaBandeja(w);
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  // The notification area that holds the icon is killed while the window
  // is hidden in it: the window comes back to the window manager, where a
  // task bar brings it back on the screen; a notification area that comes
  // back shows the icon again, and it answers.
  void windowHiddenInAGoneAreaComesBack_data() {
    QTest::addColumn<bool>("menu");
    QTest::newRow("then double click") << false;
    QTest::newRow("then menu") << true;
  }
  void windowHiddenInAGoneAreaComesBack() {
    QFETCH(bool, menu);
    TestProgram p;
    MdiPrincipal* w = entraComBandeja(p);
    QVERIFY(w);
    fechaNaBandeja(w);
    if (QTest::currentTestFailed()) return;

    m_bandeja->mata();
    QVERIFY2(espera([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }), "the notification area did not go");
    // Minimised, or shown again: either way the window manager holds it.
    QVERIFY2(espera([&] { return w->isVisible() && (naTela(w) || (w->isMinimized() && iconificada(w))); }),
             ("the window did not come back: " + estado(w)).constData());
    xdotool({QStringLiteral("windowactivate"), QString::number(w->winId())});
    QVERIFY2(espera([&] { return naTela(w); }), estado(w).constData());
    QVERIFY2(QTest::qWaitForWindowActive(w, kEspera), estado(w).constData());
    QCOMPARE(blnPrincipalVisivel, 1);

    iniciaBandeja();
    fechaNaBandeja(w);
    if (QTest::currentTestFailed()) return;
    if (menu)
      peloMenu(w);
    else
      duploClique(w);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

class TstBandejaWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::iconAnswersWhateverCameAndWent("), 8);
    QCOMPARE(saida.count("PASS   : WmScenario::windowHiddenInAGoneAreaComesBack("), 2);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstBandejaWm)
#include "tst_bandeja_wm.moc"
