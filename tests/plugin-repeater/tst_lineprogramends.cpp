// The program itself recording a call a client asked for, from an input of
// the test sound server, and then ended each way it can end: asked to quit
// (a log-out, "kill"), replaced by a start with "-REBOOT", told to by a
// client's "_STOP_APP->", or killed outright. Every polite end finishes the
// recording as the program's exit does: the file holds the call up to then
// and the stop word goes out. Even a killed program leaves a file that
// holds the call up to a second before and plays.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>

#include "audio/AudioSource.h"
#include "audio/Mp3Decoder.h"
#include "platform/InstanceLock.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/PipeInput.h"
#include "tests/plugin-repeater/RepeaterPeer.h"

using namespace linesounds;

namespace {

constexpr int kCallSeconds = 10;

// Seconds of sound the file plays through libmpg123; 0 when it does not play.
double playedSeconds(const QString& path) {
  std::vector<int16_t> samples;
  int rate = 0, channels = 0;
  if (!Mp3Decoder::decodeFile(path, &samples, &rate, &channels) || rate <= 0 || channels <= 0) return 0;
  return double(samples.size()) / channels / rate;
}

// The first datagram that starts with `prefix`, those before it dropped;
// empty when none comes for twenty seconds.
QByteArray wordAfter(peer::Socket& client, const QByteArray& prefix) {
  for (QByteArray d = client.next(20000); !d.isEmpty(); d = client.next(20000))
    if (d.startsWith(prefix)) return d;
  return {};
}

}  // namespace

class TstLineProgramEnds : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_runtime;  // this user's runtime folder, for the lock

  QString lockPath() const { return m_runtime.filePath(QStringLiteral("frumento/PlugInZeltoRepeater.lock")); }

  void start(QProcess& p, const QString& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QFileInfo(program).path());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    QVERIFY(m_runtime.isValid());
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
  }

  void endsOfAProgramThatRecords_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("asked to quit") << "SIGTERM";
    QTest::newRow("replaced by -REBOOT") << "-REBOOT";
    QTest::newRow("client's _STOP_APP->") << "_STOP_APP->";
    QTest::newRow("kill -9") << "SIGKILL";
  }
  void endsOfAProgramThatRecords() {
    QFETCH(QString, how);
    QTemporaryDir folder;  // the program folder
    const QString card = QStringLiteral("Linha gravada");
    PipeInput input(card);
    QVERIFY(input.loaded());
    // Held open: once the call's sound is over the input sends nothing.
    const int fd = ::open(QFile::encodeName(input.fifo()).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    const QString program = folder.filePath(QStringLiteral("PlugInZeltoRepeater"));
    QVERIFY(copyProgram(testBinaryDir() + QStringLiteral("/PlugInZeltoRepeater/PlugInZeltoRepeater"), program));

    // Lines 1-2 on the input, sending to this test, recording at 8 kbit/s
    // (the fewest bytes for a second of sound) and never pausing in the
    // test's time; every line on ports of its own.
    peer::Socket client;
    const int port1 = peer::freePort();
    QByteArray global = "[GLOBAL]\r\nDDDLocal=11\r\n";
    for (const char* section : {"LINHAS_1e2", "LINHAS_3e4", "LINHAS_5e6"}) {
      global += "[" + QByteArray(section) + "]\r\n";
      for (int line = 1; line <= 2; ++line) {
        const int local = QByteArray(section) == "LINHAS_1e2" && line == 1 ? port1 : peer::freePort();
        global += "LocalPort" + QByteArray::number(line) + "=" + QByteArray::number(local) + "\r\n";
        global += "RemotePort" + QByteArray::number(line) + "=" + QByteArray::number(client.port()) + "\r\n";
      }
    }
    const QString recordings = folder.filePath(QStringLiteral("Gravacoes"));
    global += "[LINHAS_1e2]\r\nCBTipoAdp=1\r\nSpinPause=100\r\nSpinStop=320\r\ncbBitRat1=0\r\nEditPasta=" +
              QFile::encodeName(recordings) + "/\r\n";
    writeFile(folder.filePath(QStringLiteral("ConfigGlobal.ini")), global);
    writeFile(folder.filePath(QStringLiteral("Config.ini")),
              "[LINHAS_1e2]\r\nDeviceName=" + card.toUtf8() + "\r\nQTDLinha=2\r\n");

    QProcess p, next;
    start(p, program, {});
    const auto end = qScopeGuard([&] {
      for (QProcess* q : {&p, &next})
        if (q->state() != QProcess::NotRunning) {
          q->terminate();
          if (!q->waitForFinished(20000)) q->kill();
        }
      // An instance the program started itself (its watchdog's restart after
      // a failure here) may still be taking over.
      const auto killLeft = [this] {
        if (const pid_t left = InstanceLock::holder(lockPath()); left > 0) ::kill(left, SIGKILL);
        return false;
      };
      [[maybe_unused]] const bool none = QTest::qWaitFor(killLeft, QTest::currentTestFailed() ? 15000 : 0);
      killLeft();
    });
    // The window has hidden and capture runs: the line data went out.
    QVERIFY(!wordAfter(client, peer::word(1, "_SOURCE->")).isEmpty());
    client.sendText("START_REC->chamada_em_curso.mp3", port1);
    QVERIFY(!wordAfter(client, "&&L1_REC_FILE_START->").isEmpty());
    QDirIterator found(recordings, {QStringLiteral("chamada_em_curso.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(found.hasNext());
    const QString file = found.next();

    // The call's sound, on both channels; it reaches the capture as fast as
    // the sound server reads it.
    const std::vector<int16_t> call = voice(kCallSeconds * 1000, -10);
    const std::vector<int16_t> frames = interleave(call, call);
    QCOMPARE(::write(fd, frames.data(), frames.size() * 2), ssize_t(frames.size() * 2));
    // Written out as it goes: the file soon plays the call to its last second,
    // though the recording is still open.
    QTRY_VERIFY_WITH_TIMEOUT(playedSeconds(file) > kCallSeconds - 1, 20000);

    if (how == QLatin1String("SIGTERM")) {
      p.terminate();
    } else if (how == QLatin1String("-REBOOT")) {
      start(next, program, {QStringLiteral("-REBOOT")});
    } else if (how == QLatin1String("_STOP_APP->")) {
      client.sendText("_STOP_APP->", port1);
    } else {
      p.kill();
    }
    QVERIFY(p.waitForFinished(20000));
    if (how == QLatin1String("SIGKILL")) {
      QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    } else {
      QCOMPARE(p.exitStatus(), QProcess::NormalExit);
      QCOMPARE(p.exitCode(), 0);
      const QByteArray stop = wordAfter(client, "&&L1_REC_FILE_STOP->");
      QVERIFY2(stop.contains("chamada_em_curso.mp3#00:00:"), stop.constData());
    }
    // The call up to the end, and nothing after it.
    const double length = playedSeconds(file);
    QVERIFY2(length > kCallSeconds - 1 && length < kCallSeconds + 0.5, qPrintable(QString::number(length)));
    if (how == QLatin1String("-REBOOT"))
      QVERIFY(!wordAfter(client, peer::word(1, "_ZELTO_CONNECTED_WITH_SUCESS->")).isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstLineProgramEnds)
#include "tst_lineprogramends.moc"
