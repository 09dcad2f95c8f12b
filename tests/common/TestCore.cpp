/*
 * Widget-free set-up for each process: a registered set-up runs first, then HOME and the XDG
 * folders are pointed into a temporary folder that belongs to this process. Small helpers for
 * compiled-in paths, files, copies of built programs and pactl come with it. setTestProgramSetUp
 * has to be called before initCoreTestEnvironment, and the main macros call that before the
 * application object exists.
 */
#include "tests/common/TestCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Never deleted here, so the folder stays for the whole run of the process.
QTemporaryDir* g_home = nullptr;
void (*g_preparo)() = nullptr;
}  // namespace

void setTestProgramSetUp(void (*preparo)()) { g_preparo = preparo; }

void initCoreTestEnvironment() {
  // Runs before HOME moves, so a set-up that exits early never creates a temporary folder.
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
  // Owner-only, as a runtime folder has to be.
  QFile::setPermissions(g_home->path() + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", home + "/run");
  // Only when unset, so the xcb platform given to a window-manager child is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setOrganizationName(QStringLiteral("Frumento"));
  QCoreApplication::setApplicationName(QStringLiteral("Frumento"));
}

QString testSourceDir() { return QStringLiteral(FRUMENTO_SOURCE_DIR); }
QString testBinaryDir() { return QStringLiteral(FRUMENTO_BINARY_DIR); }

bool copyProgram(const QString& built, const QString& copy) {
  const QString libs = QStringLiteral("/lib");
  // Both steps must succeed; QFile::copy fails when the copy already exists.
  return QFile::copy(built, copy) &&
         QFile::link(QFileInfo(built).absolutePath() + libs, QFileInfo(copy).absolutePath() + libs);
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
  // Failing to start, a crash or a nonzero exit all give nullopt.
  if (!processEnds(p) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
