/*
 * Checks the tray behaviour offscreen, where no notification area exists, so closing the frame
 * window minimises it instead of hiding it. blnPrincipalVisivel is checked at each step: 1 while
 * the window is on the screen and 0 while it is not. Most tests build a TestProgram and a Frame
 * whose MainWindowTray is bound to the window and to an exit sequence of three empty steps.
 * Further tests cover the tray menu's items and actions, how clsTrayIcon answers each activation
 * reason, its text-length limits, and the error numbers its calls raise.
 */
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>

#include "core/Dados.h"
#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "shell/ExitSequence.h"
#include "shell/MainWindowTray.h"
#include "shell/clsTrayIcon.h"
#include "tests/common/TestSupport.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {
// The error number a call raised, or 0.
template <class F>
int errorOf(F&& call) {
  // Only AppError is caught; any other exception escapes to the test and fails it.
  try {
    call();
  } catch (const AppError& e) {
    return e.number;
  }
  return 0;
}

// A plain main window standing in for the program's frame window.
struct Frame {
  // The tray is built from pointers to window and exit, so those members must stay declared before
  // tray for them to exist when it is constructed.
  Frame() : tray(&window, &exit) {
    window.resize(400, 300);
    window.show();
  }
  QMainWindow window;
  ExitSequence exit{{[] {}, [] {}, [] {}}};
  MainWindowTray tray;
};
}  // namespace

class TstBandeja : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Offscreen there is no notification area: closing minimises.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
  }

  void closeRequestsMinimiseWhereThereIsNoNotificationArea_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("close button") << 0;
    QTest::newRow("unload of every window") << 1;
  }
  void closeRequestsMinimiseWhereThereIsNoNotificationArea() {
    QFETCH(int, how);
    TestProgram p;
    Frame f;
    QCOMPARE(blnPrincipalVisivel, 1);
    if (how == 0) {
      // close() returning false means the close was refused; the window stays, minimised rather
      // than hidden.
      QVERIFY(!f.window.close());
    } else {
      // DescarregaFormularios acts on registered forms, so the window is added first and removed
      // after, leaving the registry without a pointer to this stack window.
      FormRegistry::add(&f.window);
      DescarregaFormularios();
      FormRegistry::remove(&f.window);
    }
    QVERIFY(f.window.isVisible());
    QVERIFY(f.window.isMinimized());
    QCOMPARE(blnPrincipalVisivel, 0);
    // No icon was shown, because there is no notification area.
    QVERIFY(!f.tray.Activated());
    // Brought back from the task bar.
    f.window.showNormal();
    QCOMPARE(blnPrincipalVisivel, 1);
  }

  void menuHasTheThreeItems() {
    TestProgram p;
    Frame f;
    QStringList items;
    for (QAction* a : f.tray.mnuPopUP()->actions())
      items << a->objectName() + QStringLiteral("=") + (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, QStringList({QStringLiteral("itmAbrirMenuPrincipal=Abrir Menu Principal"),
                                 QStringLiteral("mnuSep0=-"), QStringLiteral("itmAjuda=&Ajuda do Sistema"),
                                 QString::fromUtf8("itmInformacoes=&Informações sobre Sistema")}));
  }

  void menuItemsReopenTheWindowAndShowTheAboutWindow() {
    TestProgram p;
    Frame f;
    QMenu* menu = f.tray.mnuPopUP();
    // With no tray, escondeNaBandeja only clears the flag; the hide is done by hand to reach the
    // hidden state the menu item must undo.
    f.tray.escondeNaBandeja();
    QCOMPARE(blnPrincipalVisivel, 0);
    f.window.hide();
    menu->findChild<QAction*>(QStringLiteral("itmAbrirMenuPrincipal"))->trigger();
    QVERIFY(f.window.isVisible());
    QCOMPARE(blnPrincipalVisivel, 1);

    menu->findChild<QAction*>(QStringLiteral("itmAjuda"))->trigger();
    // The help item opens no form here.
    QCOMPARE(FormRegistry::openForms().size(), 0);
    menu->findChild<QAction*>(QStringLiteral("itmInformacoes"))->trigger();
    QWidget* about = FormRegistry::find(WindowName::frmInformacoes);
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QVERIFY(!about->isModal());
  }

  void iconMessages_data() {
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("menuUp");
    QTest::newRow("double click, minimised") << true << int(QSystemTrayIcon::DoubleClick) << true << false;
    QTest::newRow("double click, hidden") << false << int(QSystemTrayIcon::DoubleClick) << true << false;
    QTest::newRow("context") << false << int(QSystemTrayIcon::Context) << false << true;
    QTest::newRow("single click") << false << int(QSystemTrayIcon::Trigger) << false << false;
  }
  // A double click restores the window whether it was minimised or hidden; a context click only
  // pops up the menu; a single click does nothing.
  void iconMessages() {
    QFETCH(bool, minimised);
    QFETCH(int, reason);
    QFETCH(bool, shown);
    QFETCH(bool, menuUp);
    QMainWindow window;
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    if (minimised)
      window.showMinimized();
    else
      window.hide();
    // Cleared first so the check below shows that only a restore sets it to 1.
    blnPrincipalVisivel = 0;
    clsTrayIcon icon;
    icon.fn_MouseMove(&window, QSystemTrayIcon::ActivationReason(reason), Qt::WindowNoState, &menu);
    QCOMPARE(window.isVisible() && !window.isMinimized(), shown);
    QCOMPARE(blnPrincipalVisivel, shown ? 1 : 0);
    QCOMPARE(menu.isVisible(), menuUp);
    // Closes the popup so it does not outlive this row.
    menu.hide();
  }

  void iconPropertiesAndErrors() {
    clsTrayIcon icon;
    QCOMPARE(icon.Id(), 1);  // 0 acts as 1
    icon.setId(4);
    QCOMPARE(icon.Id(), 4);
    icon.setToolTipText(QString(200, u't'));
    icon.setBalloonText(QString(300, u'b'));
    icon.setBalloonTitle(QString(100, u'h'));
    // The 200, 300 and 100 characters are cut to 127, 255 and 63.
    QCOMPARE(icon.ToolTipText().size(), 127);
    QCOMPARE(icon.BalloonText().size(), 255);
    QCOMPARE(icon.BalloonTitle().size(), 63);
    // A missing picture file leaves the program's own picture, never none.
    icon.setIcon(QStringLiteral("/nonexistent/Frumento_48.svg"));
    QVERIFY(!icon.icon().pixmap(16, 16).isNull());

    QWidget owner;
    // Before Show, Unload and Refresh raise 516; the first Show succeeds, a second raises 513, and
    // Unload then hides the icon.
    QCOMPARE(errorOf([&] { icon.Unload(); }), 516);
    QCOMPARE(errorOf([&] { icon.Refresh(); }), 516);
    QCOMPARE(errorOf([&] { icon.Show(&owner); }), 0);
    QVERIFY(icon.Activated());
    QVERIFY(icon.systemTrayIcon()->isVisible());
    QCOMPARE(icon.systemTrayIcon()->toolTip(), icon.ToolTipText());
    QCOMPARE(errorOf([&] { icon.Show(&owner); }), 513);
    QCOMPARE(errorOf([&] { icon.Unload(); }), 0);
    QVERIFY(!icon.Activated());
    QVERIFY(!icon.systemTrayIcon()->isVisible());
  }
};

FRUMENTO_TEST_MAIN(TstBandeja)
#include "tst_bandeja.moc"
