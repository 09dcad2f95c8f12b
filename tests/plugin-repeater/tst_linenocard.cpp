// The program itself on a machine whose sound reaches it only through the
// sound server (no ALSA card, as here): it lists the server's inputs, takes
// the one its settings name, and identifies a caller on it, with no box in
// the way.

#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QtTest>

#include "audio/AudioSource.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/PipeInput.h"
#include "tests/plugin-repeater/RepeaterPeer.h"

using peer::word;
using namespace linesounds;

namespace {
bool writeIni(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}
}  // namespace

class TstLineNoCard : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_folder;   // the program folder
  QTemporaryDir m_runtime;  // this user's runtime folder, for the lock

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    QVERIFY(m_folder.isValid() && m_runtime.isValid());
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
  }

  void identifiesACallerThroughTheSoundServer() {
    PipeInput input(QStringLiteral("Linha sem placa"));
    QVERIFY(input.loaded());
    const QString built = testBinaryDir() + QStringLiteral("/PlugInZeltoRepeater/PlugInZeltoRepeater");
    const QString program = m_folder.filePath(QStringLiteral("PlugInZeltoRepeater"));
    QVERIFY2(copyProgram(built, program), qPrintable(built));

    // Lines 1-2 on the input, sending to this test; every line on ports of its own.
    peer::Socket client;
    QByteArray global = "[GLOBAL]\r\nDDDLocal=11\r\n";
    for (const char* section : {"LINHAS_1e2", "LINHAS_3e4", "LINHAS_5e6"}) {
      global += "[" + QByteArray(section) + "]\r\n";
      for (int line = 1; line <= 2; ++line) {
        global += "LocalPort" + QByteArray::number(line) + "=" + QByteArray::number(peer::freePort()) + "\r\n";
        global += "RemotePort" + QByteArray::number(line) + "=" + QByteArray::number(client.port()) + "\r\n";
      }
    }
    global += "[LINHAS_1e2]\r\nCBTipoAdp=1\r\n";
    QVERIFY(writeIni(m_folder.filePath(QStringLiteral("ConfigGlobal.ini")), global));
    QVERIFY(writeIni(m_folder.filePath(QStringLiteral("Config.ini")),
                     "[LINHAS_1e2]\r\nDeviceName=Linha sem placa\r\nQTDLinha=2\r\n"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_folder.path());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, {});
    QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    auto end = qScopeGuard([&] {
      p.terminate();
      if (!p.waitForFinished(20000)) p.kill();
    });

    // Capture runs and line 1 announces itself once the window hid.
    const QByteArray connected = word(1, "_ZELTO_CONNECTED_WITH_SUCESS->");
    QByteArray d;
    for (d = client.next(20000); !d.isEmpty() && d != connected; d = client.next(20000)) {
    }
    QCOMPARE(d, connected);

    std::vector<int16_t> line1 = silence(500);
    append(&line1, dtmf(QStringLiteral("A11133334444C"), 100, 100));
    append(&line1, silence(1500));
    input.play(interleave(line1, std::vector<int16_t>(line1.size(), 0)));
    const QByteArray index = word(1, "_INDEX_PHONE->1133334444");
    for (d = client.next(20000); !d.isEmpty() && d != index; d = client.next(20000)) {
    }
    QCOMPARE(d, index);
    QCOMPARE(p.state(), QProcess::Running);
  }
};

FRUMENTO_TEST_MAIN(TstLineNoCard)
#include "tst_linenocard.moc"
