// A line pair captures from sound cards that are WAV files: start and stop
// with the words its lines send, the silent re-arm of an idle pair, the
// adapter types, a card another pair uses and a card that does not open.

#include <QSignalSpy>
#include <QtTest>

#include "audio/PhoneToneDecoder.h"
#include "audio/WaveExCtrl.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"

using peer::frame;

namespace {
QByteArray handshakeWord(const LinePairRig& rig, int line) {
  const QString port = rig.pair->lines[line - 1].localPort;
  return frame("L" + QByteArray::number(line) + "_HANDSHAKE_I127.0.0.1P" + port.toLatin1());
}
QByteArray connectedWord(int line) { return frame("L" + QByteArray::number(line) + "_ZELTO_CONNECTED_WITH_SUCESS->"); }
QByteArray disabledWord(int line, const QByteArray& card) {
  return frame("L" + QByteArray::number(line) + "_DISABLED: SoundBoard - " + card);
}
}  // namespace

class TstLineCapture : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initRepeaterTests(); }
  void init() {
    LineMonitorGlobals& g = lineMonitor();
    g.WatchDogCountA = 0;
    g.DeviceLines12.clear();
  }

  // Start: the set-up of each sending line (the handshake, then its two
  // words); the detector counts from the first buffer; stop: "disabled".
  void startAndStopSendTheWords() {
    LinePairRig rig;
    rig.pair->lines[0].sending = true;
    rig.pair->lines[1].sending = true;
    rig.choose(QStringLiteral("Placa A"));
    QCOMPARE(rig.pair->BnStartClick(), LinePair::StartResult::Started);
    QVERIFY(rig.pair->capture()->IsRecording());
    QCOMPARE(rig.pair->LinesInUse, 2);
    QVERIFY(!rig.pair->startEnabled && rig.pair->stopEnabled && !rig.pair->bufferEnabled);
    QCOMPARE(rig.pair->capture()->GetRecordFormat()->code(), 7);
    // Line 1 is the left channel (0), line 2 the right (1).
    QCOMPARE(rig.pair->decoder(1)->DecodeChannel(), 0);
    QCOMPARE(rig.pair->decoder(2)->DecodeChannel(), 1);
    QCOMPARE(rig.pair->capture()->RecordBufferLength(), 2048);

    const QByteArray port1 = rig.pair->lines[0].localPort.toLatin1();
    const QByteArray port2 = rig.pair->lines[1].localPort.toLatin1();
    const QList<QByteArray> started = rig.takeUntil(connectedWord(2));
    QCOMPARE(started, (QList<QByteArray>{peer::handshake("127.0.0.1", port1.toInt(), 'F'), handshakeWord(rig, 1),
                                         connectedWord(1), peer::handshake("127.0.0.1", port2.toInt(), 'F'),
                                         handshakeWord(rig, 2), connectedWord(2)}));

    QTRY_VERIFY(rig.pair->DetectorAtivo);
    lineMonitor().WatchDogCountA = 12;
    QTRY_COMPARE(lineMonitor().WatchDogCountA, 0);
    // The handshake repeats once on each line.
    QTRY_VERIFY(!rig.pair->commands()->TimerTCPInit.isActive());
    QList<QByteArray> repeated;
    while (rig.client.pending()) repeated << rig.client.next();
    QCOMPARE(repeated, (QList<QByteArray>{handshakeWord(rig, 1), handshakeWord(rig, 2)}));

    rig.pair->BnStopClick();
    QVERIFY(!rig.pair->DetectorAtivo);
    const QList<QByteArray> stopped = rig.takeUntil(disabledWord(2, "Placa A"));
    QCOMPARE(stopped, (QList<QByteArray>{disabledWord(1, "Placa A"), disabledWord(2, "Placa A")}));
    QVERIFY(rig.pair->startEnabled && !rig.pair->stopEnabled && rig.pair->bufferEnabled);
  }

  // A card that runs out ends capture as a stop does; a line whose sending
  // is off says nothing.
  void endOfSoundAnnouncesTheSendingLinesOnly() {
    LinePairRig rig(10, 1);
    rig.pair->lines[0].sending = true;
    rig.choose(QStringLiteral("Placa B"));
    QCOMPARE(rig.pair->BnStartClick(), LinePair::StartResult::Started);
    QCOMPARE(rig.takeUntil(connectedWord(1)).size(), 3);
    // The repeated handshake (100 ms) comes well before the end of the sound.
    QCOMPARE(rig.takeUntil(disabledWord(1, "Placa B")),
             (QList<QByteArray>{handshakeWord(rig, 1), disabledWord(1, "Placa B")}));
    QVERIFY(!rig.pair->capture()->IsRecording());
    QVERIFY(rig.pair->startEnabled);
  }

  // Hiding the window turns sending on as stored (on by default) and sets
  // each line up, so its words go out.
  void hidingSetsTheLinesUp_data() {
    QTest::addColumn<QString>("stored2");
    QTest::newRow("fresh installation") << "";
    QTest::newRow("line 2 stored off") << "0";
  }
  void hidingSetsTheLinesUp() {
    QFETCH(QString, stored2);
    LinePairRig rig;
    if (!stored2.isEmpty()) rig.files->IniConfigGlobal.writeString("LINHAS_1e2", "TCP/IP_L2", stored2);
    rig.pair->hidden();
    QVERIFY(rig.pair->lines[0].sending);
    QCOMPARE(rig.pair->lines[1].sending, stored2.isEmpty());
    QList<QByteArray> words = rig.takeUntil(connectedWord(stored2.isEmpty() ? 2 : 1));
    QCOMPARE(words.size(), stored2.isEmpty() ? 6 : 3);
    QCOMPARE(words[1], handshakeWord(rig, 1));
    QCOMPARE(rig.pair->repeater(2)->a5Local_Port(), rig.pair->lines[1].localPort.toInt());
  }

  void adapterTypes_data() {
    QTest::addColumn<int>("adapter");
    QTest::addColumn<int>("linesInUse");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("hook");
    QTest::newRow("one simple line") << 0 << 1 << 6 << false;
    QTest::newRow("two simple lines") << 1 << 2 << 7 << false;
    QTest::newRow("two lines with hook control") << 2 << 2 << 7 << true;
  }
  // The wiring follows the adapter type; the tones stay those of the first
  // start until the program starts again.
  void adapterTypes() {
    QFETCH(int, adapter);
    QFETCH(int, linesInUse);
    QFETCH(int, format);
    QFETCH(bool, hook);
    LinePairRig rig;
    rig.pair->lines[0].sending = true;
    rig.choose(QStringLiteral("Placa A"));
    QCOMPARE(rig.pair->BnStartClick(), LinePair::StartResult::Started);
    QVERIFY(rig.pair->TonesDefined);
    QVERIFY(!rig.pair->ControlHookMode);
    rig.pair->CBTipoAdpChange(adapter);
    QCOMPARE(rig.pair->ControlHookMode, hook);
    QCOMPARE(rig.pair->LinesInUse, linesInUse);
    QCOMPARE(rig.pair->capture()->GetRecordFormat()->code(), format);
    QCOMPARE(rig.pair->decoder(2)->audioSource() != nullptr, linesInUse == 2);
    QVERIFY(rig.pair->capture()->IsRecording());
    // The end of the capture stopped for the change is not announced.
    QTRY_VERIFY(!rig.pair->capture()->DeviceBusy());
    rig.takeUntil(connectedWord(1));
    QList<QByteArray> after = rig.takeUntil(connectedWord(1));
    QCOMPARE(after, (QList<QByteArray>{handshakeWord(rig, 1), connectedWord(1)}));
    QVERIFY(rig.pair->stopEnabled);
  }

  // An idle pair restarts its capture silently once it passed 2000 ticks,
  // unless its card or source is the first of its list.
  void rearm() {
    LinePairRig rig(5);
    rig.pair->lines[0].sending = true;
    rig.files->IniConfig.writeInteger("LINHAS_1e2", "SelectIndexSource", 1);
    rig.choose(QStringLiteral("Placa B"));
    QCOMPARE(rig.pair->CbDevicesChange(), LinePair::DeviceResult::Changed);
    QCOMPARE(rig.pair->sourceIndex, 1);
    QVERIFY(rig.pair->capture()->IsRecording());
    QCOMPARE(rig.takeUntil(connectedWord(1)).size(), 3);

    for (int i = 0; i < 2000; ++i) rig.pair->TimerRearmaTimer();
    QVERIFY(rig.pair->capture()->IsRecording());
    rig.pair->TimerRearmaTimer();  // 2001: the quiet stop
    QVERIFY(!rig.pair->capture()->IsRecording());
    QTRY_VERIFY(rig.pair->startEnabled);
    rig.pair->TimerRearmaTimer();  // the restart
    QVERIFY(rig.pair->capture()->IsRecording());
    QCOMPARE(rig.pair->RearmTicks, 0);
    // Nothing between the start words: the stop was not announced.
    QCOMPARE(rig.takeUntil(connectedWord(1)), (QList<QByteArray>{handshakeWord(rig, 1), connectedWord(1)}));

    // A later real stop is announced again.
    rig.pair->BnStopClick();
    QCOMPARE(rig.takeUntil(disabledWord(1, "Placa B")), QList<QByteArray>{disabledWord(1, "Placa B")});
  }

  void rearmWaits_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("caller");
    QTest::newRow("first card of the list") << "Placa A" << 1 << "";
    QTest::newRow("first source of the list") << "Placa B" << 0 << "";
    QTest::newRow("a caller on the line") << "Placa B" << 1 << "A1234";
  }
  void rearmWaits() {
    QFETCH(QString, card);
    QFETCH(int, source);
    QFETCH(QString, caller);
    LinePairRig rig(5);
    rig.files->IniConfig.writeInteger("LINHAS_1e2", "SelectIndexSource", source);
    rig.choose(card);
    rig.pair->CbDevicesChange();
    QVERIFY(rig.pair->capture()->IsRecording());
    rig.pair->EdSeq1 = caller;
    for (int i = 0; i < 2500; ++i) rig.pair->TimerRearmaTimer();
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY(!rig.pair->QuietStop);
  }

  // The card of another pair is refused and capture stays off.
  void cardOfAnotherPair() {
    LinePairRig rig;
    rig.device34 = QStringLiteral("Placa A");
    rig.choose(QStringLiteral("Placa A"));
    QCOMPARE(rig.pair->CbDevicesChange(), LinePair::DeviceResult::InUse);
    QVERIFY(rig.pair->deviceInUse);
    QVERIFY(!rig.pair->capture()->IsRecording());
    rig.choose(QStringLiteral("Placa B"));
    QCOMPARE(rig.pair->CbDevicesChange(), LinePair::DeviceResult::Changed);
    QVERIFY(!rig.pair->deviceInUse);
    QVERIFY(rig.pair->capture()->IsRecording());
    QCOMPARE(lineMonitor().DeviceLines12, QStringLiteral("Placa B"));
    QCOMPARE(rig.pair->lbID, QStringLiteral("ID: 1"));
  }

  // A card without a mixer records all the same; only its volume is greyed.
  void cardWithoutMixer() {
    LinePairRig rig;
    rig.mixer.devices.clear();
    rig.options->create(rig.cards.devices());
    rig.pair->devices = rig.options->cbALLDriver;
    rig.choose(QStringLiteral("Placa B"));
    QCOMPARE(rig.pair->CbDevicesChange(), LinePair::DeviceResult::Changed);
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY(!rig.pair->trackEnabled);
    QTRY_VERIFY(rig.pair->DetectorAtivo);
  }

  // A card that does not open is reported, and the pair never counts as
  // running, so the watchdog leaves it alone.
  void cardThatDoesNotOpen() {
    LinePairRig rig;
    rig.pair->devices << QStringLiteral("Placa C");
    rig.choose(QStringLiteral("Placa C"));
    QSignalSpy failed(rig.pair.get(), &LinePair::captureFailed);
    QCOMPARE(rig.pair->BnStartClick(), LinePair::StartResult::OpenFailed);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("Placa C")));
    QVERIFY(!rig.pair->DetectorAtivo);
    QVERIFY(rig.pair->startEnabled);
  }

  void missingChoices_data() {
    QTest::addColumn<int>("osLevel");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("adapter");
    QTest::addColumn<int>("result");
    QTest::newRow("old system without source") << 5 << -1 << 1 << int(LinePair::StartResult::NeedSource);
    QTest::newRow("new system needs no source") << 10 << -1 << 1 << int(LinePair::StartResult::Started);
    QTest::newRow("no adapter type") << 10 << -1 << -1 << int(LinePair::StartResult::NeedAdapter);
  }
  void missingChoices() {
    QFETCH(int, osLevel);
    QFETCH(int, source);
    QFETCH(int, adapter);
    QFETCH(int, result);
    LinePairRig rig(osLevel);
    rig.choose(QStringLiteral("Placa A"));
    rig.pair->sourceIndex = source;
    rig.pair->adapterIndex = adapter;
    QCOMPARE(int(rig.pair->BnStartClick()), result);
    QCOMPARE(rig.pair->capture()->IsRecording(), result == int(LinePair::StartResult::Started));
  }
};

FRUMENTO_TEST_MAIN(TstLineCapture)
#include "tst_linecapture.moc"
