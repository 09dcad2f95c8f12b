/*
 * Shared helpers for test programs with windows. At start-up they script message boxes and file
 * dialogs, and they point icon lookup at the system's theme folders. At the end they report
 * answers or file names that were queued and never used. runWmScenario starts this same binary
 * again as a child on a window-manager display, and the child knows it is the child by an
 * environment variable. Both leftover checks read the MessageBox and FileDialog queues:
 * verificaFilasUsadas clears them, while finishTests only counts them.
 */
#include "tests/common/TestBase.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <cstdio>
#include <cstdlib>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

namespace {
// Inside a running test function a leftover fails that test. Outside any test function there is
// nothing to fail, so it is only logged as critical.
void falhaPorSobra(const QString& texto) {
  if (QTest::currentTestFunction())
    QTest::qFail(qPrintable(texto), __FILE__, __LINE__);
  else
    qCritical("%s", qPrintable(texto));
}

// Installed as MessageBox's handler in initTestEnvironment; n is how many queued answers were
// still unused when the queue was cleared.
void respostasSobrando(int n) {
  falhaPorSobra(QStringLiteral("%1 message-box answer(s) queued and never asked for").arg(n));
}
}  // namespace

void verificaFilasUsadas() {
  MessageBox::clear();  // reports unused answers through the handler
  // FileDialog::clear returns its count instead of calling a handler; zero means nothing was left.
  if (const int n = FileDialog::clear())
    falhaPorSobra(QStringLiteral("%1 file name(s) queued and never asked for").arg(n));
}

namespace {
// Set only in the environment that runWmScenario builds for its child; its presence, not its
// value, marks the child.
const char* const kCenarioWm = "FRUMENTO_WM_SCENARIO";
}

bool isWmScenario() { return qEnvironmentVariableIsSet(kCenarioWm); }

namespace {
// A scenario that ended between a key's press and its release through XTEST
// leaves the key held on the shared display: the next scenario's keys would
// come with it (an Alt held makes every Return an Alt+Return).
void releaseHeldKeys(const QString& display) {
  // xdotool finds the display through DISPLAY, so a copy of this process's environment is changed
  // rather than the process's own.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  QProcess x;
  x.setProcessEnvironment(env);
  x.start(QStringLiteral("xdotool"),
          {QStringLiteral("keyup"), QStringLiteral("Alt_L"), QStringLiteral("Alt_R"), QStringLiteral("Control_L"),
           QStringLiteral("Control_R"), QStringLiteral("Shift_L"), QStringLiteral("Shift_R"), QStringLiteral("space"),
           QStringLiteral("Tab"), QStringLiteral("Return"), QStringLiteral("Escape")});
  // The outcome is not checked, so the scenario goes on whatever xdotool did.
  x.waitForFinished(60000);
}
}  // namespace

// Runs this same binary again without arguments, so the child runs every test function of its
// Scenario object.
bool runWmScenario(QByteArray& output) {
  const QString display = qEnvironmentVariable("FRUMENTO_TEST_WM_DISPLAY");
  // Without that display there is nothing to run on, and output carries the reason for the caller
  // to report.
  if (display.isEmpty()) {
    output =
        "no display with a window manager: run through scripts/run-tests.sh "
        "(scripts/test-services.d/windowmanager.sh starts Xvfb and openbox)";
    return false;
  }
  // The release before covers keys an earlier scenario left held; the guard covers keys this one
  // leaves, also on the early returns below.
  releaseHeldKeys(display);
  const auto released = qScopeGuard([&display] { releaseHeldKeys(display); });
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  // xcb makes the child a real X client under the window manager; initCoreTestEnvironment sets
  // offscreen only when this variable is empty.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QString::fromLatin1(kCenarioWm), QStringLiteral("1"));
  QProcess cenario;
  cenario.setProcessEnvironment(env);
  // Merged, so output holds stdout and stderr interleaved as they were printed.
  cenario.setProcessChannelMode(QProcess::MergedChannels);
  cenario.start(QCoreApplication::applicationFilePath(), {});
  // The longest scenario types twenty orders and ten calls with real keys.
  const bool terminou = cenario.waitForFinished(840000);
  output = cenario.readAll();
  if (!terminou) {
    // A child still running is killed and reaped so nothing stays on the display; output keeps
    // what it had printed.
    cenario.kill();
    cenario.waitForFinished();
    output += "\nthe scenario did not end";
    return false;
  }
  // A crash counts as a failure whatever exit code is read.
  const bool passou = cenario.exitStatus() == QProcess::NormalExit && cenario.exitCode() == 0;
  // A failure message is cut short by the test library: the log gets it all.
  if (!passou) std::fwrite(output.constData(), 1, size_t(output.size()), stderr);
  return passou;
}

