// A pair whose input sends no sound or is not there, as after a restart by
// the watchdog with its card still silent or unplugged: the capture runs
// through libpulse from an input of the test sound server whose pipe is held
// open without a word. Each capture that fails is logged once, the pair
// keeps trying, and once the sound returns its callers are identified again.
#include <fcntl.h>
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include "audio/PulseBackend.h"
#include "audio/WaveExCtrl.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/TrayWindow.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/PipeInput.h"

using peer::word;
using namespace linesounds;

namespace {
// A DTMF caller on line 1 (the left channel), written into the held pipe.
bool playCaller(int fd) {
  std::vector<int16_t> line1 = silence(500);
  append(&line1, dtmf(QStringLiteral("A11133334444C"), 100, 100));
  append(&line1, silence(1500));
  const std::vector<int16_t> frames = interleave(line1, std::vector<int16_t>(line1.size(), 0));
  return ::write(fd, frames.data(), frames.size() * 2) == ssize_t(frames.size() * 2);
}

// The datagrams that reach the client up to `last`, or until none comes for
// twenty seconds.
QList<QByteArray> wordsUntil(peer::Socket& client, const QByteArray& last) {
  QList<QByteArray> out;
  for (QByteArray d = client.next(20000); !d.isEmpty(); d = client.next(20000)) {
    out << d;
    if (d == last) break;
  }
  return out;
}
}  // namespace

