// The busy-port box under a real window manager, with the real boxes and
// the real exception path: when the ports of lines 1 and 2 are taken, the
// window of the lines comes up on its network page (it stays on top) and
// one box naming both ports lies over it, where a click and a key reach it;
// leaving the window keeps a line whose port is still taken off and says
// nothing more, and a port let go meanwhile is taken up again. Clicks and
// keys come from xdotool, as the mouse and keyboard send them; the scenario
// runs as a child process on the display that the test runner starts with
// openbox on it (FRUMENTO_TEST_WM_DISPLAY).

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QUdpSocket>
#include <QWindow>
#include <functional>
#include <optional>

#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/RepeaterApplication.h"
#include "plugin-repeater/TrayWindow.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"

namespace {

// The client windows from the bottom of the stack to the top, as the
// window manager keeps them.
QList<WId> stacking() {
  QProcess p;
  p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  p.waitForFinished(20000);
  QList<WId> out;
  const QString text = QString::fromLatin1(p.readAll());
  static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto it = id.globalMatch(text); it.hasNext();) out << WId(it.next().captured().toULongLong(nullptr, 16));
  return out;
}

int xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments); }

// A click of the first button on the widget's centre, or at `inside`.
int click(const QWidget* w, std::optional<QPoint> inside = std::nullopt) {
  const QPoint at = w->mapToGlobal(inside.value_or(w->rect().center()));
  return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("1")});
}

// The box on the screen, once it is mapped and drawn.
QMessageBox* openBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w);
        b && b->isVisible() && b->windowHandle() && b->windowHandle()->isExposed())
      return b;
  return nullptr;
}

// What was seen of one box, and how it went.
struct BoxSeen {
  QString text;
  bool overTheWindow = false;  // transient for it and above it in the stack
  bool hasKeyboard = false;
  bool answered = false;  // by the click or the key sent
  QString why;
};

// Runs once a box is on the screen, from the box's own event loop: notes
// what it shows and answers it with `answer`; a box still open after a
// minute is closed, so the test fails instead of waiting for ever.
class BoxWatch : public QObject {
 public:
  BoxWatch(const QWidget* window, std::function<int(QMessageBox*)> answer) : m_window(window), m_answer(answer) {
    connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    m_timer.start(50);
    m_clock.start();
  }
  QList<BoxSeen> seen;
  int shown = 0;
  void stop() { m_timer.stop(); }

 private:
  void look() {
    QMessageBox* b = openBox();
    if (!b) return;
    if (b == m_current) {
      if (m_clock.elapsed() > 60000) b->reject();
      return;
    }
    m_current = b;
    m_clock.restart();
    ++shown;
    BoxSeen s;
    s.text = b->text();
    const QList<WId> stack = stacking();
    const bool transient = b->windowHandle()->transientParent() == m_window->windowHandle();
    const bool above =
        stack.indexOf(b->winId()) > stack.indexOf(m_window->winId()) && stack.contains(m_window->winId());
    s.overTheWindow = transient && above;
    if (!s.overTheWindow)
      s.why = QStringLiteral("transient for the window: %1, above it: %2").arg(transient).arg(above);
    s.hasKeyboard = QTest::qWaitFor([b] { return b->isActiveWindow(); }, kTestWaitMs);
    connect(b, &QMessageBox::buttonClicked, this, [this] { seen.last().answered = true; });
    seen << s;
    if (m_answer(b) != 0) seen.last().why += QStringLiteral(" xdotool failed");
  }

  const QWidget* m_window;
  std::function<int(QMessageBox*)> m_answer;
  QPointer<QMessageBox> m_current;
  QTimer m_timer;
  QElapsedTimer m_clock;
};