// Only counts the queues and leaves them as they are. Leftovers turn a passing 0 into 1, and a
// result that is already failing is kept as it is.
int finishTests(int qtestResult) {
  const int respostas = MessageBox::pendingAnswers();
  const int nomes = FileDialog::pending();
  if (respostas + nomes == 0) return qtestResult;
  qCritical("FAIL: the last test left %d message-box answer(s) and %d file name(s) unused", respostas, nomes);
  return qtestResult ? qtestResult : 1;
}

QStringList textos(const QList<MessageBox::Shown>& boxes) {
  QStringList out;
  for (const auto& b : boxes) out << b.text;
  return out;
}

// findChildren searches recursively, so nested widgets count too. For each widget only the first
// matching kind is read, and other kinds or empty texts add nothing.
QStringList textosDaJanela(const QWidget* janela) {
  QStringList out;
  for (const QWidget* w : janela->findChildren<QWidget*>()) {
    QString t;
    if (auto* l = qobject_cast<const QLabel*>(w))
      t = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
      t = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
      t = g->title();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
      t = e->text();
    else if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
      t = p->toPlainText();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

void initTestEnvironment() {
  // Runs before the QApplication exists in the main macros, because the platform and XDG variables
  // it sets must be in place when the application reads them.
  initCoreTestEnvironment();
  MessageBox::setScripted(true);
  MessageBox::setUnusedAnswersHandler(respostasSobrando);
  FileDialog::setScripted(true);
  QIcon::setThemeName(QStringLiteral("Tango"));
  // The offscreen platform looks for icon themes nowhere: the windows get
  // the pictures they show on a desktop from where the system keeps them.
  QStringList temas;
  // For example "/usr/share:/opt/x" gives /usr/share/icons and /opt/x/icons, with empty entries
  // dropped and the resource folder :/icons searched last.
  for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                              .split(u':', Qt::SkipEmptyParts))
    temas << d + QStringLiteral("/icons");
  QIcon::setThemeSearchPaths(temas << QStringLiteral(":/icons"));
}

void pasteText(QWidget* widget, const QString& text) {
  widget->setFocus();
  // The system clipboard is replaced, and it stays that way after the call.
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

void commitText(QWidget* widget, const QString& text) {
  widget->setFocus();
  QInputMethodEvent e;
  // A commit event inserts the whole string at the cursor with no key events, so key handlers
  // never see it.
  e.setCommitString(text);
  QApplication::sendEvent(widget, &e);
}

void tecla(int key, Qt::KeyboardModifiers mod) {
  QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  // When nothing has focus and no window is active, the current test fails and returns here.
  QVERIFY2(alvo, "no window has the keyboard");
  QTest::keyClick(alvo, Qt::Key(key), mod);
}

QString focado() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

void typeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    // Printable ASCII goes through keyClick, which derives the key from the character.
    if (c.unicode() < 128 && c.isPrint()) {
      QTest::keyClick(widget, c.toLatin1());
      continue;
    }
    // Other characters send their own events: newline and carriage return become Return, and the
    // rest use the upper-case character's code as the key. For example "ç" gives key 0xC7 with the
    // text "ç", and the text is what a text widget inserts.
    const int key = c == u'\n' || c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}
