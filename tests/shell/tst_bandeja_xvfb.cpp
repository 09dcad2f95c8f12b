// The notification-area icon on a real X server with a tray host: this
// program starts Xvfb and trayer, then runs its scenario again as a child
// process on that display (the other tests stay offscreen).
#include <QAction>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include "core/Globals.h"
#include "shell/ExitSequence.h"
#include "shell/MainWindowTray.h"
#include "shell/clsTrayIcon.h"
#include "tests/common/TestSupport.h"

namespace {
const char* const kChild = "FRUMENTO_TRAY_SCENARIO";
// trayer's panel: top right of a 1024x768 screen.
const QRect kPanel(1024 - 200, 0, 200, 32);

QList<QWidget*> visibleTopLevels(const char* className) {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->inherits(className)) out << w;
  return out;
}
}  // namespace

// Runs on the Xvfb display, started by TstBandejaXvfb.
class TrayScenario : public QObject {
  Q_OBJECT
 private slots:
  void closeHidesInTheNotificationAreaAndTheIconBringsTheWindowBack() {
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kTestWaitMs);
    TestProgram p;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Frumento - Menu Principal"));
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kTestWaitMs));
    ExitSequence exit({[] {}, [] {}, [] {}});
    MainWindowTray tray(&window, &exit);
    QCOMPARE(blnPrincipalVisivel, 1);

    // The close button hides the window; the icon and its balloon appear.
    QVERIFY(!window.close());
    QVERIFY(!window.isVisible());
    QCOMPARE(blnPrincipalVisivel, 0);
    QVERIFY(tray.Activated());
    QSystemTrayIcon* icon = tray.trayIcon()->systemTrayIcon();
    QTRY_VERIFY2_WITH_TIMEOUT(kPanel.contains(icon->geometry()), "the icon is not docked in the tray host",
                              kTestWaitMs);
    QCOMPARE(icon->toolTip(), QStringLiteral("Software - Frumento"));
    QTRY_VERIFY(!visibleTopLevels("QBalloonTip").isEmpty());
    QCOMPARE(tray.trayIcon()->BalloonTitle(), QStringLiteral("Frumento"));
    QCOMPARE(tray.trayIcon()->BalloonText(),
             QStringLiteral("O sistema Frumento continua ativo!\nFrumento v3.2.0\nSysTray"));

    // Hiding again (an unload from code) leaves one icon, not two.
    QVERIFY(!window.close());
    QTRY_VERIFY(kPanel.contains(icon->geometry()));
    QCOMPARE(visibleTopLevels("QSystemTrayIconSys").size(), 1);

    // A right click on the icon opens its menu; "Abrir Menu Principal" brings the window back.
    QWidget* iconWindow = visibleTopLevels("QSystemTrayIconSys").value(0);
    QVERIFY(iconWindow);
    QMenu* menu = tray.mnuPopUP();
    QTest::mouseClick(iconWindow, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    QAction* abrir = menu->findChild<QAction*>(QStringLiteral("itmAbrirMenuPrincipal"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(abrir).center());
    QTRY_VERIFY(window.isVisible());
    QCOMPARE(blnPrincipalVisivel, 1);
    QVERIFY(!menu->isVisible());

    // While the window is shown the icon does nothing: the click reaches
    // it, and no menu follows.
    QSignalSpy activated(icon, &QSystemTrayIcon::activated);
    QTest::mouseClick(iconWindow, Qt::RightButton);
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated[0][0].value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::Context);
    QCoreApplication::processEvents();
    QVERIFY(!menu->isVisible());

    // Hidden again, a double click on the icon brings it back too.
    QVERIFY(!window.close());
    QVERIFY(!window.isVisible());
    iconWindow = visibleTopLevels("QSystemTrayIconSys").value(0);
    QVERIFY(iconWindow);
    QTest::mouseDClick(iconWindow, Qt::LeftButton);
    QTRY_VERIFY(window.isVisible());
    QCOMPARE(blnPrincipalVisivel, 1);
  }
};

class TstBandejaXvfb : public QObject {
  Q_OBJECT
 private slots:
  void iconAppearsInATrayHostAndItsMenuReopensTheWindow() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    QVERIFY2(!xvfb.isEmpty(), "Xvfb is missing (Debian package xvfb, scripts/packages.txt)");
    QVERIFY2(!trayer.isEmpty(), "trayer is missing (Debian package trayer, scripts/packages.txt)");

    // Xvfb picks a free display and writes its number to standard output.
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(server.waitForStarted(10000), qPrintable(server.errorString()));
    QByteArray number;
    QDeadlineTimer bound(kTestWaitMs);
    while (!number.endsWith('\n') && !bound.hasExpired() && server.state() == QProcess::Running) {
      server.waitForReadyRead(100);
      number += server.readAllStandardOutput();
    }
    QVERIFY2(number.endsWith('\n'), qPrintable("Xvfb gave no display: " + server.readAllStandardError()));
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    // Without a session bus Qt docks its icon in the X tray host (XEmbed).
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                        QStringLiteral("--width"), QStringLiteral("200"), QStringLiteral("--heighttype"),
                        QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
    QVERIFY2(host.waitForStarted(10000), qPrintable(host.errorString()));

    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    QProcess scenario;
    scenario.setProcessEnvironment(env);
    scenario.setProcessChannelMode(QProcess::MergedChannels);
    scenario.start(QCoreApplication::applicationFilePath(), {});
    const bool finished = scenario.waitForFinished(240000);
    const QByteArray output = scenario.readAll();
    if (!finished) scenario.kill();

    host.terminate();
    server.terminate();
    host.waitForFinished(5000);
    server.waitForFinished(5000);

    QVERIFY2(finished, output.constData());
    QVERIFY2(scenario.exitStatus() == QProcess::NormalExit && scenario.exitCode() == 0, output.constData());
  }
};

int main(int argc, char** argv) {
  initTestEnvironment();
  QApplication app(argc, argv);
  QTEST_SET_MAIN_SOURCE_PATH
  if (qEnvironmentVariableIsSet(kChild)) {
    TrayScenario scenario;
    return QTest::qExec(&scenario, argc, argv);
  }
  TstBandejaXvfb tc;
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_bandeja_xvfb.moc"
