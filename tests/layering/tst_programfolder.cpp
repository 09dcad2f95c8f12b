#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/common/TestBase.h"

// A shop copies the ready program folders to the counter computer, where
// the build is not. Each folder is copied to a temporary place and its
// programs started there in a mount namespace of their own, with a blank
// folder laid over the whole build: a library looked for in the build's
// folders is not found there, as on the counter.

namespace {

struct Run {
  int exitCode = -1;
  QString out;
};

// Runs command (a shell line) with the build hidden, for at most seconds
// (then timeout's 124).
Run semBuild(const QString& command, int seconds, const QProcessEnvironment& env) {
  const QString build = QDir(testBinaryDir()).absolutePath();
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                      QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("mount -t tmpfs frumento-sem-build '%1' && exec timeout %2 %3")
                                          .arg(build)
                                          .arg(seconds)
                                          .arg(command)});
  if (!p.waitForFinished(seconds * 1000 + 60000)) {
    p.kill();
    p.waitForFinished();
    return {-1, QStringLiteral("did not end")};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

bool copia(const QString& de, const QString& para) {
  QProcess cp;
  cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), de, para});
  return cp.waitForFinished(120000) && cp.exitStatus() == QProcess::NormalExit && cp.exitCode() == 0;
}

}  // namespace

class TstProgramFolder : public QObject {
  Q_OBJECT
 private slots:
  void copiedFolderRunsWithoutTheBuild_data() {
    QTest::addColumn<QString>("pasta");     // the program folder in the build
    QTest::addColumn<QString>("programa");  // a program in it
    QTest::newRow("Frumento") << "Frumento"
                              << "Frumento";
    QTest::newRow("caller-ID plug-in") << "Frumento"
                                       << "TonaviPlugIn/PlugInTonavi";
    QTest::newRow("line monitor") << "PlugInZeltoRepeater"
                                  << "PlugInZeltoRepeater";
  }
  void copiedFolderRunsWithoutTheBuild() {
    QFETCH(QString, pasta);
    QFETCH(QString, programa);
    QTemporaryDir balcao;
    QVERIFY(balcao.isValid());
    const QString destino = balcao.filePath(QStringLiteral("balcao"));
    QVERIFY(copia(testBinaryDir() + u'/' + pasta, destino));
    const QString exe = destino + u'/' + programa;

    // Every library the program needs is found, and ours in the copy.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    const Run ldd = semBuild(QStringLiteral("ldd '%1'").arg(exe), 60, env);
    QVERIFY2(ldd.exitCode == 0, qPrintable(ldd.out));
    QVERIFY2(!ldd.out.contains(QStringLiteral("not found")), qPrintable(ldd.out));
    int nossas = 0;
    for (const QString& linha : ldd.out.split(u'\n')) {
      if (!linha.contains(QStringLiteral("libfrumento_"))) continue;
      ++nossas;
      QVERIFY2(linha.contains(destino + QStringLiteral("/lib/")) || linha.contains(balcao.path()), qPrintable(linha));
    }
    QVERIFY2(nossas > 0, qPrintable(ldd.out));

    // And it starts: still running when the time is up, not stopped by the
    // loader.
    const QString home = balcao.filePath(QStringLiteral("home"));
    const QString runtime = balcao.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run run = semBuild(QStringLiteral("'%1'").arg(exe), 5, env);
    QVERIFY2(!run.out.contains(QStringLiteral("error while loading shared libraries")), qPrintable(run.out));
    QVERIFY2(run.exitCode == 124, qPrintable(QStringLiteral("ended with %1:\n%2").arg(run.exitCode).arg(run.out)));
  }
};

FRUMENTO_TEST_MAIN(TstProgramFolder)
#include "tst_programfolder.moc"