int answerByClick(QMessageBox* b) { return click(b->button(QMessageBox::Ok)); }
int answerByKey(QMessageBox*) { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); }

}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    initLineTests();
    MessageBox::setScripted(false);
  }

  void takenPortsShownOverTheWindow() {
    LinePairRig rig;
    LineMonitorGlobals& g = lineMonitor();
    g.programFolder = rig.dir.path() + u'/';
    g.programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    // Another program holds both lines' ports.
    QUdpSocket holder1, holder2;
    QVERIFY(holder1.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    QVERIFY(holder2.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const QString port1 = QString::number(holder1.localPort()), port2 = QString::number(holder2.localPort());
    for (int line = 1; line <= 2; ++line)
      rig.files->IniConfigGlobal.writeString(QStringLiteral("LINHAS_1e2"), QStringLiteral("LocalPort%1").arg(line),
                                             line == 1 ? port1 : port2);
    TFormA form(rig.pair.get(), rig.options.get());
    form.line[0].edPortLocal->setText(port1);
    form.line[1].edPortLocal->setText(port2);
    TFormZeltoPlugInFSK tray;
    tray.WathDogTimer.stop();
    tray.setPairWindow(0, &form);
    tray.setSettings(rig.files.get());
    tray.restartProgram = [] {};
    tray.endProgram = [](int) {};
    static_cast<RepeaterApplication*>(qApp)->tray = &tray;
    const auto detach = qScopeGuard([] { static_cast<RepeaterApplication*>(qApp)->tray = nullptr; });
    LinePair& p = *rig.pair;

    // The start: the window goes into hiding and sets its lines up.
    BoxWatch clicked(&form, answerByClick);
    form.TimerFecha.setInterval(0);
    form.TimerFecha.start();
    QTRY_COMPARE_WITH_TIMEOUT(clicked.seen.size(), 1, 90000);
    QTRY_VERIFY_WITH_TIMEOUT(!openBox(), 90000);
    const BoxSeen first = clicked.seen.value(0);
    QVERIFY2(first.overTheWindow, qPrintable(first.why));
    QVERIFY(first.hasKeyboard);
    QVERIFY2(first.answered, "the click did not reach the box");
    QVERIFY2(first.text.contains(port1) && first.text.contains(port2), qPrintable(first.text));
    QVERIFY(form.isVisible());
    QCOMPARE(form.PageControl1->currentWidget(), form.TabREPEATER);
    QVERIFY(!form.line[0].ChBoxTCP->isChecked() && !form.line[1].ChBoxTCP->isChecked());
    clicked.stop();

    // Sending switched on by hand while the port is still taken: told
    // again, over the window, and the Enter key answers.
    BoxWatch keyed(&form, answerByKey);
    // On its box: the rest of the row takes no click.
    QCOMPARE(click(form.line[0].ChBoxTCP, QPoint(8, form.line[0].ChBoxTCP->height() / 2)), 0);
    QTRY_COMPARE_WITH_TIMEOUT(keyed.seen.size(), 1, 90000);
    QTRY_VERIFY_WITH_TIMEOUT(!openBox(), 90000);
    const BoxSeen again = keyed.seen.value(0);
    QVERIFY2(again.overTheWindow, qPrintable(again.why));
    QVERIFY2(again.answered, "the key did not reach the box");
    QVERIFY2(again.text.contains(port1), qPrintable(again.text));
    QVERIFY(!form.line[0].ChBoxTCP->isChecked());
    keyed.stop();

    // "Cancelar": the window goes, both ports still taken; no box, and
    // neither line sends.
    BoxWatch later(&form, answerByKey);
    QCOMPARE(click(form.btCancelConfg), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 90000);
    QVERIFY(!p.lines[0].sending && !p.lines[1].sending);
    QVERIFY(!p.repeater(1)->portOpen() && !p.repeater(2)->portOpen());

    // Line 2's port let go: the next time the window goes, line 2 takes it
    // up and sends again; line 1 stays off, still without a box.
    holder2.close();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 20000));
    QCOMPARE(click(form.btCancelConfg), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 90000);
    QVERIFY(!p.lines[0].sending);
    QVERIFY(p.lines[1].sending);
    QVERIFY(p.repeater(2)->portOpen());
    QVERIFY(!p.repeater(1)->portOpen());
    QCOMPARE(later.shown, 0);
  }
};

class TstLinePortBusyWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::takenPortsShownOverTheWindow()"), 1);
  }
};

// As FRUMENTO_WM_TEST_MAIN, with the program's own application, whose
// exceptions reach the tray window.
int main(int argc, char** argv) {
  initTestEnvironment();
  RepeaterApplication app(argc, argv);
  QTEST_SET_MAIN_SOURCE_PATH
  if (isWmScenario()) {
    WmScenario cenario;
    return finishTests(QTest::qExec(&cenario, argc, argv));
  }
  TstLinePortBusyWm tc;
  return finishTests(QTest::qExec(&tc, argc, argv));
}
#include "tst_lineportbusy_wm.moc"
