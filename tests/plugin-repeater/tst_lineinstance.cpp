// The program itself, started in a program folder of its own: a second start
// ends at once and leaves the first running; a start with "-REBOOT" asks the
// first to end and takes its place.

#include <sys/stat.h>

#include <QProcess>
#include <QtTest>

#include "platform/InstanceLock.h"
#include "tests/common/TestBase.h"

class TstLineInstance : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_folder;   // the program folder
  QTemporaryDir m_runtime;  // this user's runtime folder, for the lock
  QString m_program;

  QString lockPath() const { return m_runtime.filePath(QStringLiteral("frumento/PlugInZeltoRepeater.lock")); }

  void start(QProcess& p, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_folder.path());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(m_program, arguments);
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_folder.isValid() && m_runtime.isValid());
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
    const QString built = testBinaryDir() + QStringLiteral("/PlugInZeltoRepeater/PlugInZeltoRepeater");
    m_program = m_folder.filePath(QStringLiteral("PlugInZeltoRepeater"));
    QVERIFY2(copyProgram(built, m_program), qPrintable(built));
  }

  void secondStartRefusedRebootReplaces() {
    QProcess first;
    start(first, {});
    QTRY_COMPARE_WITH_TIMEOUT(InstanceLock::holder(lockPath()), pid_t(first.processId()), 20000);

    QProcess second;
    start(second, {});
    QVERIFY(processEnds(second));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(InstanceLock::holder(lockPath()), pid_t(first.processId()));

    QProcess third;
    start(third, {QStringLiteral("-REBOOT")});
    // The first ends on its own when asked, without being killed.
    QVERIFY(processEnds(first));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(InstanceLock::holder(lockPath()), pid_t(third.processId()), 20000);
    QCOMPARE(third.state(), QProcess::Running);

    third.terminate();
    QVERIFY(processEnds(third));
    QCOMPARE(third.exitStatus(), QProcess::NormalExit);
    QCOMPARE(InstanceLock::holder(lockPath()), pid_t(0));
  }
};

FRUMENTO_TEST_MAIN(TstLineInstance)
#include "tst_lineinstance.moc"
