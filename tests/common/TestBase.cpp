#include "tests/common/TestBase.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

namespace {
QTemporaryDir* g_home = nullptr;
void (*g_preparo)() = nullptr;

void falhaPorSobra(const QString& texto) {
  if (QTest::currentTestFunction())
    QTest::qFail(qPrintable(texto), __FILE__, __LINE__);
  else
    qCritical("%s", qPrintable(texto));
}

void respostasSobrando(int n) {
  falhaPorSobra(QStringLiteral("%1 message-box answer(s) queued and never asked for").arg(n));
}
}  // namespace

void setTestProgramSetUp(void (*preparo)()) { g_preparo = preparo; }

void verificaFilasUsadas() {
  MessageBox::clear();  // reports unused answers through the handler
  if (const int n = FileDialog::clear())
    falhaPorSobra(QStringLiteral("%1 file name(s) queued and never asked for").arg(n));
}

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
  if (g_preparo) g_preparo();
  // Settings and per-user files of each test program stay in a folder of its own.
  g_home = new QTemporaryDir();
  const QByteArray home = g_home->path().toUtf8();
  qputenv("HOME", home);
  qputenv("XDG_CONFIG_HOME", home + "/config");
  qputenv("XDG_DATA_HOME", home + "/data");
  qputenv("XDG_CACHE_HOME", home + "/cache");
  // Sockets and locks of "this user's session" too, so test programs run side by side.
  QDir().mkpath(g_home->path() + QStringLiteral("/run"));
  QFile::setPermissions(g_home->path() + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", home + "/run");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setOrganizationName(QStringLiteral("Frumento"));
  QCoreApplication::setApplicationName(QStringLiteral("Frumento"));
  MessageBox::setScripted(true);
  MessageBox::setUnusedAnswersHandler(respostasSobrando);
  FileDialog::setScripted(true);
  QIcon::setThemeName(QStringLiteral("Tango"));
  // The offscreen platform looks for icon themes nowhere: the windows get
  // the pictures they show on a desktop from where the system keeps them.
  QStringList temas;
  for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                              .split(u':', Qt::SkipEmptyParts))
    temas << d + QStringLiteral("/icons");
  QIcon::setThemeSearchPaths(temas << QStringLiteral(":/icons"));
}

void pasteText(QWidget* widget, const QString& text) {
  widget->setFocus();
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

void commitText(QWidget* widget, const QString& text) {
  widget->setFocus();
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(widget, &e);
}

void typeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 128 && c.isPrint()) {
      QTest::keyClick(widget, c.toLatin1());
      continue;
    }
    const int key = c == u'\n' || c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

QByteArray bytesOf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

std::optional<QString> pactl(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("pactl"), args);
  if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