class TstLineSilentInput : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    initRepeaterTests();
  }

  void silentInputIsTakenUpAgain() {
    const QString card = QStringLiteral("Linha muda");
    PipeInput input(card);
    QVERIFY(input.loaded());
    const int fd = ::open(QFile::encodeName(input.fifo()).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });

    PulseBackend backend;
    // An input silent for three seconds counts as gone (five in the program).
    backend.setSilenceLimit(3000);
    LinePairRig rig(10, 1, &backend);
    QVERIFY2(rig.pair->devices.contains(card), qPrintable(rig.pair->devices.join(u'|')));
    LineMonitorGlobals& g = lineMonitor();
    g.programFolder = rig.dir.path() + u'/';
    g.programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    g.LocalAreaCode = QStringLiteral("11");
    TFormA form(rig.pair.get(), rig.options.get());
    TFormZeltoPlugInFSK tray;
    tray.WathDogTimer.stop();
    tray.setPairWindow(0, &form);
    const QString log = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater.log"));
    const auto records = [&log] { return bytesOf(log).count("Mensagem: "); };
    const QByteArray failure =
        "Mensagem: Falha na captura do dispositivo de áudio [Linhas 1 e 2] -> Linha muda: "
        "o dispositivo de áudio não envia som\r\n";
    const QByteArray disabled = word(1, "_DISABLED: SoundBoard - Linha muda");
    const QByteArray connected = word(1, "_ZELTO_CONNECTED_WITH_SUCESS->");
    const auto retry = [&rig] {
      for (int tick = 0; tick < 10; ++tick) rig.pair->TimerRearmaTimer();
    };

    // Started while the input is silent: the capture opens, hears nothing
    // and ends; the lines are announced as disabled once.
    rig.pair->lines[0].sending = true;
    rig.choose(card);
    QCOMPARE(rig.pair->BnStartClick(), LinePair::StartResult::Started);
    QVERIFY(rig.takeUntil(connected).endsWith(connected));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.pair->capture()->IsRecording(), 20000);
    QTRY_COMPARE(records(), 1);
    QVERIFY(bytesOf(log).contains(failure));
    QVERIFY(rig.pair->startEnabled);
    const QList<QByteArray> atEnd = rig.takeUntil(disabled);
    QCOMPARE(atEnd.count(disabled), 1);
    QVERIFY(atEnd.endsWith(disabled));

    // Ten seconds later it tries again, and fails again: logged once more,
    // not announced again.
    retry();
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY(!rig.pair->startEnabled);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.pair->capture()->IsRecording(), 20000);
    QTRY_COMPARE(records(), 2);
    QCOMPARE(bytesOf(log).count(failure), 2);
    rig.pair->SendDataIP(1, QStringLiteral("L1_FIM"));
    QCOMPARE(rig.takeUntil(peer::frame("L1_FIM")), QList<QByteArray>{peer::frame("L1_FIM")});
    QVERIFY(!rig.pair->DetectorAtivo);

    // The sound returns while the next attempt listens: the lines are
    // announced again and a caller is identified.
    retry();
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY(playCaller(fd));
    const QByteArray index = word(1, "_INDEX_PHONE->1133334444");
    const QList<QByteArray> words = wordsUntil(rig.client, index);
    QVERIFY(words.contains(connected));
    QVERIFY(words.endsWith(index));
    QCOMPARE(rig.pair->status(1)->call().EdSeq, QStringLiteral("1(11)3333-4444"));
    QVERIFY(rig.pair->DetectorAtivo);
    QCOMPARE(records(), 2);
    rig.pair->BnStopClick();
    MessageBox::clear();
  }

  // The card the settings name is unplugged when the pair starts: that is
  // logged at each look for it, and once it is plugged in again it is
  // chosen, captured from and its callers are identified.
  void unpluggedCardIsLookedForAgain() {
    const QString card = QStringLiteral("Placa de volta");
    PulseBackend backend;
    LinePairRig rig(10, 1, &backend);
    QVERIFY(!rig.pair->devices.contains(card));
    rig.files->IniConfig.writeString(QStringLiteral("LINHAS_1e2"), QStringLiteral("DeviceName"), card);
    LineMonitorGlobals& g = lineMonitor();
    g.programFolder = rig.dir.path() + u'/';
    g.programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    rig.files->IniConfigGlobal.writeString(QStringLiteral("GLOBAL"), QStringLiteral("DDDLocal"), QStringLiteral("11"));
    TFormA form(rig.pair.get(), rig.options.get());
    TFormZeltoPlugInFSK tray;
    tray.WathDogTimer.stop();
    tray.setPairWindow(0, &form);
    form.FormCreate(g.programFolder);
    form.TimerRearma.stop();
    QCOMPARE(rig.pair->deviceText, card);
    const QString log = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater.log"));
    const auto records = [&log] { return bytesOf(log).count("Mensagem: "); };
    const QByteArray missing =
        "Mensagem: Falha na captura do dispositivo de áudio [Linhas 1 e 2] -> Placa de volta: dispositivo de áudio "
        "não encontrado: Placa de volta\r\n";
    const auto retry = [&rig] {
      for (int tick = 0; tick < 10; ++tick) rig.pair->TimerRearmaTimer();
    };

    // Two seconds after start-up the pair looks for its card.
    QTRY_VERIFY_WITH_TIMEOUT(!form.TimerFecha.isActive(), 10000);
    QCOMPARE(records(), 1);
    retry();
    QCOMPARE(records(), 2);
    QCOMPARE(bytesOf(log).count(missing), 2);
    QVERIFY(!rig.pair->capture()->IsRecording());

    PipeInput input(card);
    QVERIFY(input.loaded());
    const int fd = ::open(QFile::encodeName(input.fifo()).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    rig.pair->lines[0].sending = true;
    retry();
    QVERIFY(rig.pair->capture()->IsRecording());
    QCOMPARE(form.CbDevices->currentText(), card);
    QCOMPARE(g.DeviceLines12, card);
    QVERIFY(playCaller(fd));
    const QByteArray index = word(1, "_INDEX_PHONE->1133334444");
    QVERIFY(wordsUntil(rig.client, index).endsWith(index));
    QCOMPARE(records(), 2);
    rig.pair->BnStopClick();
    form.hide();
    MessageBox::clear();
  }
};

FRUMENTO_TEST_MAIN(TstLineSilentInput)
#include "tst_linesilentinput.moc"
