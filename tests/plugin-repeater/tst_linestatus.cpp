// Caller identification and line status of lines 1 and 2: sounds of a
// telephone line, made here from plain tones, DTMF synthesis and spandsp's
// FSK transmitter, are played through a line pair's capture, and the words
// of each line are read at an independent UDP client.

#include <QElapsedTimer>
#include <QLocale>
#include <QScopeGuard>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "platform/Clock.h"
#include "plugin-repeater/CallerIdAssembly.h"
#include "plugin-repeater/LineStatus.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/LineTestCase.h"

Q_DECLARE_METATYPE(std::vector<int16_t>)

using peer::callerRecord;
using peer::frame;
using peer::word;
namespace ls = linesounds;

namespace {

// A stereo scenario: the first line is the left channel, the second the
// right. The shorter channel is padded with silence.
void writeScenario(const QString& path, std::vector<int16_t> line1, std::vector<int16_t> line2) {
  const size_t n = std::max(line1.size(), line2.size());
  line1.resize(n, 0);
  line2.resize(n, 0);
  std::vector<int16_t> frames(n * 2);
  for (size_t i = 0; i < n; ++i) {
    frames[2 * i] = line1[i];
    frames[2 * i + 1] = line2[i];
  }
  QString why;
  QVERIFY2(writeWav(path, frames, ls::kRate, &why, 2), qPrintable(why));
}

// Exactly `samples` of a sound: the hook adapter's tones are laid on the
// decoder's blocks so that every tone is heard whole.
std::vector<int16_t> piece(double hz, int samples, double dbfs) {
  std::vector<int16_t> out = ls::tone(hz, 1000, dbfs);
  out.resize(size_t(samples), 0);
  if (hz == 0) std::fill(out.begin(), out.end(), int16_t(0));
  return out;
}

// A line pair on the scenario's card, both lines sending to the client,
// every event word on, recordings held back (they are not the subject).
// The sound waits for the set-up, then comes faster than real time; a
// scenario whose words need the lines' timers sets where real time starts.
struct ScenarioRig : LinePairRig {
  explicit ScenarioRig(int adapter) {
    cards.files[QStringLiteral("Placa A")] = dir.filePath(QStringLiteral("scenario"));
    cards.pace = std::make_shared<SoundPace>();
    LinePairSettings& s = pair->settings;
    s.chkSendDTMF = s.chkSendFormatado = s.chkNumeroDiscado = s.chkIndexPhone = s.chkRing = true;
    s.chkNameFile = false;
    s.CheckAutoRec = false;
    s.CheckOffHook = false;
    pair->recordingOptions.RecordBlock = true;
    pair->adapterIndex = adapter;
    pair->ControlHookMode = adapter == 2;
    for (LinePair::Line& l : pair->lines) l.sending = true;
    choose(QStringLiteral("Placa A"));
  }
  // The next `count` line words that reach the client, the repeated
  // handshake words left out (the scenario's pauses are longer than the
  // fixture's two seconds).
  QList<QByteArray> words(qsizetype count, int timeoutMs = 20000) {
    QList<QByteArray> out;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      const QByteArray d = client.next(int(timeoutMs - clock.elapsed()));
      if (d.isEmpty()) break;
      if (d.contains("_HANDSHAKE_I")) continue;
      out << d;
      if (out.size() == count) break;
    }
    return out;
  }
  // The scenario's sound ends: both lines announce it, and nothing else
  // comes after the words expected.
  static QList<QByteArray> soundEnds() {
    return {word(1, "_DISABLED: SoundBoard - Placa A"), word(2, "_DISABLED: SoundBoard - Placa A")};
  }
  QString scenarioFile() const { return dir.filePath(QStringLiteral("scenario-2.wav")); }
  // From this many samples of the scenario on, its sound comes in real time.
  void realTimeFrom(size_t samples) { cards.pace->realTimeFrom = qint64(samples); }
  // Starts capture, reads the set-up words of both lines, then lets the sound go.
  void start() {
    QCOMPARE(pair->BnStartClick(), LinePair::StartResult::Started);
    const QList<QByteArray> setUp = takeUntil(word(2, "_ZELTO_CONNECTED_WITH_SUCESS->"));
    QCOMPARE(setUp.size(), 6);
    cards.pace->go();
  }
};

}  // namespace

class TstLineStatus : public LineTestCase {
  Q_OBJECT
 public:
  TstLineStatus() : LineTestCase(QStringLiteral("11")) {}

 private slots:
  void numberNormalisation_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("noCategory");
    QTest::addColumn<QString>("expected");
    // Local area code "21".
    QTest::newRow("8 digits") << "33334444" << false << "82133334444";
    QTest::newRow("8 digits, no category") << "33334444" << true << "82133334444";
    QTest::newRow("9 digits") << "933334444" << false << "92133334444";
    QTest::newRow("9 digits, no category") << "933334444" << true << "821933334444";
    QTest::newRow("10 digits") << "1133334444" << false << "121133334444";
    QTest::newRow("10 digits, no category") << "1133334444" << true << "81133334444";
    QTest::newRow("11 digits") << "11133334444" << false << "11133334444";
    QTest::newRow("11 digits, no category") << "11133334444" << true << "811133334444";
    QTest::newRow("12 digits") << "111933334444" << false << "111933334444";
    QTest::newRow("12 digits, no category") << "111933334444" << true << "111933334444";
    QTest::newRow("7 digits") << "3334444" << false << "3334444";
  }
  void numberNormalisation() {
    QFETCH(QString, digits);
    QFETCH(bool, noCategory);
    QFETCH(QString, expected);
    QCOMPARE(CallerIdAssembly::FormatFone(digits, noCategory, QStringLiteral("21")), expected);
  }

  // A DTMF caller burst on the first line: every key, then the identified
  // number in its words and the caller record.
  void dtmfCallerBurst() {
    ScenarioRig rig(1);
    std::vector<int16_t> line1 = ls::silence(500);
    ls::append(&line1, ls::dtmf(QStringLiteral("A11133334444C"), 100, 100));
    ls::append(&line1, ls::silence(1500));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();

    QList<QByteArray> expected{word(1, "_DMTFKEY_INIT->A")};
    for (char k : QByteArray("11133334444C")) expected << word(1, "_DMTFKEY->" + QByteArray(1, k));
    expected << word(1, "_CALLER_DTMF->") << word(1, "_NUMBER_FORMAT_DTMF->1(11)3333-4444")
             << word(1, "_INDEX_PHONE->1133334444") << word(1, "_DETECT_PHONE->1113333-4444");
    expected << callerRecord(1, "00", "11", "3333-4444", "1133334444", "Recebida");
    expected << ScenarioRig::soundEnds();
    QCOMPARE(rig.words(expected.size()), expected);
    LineStatus* s = rig.pair->status(1);
    QCOMPARE(s->data().state, LineState::Ready);
    QCOMPARE(s->call().EdSeq, QStringLiteral("1(11)3333-4444"));
    QCOMPARE(s->call().CallerIndex, QStringLiteral("1133334444"));
  }

  // A destination that is never sent to (a broadcast address kept in the
  // line's list) never silences the line: the other destination still gets
  // every word of a caller, the caller text file is written, and the
  // refusal is written down once, not at every word.
  void refusedDestinationDoesNotSilenceTheLine() {
    ScenarioRig rig(1);
    lineMonitor().programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    const auto forget = qScopeGuard([] { lineMonitor().programFile.clear(); });
    const QString textFile = rig.dir.filePath(QStringLiteral("BinaLinha1.txt"));
    rig.files->IniConfigGlobal.writeString(QStringLiteral("LINHAS_1e2"), QStringLiteral("ArqTexto1"), textFile);
    rig.pair->settings.CheckTexto = true;
    rig.pair->lines[0].sameIp = false;
    const QString refused = QStringLiteral("127.255.255.255:%1").arg(rig.client.port());
    rig.files->IniConfigIP.writeBool(QStringLiteral("LISTAGEM_IP_LINHA_1"), refused, true);
    std::vector<int16_t> line1 = ls::silence(500);
    ls::append(&line1, ls::dtmf(QStringLiteral("A12122223333C"), 100, 100));
    ls::append(&line1, ls::silence(1500));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();

    QList<QByteArray> expected{word(1, "_DMTFKEY_INIT->A")};
    for (char k : QByteArray("12122223333C")) expected << word(1, "_DMTFKEY->" + QByteArray(1, k));
    expected << word(1, "_CALLER_DTMF->") << word(1, "_NUMBER_FORMAT_DTMF->1(21)2222-3333")
             << word(1, "_INDEX_PHONE->2122223333") << word(1, "_DETECT_PHONE->1212222-3333");
    expected << callerRecord(1, "00", "21", "2222-3333", "2122223333", "Recebida");
    expected << ScenarioRig::soundEnds();
    QCOMPARE(rig.words(expected.size()), expected);
    QCOMPARE(bytesOf(textFile), QByteArray("2122223333\r\n"));
    const QByteArray log = bytesOf(rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater.log")));
    QCOMPARE(log.count("Mensagem: "), 1);
    QVERIFY2(log.contains("destino recusado") && log.contains(refused.toLatin1()), log.constData());
  }

  // An FSK caller record on the second line, whose type is not detected.
  void fskCallerId() {
    ScenarioRig rig(1);
    rig.pair->settings.chkTipoL2 = true;
    std::vector<int16_t> line2 = ls::silence(500);
    ls::append(
        &line2,
        ls::fsk(ADSI_STANDARD_CLASS, CLASS_MDMF_CALLERID,
                {{MCLASS_DATETIME, "12131000"}, {MCLASS_CALLER_NUMBER, "1133334444"}, {MCLASS_CALLER_NAME, "MARIA"}}));
    ls::append(&line2, ls::silence(1000));
    writeScenario(rig.scenarioFile(), ls::silence(100), line2);
    rig.start();

    QList<QByteArray> expected{word(2, "_CALLER_FSK->"), word(2, "_NUMBER_FORMAT_FSK->8(11)3333-4444"),
                               word(2, "_INDEX_PHONE->1133334444"), word(2, "_DETECT_PHONE->8113333-4444")};
    expected << callerRecord(2, "00", "11", "3333-4444", "1133334444", "Recebida");
    expected << ScenarioRig::soundEnds();
    QCOMPARE(rig.words(expected.size()), expected);
    LineStatus* s = rig.pair->status(2);
    QCOMPARE(s->data().EdFskNome, QStringLiteral("MARIA"));
    QCOMPARE(s->call().EdFskFone, QStringLiteral("8(11)3333-4444"));
    QCOMPARE(s->call().EdSeq, QStringLiteral("A"));
  }

  // Two rings, the dial tone heard twice, eight dialled digits and, five
  // quiet seconds later, the dialled number.
  void ringsDialToneAndDialledNumber() {
    ScenarioRig rig(1);
    std::vector<int16_t> line1 = ls::silence(300);
    ls::append(&line1, ls::tone(20, 1000, -3));
    ls::append(&line1, ls::silence(4000));
    ls::append(&line1, ls::tone(20, 1000, -3));
    ls::append(&line1, ls::silence(1000));
    ls::append(&line1, ls::tone(420, 500, -12));
    ls::append(&line1, ls::silence(100));
    ls::append(&line1, ls::tone(420, 500, -12));
    ls::append(&line1, ls::silence(300));
    ls::append(&line1, ls::dtmf(QStringLiteral("33334444"), 100, 100));
    // The quiet seconds are counted by the line's one-second timer.
    rig.realTimeFrom(line1.size());
    ls::append(&line1, ls::silence(8000));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();

    QList<QByteArray> expected{word(1, "_RING_COUNT->1"), word(1, "_RING_COUNT->2"), word(1, "_STATUS_DIALTONE")};
    for (char k : QByteArray("33334444")) expected << word(1, "_DMTFKEY->" + QByteArray(1, k));
    QCOMPARE(rig.words(expected.size()), expected);
    // The number completes after five quiet seconds of the one-second timer.
    const QByteArray dialled = word(1, "_NUMBER_FORMAT_DTMF->(11)3333-4444");
    QCOMPARE(rig.words(3), QList<QByteArray>{dialled} + ScenarioRig::soundEnds());
    LineStatus* s = rig.pair->status(1);
    QVERIFY(s->call().DialledOk);
    QCOMPARE(s->call().DialledIndex, QStringLiteral("1133334444"));
    QCOMPARE(s->call().EdSeq, QStringLiteral("3333-4444"));
  }

  // Ringing in bursts of one second, four seconds apart, at the usual ring
  // frequencies, counts one ring per burst; loud speech and a dial tone,
  // steady or broken, count none.
  // The same at the volumes the input can have: the stored one (25) and the
  // full one a dial tone raises it to (100), their gain worked out here
  // (the position times 655 of 65535, as amplitude) and laid on the sound,
  // which this card delivers as it is. Rings from as loud as an input
  // takes down to -24 dBFS peak count one a burst; mains hum with its
  // harmonics up to -20 dBFS (after a dial tone, as when the line is
  // lifted), hum without harmonics, music and speech count none: louder
  // than the quietest ring, so no level tells them apart.
  void ringsCountedOncePerBurst_data() {
    QTest::addColumn<std::vector<int16_t>>("sound");
    QTest::addColumn<int>("rings");
    auto bursts = [](double hz, double dbfs = -6) {
      std::vector<int16_t> out;
      for (int i = 0; i < 3; ++i) {
        ls::append(&out, ls::tone(hz, 1000, dbfs));
        ls::append(&out, ls::silence(4000));
      }
      return out;
    };
    for (double hz : {16.0, 20.0, 25.0, 30.0, 50.0})
      QTest::newRow(qPrintable(QStringLiteral("ring %1 Hz").arg(hz))) << bursts(hz) << 3;
    for (int volume : {25, 100}) {
      const double gain = 20 * std::log10(volume * 655 / 65535.0);
      for (double hz : {16.0, 20.0, 25.0, 50.0})
        for (double dbfs : {-3.0, -12.0, -18.0, -22.0, -24.0})
          QTest::addRow("ring %g Hz at %g dBFS, volume %d", hz, dbfs, volume) << bursts(hz, dbfs + gain) << 3;
      const auto afterSilence = [](std::vector<int16_t> sound) {
        std::vector<int16_t> out = ls::silence(1000);
        ls::append(&out, sound);
        ls::append(&out, ls::silence(1000));
        return out;
      };
      for (double hz : {50.0, 60.0})
        for (double dbfs : {-20.0, -30.0}) {
          std::vector<int16_t> lifted = ls::tone(425, 3000, -20 + gain);
          ls::append(&lifted, ls::hum(hz, 15000, dbfs + gain));
          QTest::addRow("hum %g Hz at %g dBFS after a dial tone, volume %d", hz, dbfs, volume)
              << afterSilence(lifted) << 0;
        }
      QTest::addRow("hum 50 Hz without harmonics at -20 dBFS, volume %d", volume)
          << afterSilence(ls::hum(50, 15000, -20 + gain, 0)) << 0;
      for (double dbfs : {-6.0, -12.0})
        QTest::addRow("music at %g dBFS, volume %d", dbfs, volume) << afterSilence(ls::music(20000, dbfs + gain)) << 0;
      QTest::addRow("speech at -6 dBFS, volume %d", volume) << afterSilence(ls::voice(15000, -6 + gain)) << 0;
    }
    QTest::newRow("speech") << ls::voice(15000, -3) << 0;
    QTest::newRow("dial tone") << ls::tone(425, 15000, -6) << 0;
    std::vector<int16_t> broken;
    for (int i = 0; i < 30; ++i) {
      ls::append(&broken, ls::tone(425, 250, -6));
      ls::append(&broken, ls::silence(250));
    }
    QTest::newRow("broken dial tone") << broken << 0;
  }
  void ringsCountedOncePerBurst() {
    QFETCH(std::vector<int16_t>, sound);
    QFETCH(int, rings);
    ScenarioRig rig(1);
    std::vector<int16_t> line1 = ls::silence(300);
    ls::append(&line1, sound);
    ls::append(&line1, ls::silence(500));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();

    QList<QByteArray> ringWords;
    const QByteArray end = ScenarioRig::soundEnds().last();
    for (QByteArray w; (w = rig.client.next(20000)) != end;) {
      QVERIFY2(!w.isEmpty(), "the sound did not end");
      if (w.contains("_RING_COUNT->")) ringWords << w;
    }
    QList<QByteArray> expected;
    for (int n = 1; n <= rings; ++n) expected << word(1, "_RING_COUNT->" + QByteArray::number(n));
    QCOMPARE(ringWords, expected);
  }

  // Every call counts its rings from 1: two calls of three rings each, the
  // second after the first one's ringing has ended (no ring for longer than
  // a cadence's pause) or after the line was lifted (its dial tone).
  void ringsCountedPerCall_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("burstMs");
    QTest::addColumn<bool>("dialToneBetween");
    QTest::newRow("20 Hz, 1 s bursts") << 20.0 << 1000 << false;
    QTest::newRow("25 Hz, 2 s bursts") << 25.0 << 2000 << false;
    QTest::newRow("50 Hz, 1 s bursts") << 50.0 << 1000 << false;
    QTest::newRow("20 Hz, the line lifted between the calls") << 20.0 << 1000 << true;
  }
  void ringsCountedPerCall() {
    QFETCH(double, hz);
    QFETCH(int, burstMs);
    QFETCH(bool, dialToneBetween);
    ScenarioRig rig(1);
    auto call = [&](std::vector<int16_t>* to) {
      for (int ring = 0; ring < 3; ++ring) {
        if (ring > 0) ls::append(to, ls::silence(4000));
        ls::append(to, ls::tone(hz, burstMs, -6));
      }
    };
    std::vector<int16_t> line1 = ls::silence(300);
    call(&line1);
    if (dialToneBetween) {
      // Well within a cadence's pause of the last ring.
      ls::append(&line1, ls::silence(1000));
      ls::append(&line1, ls::tone(420, 1200, -12));
      ls::append(&line1, ls::silence(1500));
    } else {
      ls::append(&line1, ls::silence(10000));
    }
    call(&line1);
    ls::append(&line1, ls::silence(1000));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();

    QList<QByteArray> words;
    const QByteArray end = ScenarioRig::soundEnds().last();
    for (QByteArray w; (w = rig.client.next(20000)) != end;) {
      QVERIFY2(!w.isEmpty(), "the sound did not end");
      if (w.contains("_RING_COUNT->") || w.contains("_STATUS_DIALTONE")) words << w;
    }
    const QList<QByteArray> rings{word(1, "_RING_COUNT->1"), word(1, "_RING_COUNT->2"), word(1, "_RING_COUNT->3")};
    QList<QByteArray> expected = rings;
    if (dialToneBetween) expected << word(1, "_STATUS_DIALTONE");
    expected += rings;
    QCOMPARE(words, expected);
  }

  // With "Toque da campainha finaliza gravação" a ring ends the recording
  // of a call not identified, whichever way the ring was heard.
  void ringEndsTheRecording_data() {
    QTest::addColumn<double>("hz");
    QTest::newRow("ring tone, 25 Hz") << 25.0;
    QTest::newRow("ring frames, 50 Hz") << 50.0;
  }
  void ringEndsTheRecording() {
    QFETCH(double, hz);
    ScenarioRig rig(1);
    LinePairSettings& s = rig.pair->settings;
    s.EditPasta = rig.dir.filePath(QStringLiteral("gravacoes")) + u'/';
    s.CheckAutoRec = s.CheckOffRing = true;
    rig.pair->applyRecordingSettings();
    rig.pair->recordingOptions.RecordBlock = false;
    std::vector<int16_t> line1 = ls::silence(500);
    ls::append(&line1, ls::tone(hz, 1000, -6));
    ls::append(&line1, ls::silence(1000));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();
    // The sound waits in the queue until the test lets events run.
    CallRecorder* rec = rig.pair->recorder(1);
    QVERIFY(rec->StartL());
    QTRY_VERIFY_WITH_TIMEOUT(!rec->Recording, 20000);
    QCOMPARE(rec->lbStopModo, QStringLiteral("Ring"));
  }

  // An identification that never gets its closing key is cancelled after
  // 75 level events.
  void identificationWithoutEndIsCancelled() {
    ScenarioRig rig(1);
    rig.pair->settings.chkRing = false;
    std::vector<int16_t> line1 = ls::silence(300);
    ls::append(&line1, ls::dtmf(QStringLiteral("A12"), 100, 100));
    ls::append(&line1, ls::silence(7000));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();

    QList<QByteArray> expected{word(1, "_DMTFKEY_INIT->A"), word(1, "_DMTFKEY->1"), word(1, "_DMTFKEY->2"),
                               word(1, "_ID_CANCELED->")};
    expected << ScenarioRig::soundEnds();
    QCOMPARE(rig.words(expected.size()), expected);
    QCOMPARE(rig.pair->status(1)->data().state, LineState::Dialling);
  }

  // The hook adapter: the handset lifted (a train of three beeps), put down
  // and lifted again within the flash time (a flash: the call goes on),
  // then put down for good (hang-up).
  void hookLiftFlashAndHangUp() {
    ScenarioRig rig(2);
    rig.pair->lineOptions.chkFlash1 = true;
    rig.pair->lineOptions.SpinFlash = 1000;
    // Blocks of 20 ms (beeps) and 25 ms (hook-down tones) meet every 100 ms.
    auto beeps = [](std::vector<int16_t>* to) {
      for (int i = 0; i < 3; ++i) {
        ls::append(to, piece(484, 480, -10));
        ls::append(to, piece(0, 480, 0));
      }
      ls::append(to, piece(0, 320, 0));
    };
    auto down = [](std::vector<int16_t>* to) {
      ls::append(to, piece(2969, 1000, -6));
      ls::append(to, piece(2656, 600, -6));
    };
    std::vector<int16_t> line1 = piece(0, 4000, 0);
    beeps(&line1);
    ls::append(&line1, piece(0, 8000, 0));
    down(&line1);
    beeps(&line1);
    ls::append(&line1, piece(0, 8000, 0));
    // The hang-up waits out the flash time on the line's timer.
    rig.realTimeFrom(line1.size());
    down(&line1);
    ls::append(&line1, piece(0, 16000, 0));
    writeScenario(rig.scenarioFile(), line1, ls::silence(100));
    rig.start();

    QList<QByteArray> expected{word(1, "_STATUS_ON_HOOK"), word(1, "_STATUS_OFF_HOOK")};
    expected << ScenarioRig::soundEnds();
    QCOMPARE(rig.words(expected.size()), expected);
    LineStatus* s = rig.pair->status(1);
    QCOMPARE(s->edSTATUS, QStringLiteral("OFF HOOK"));
    QCOMPARE(s->data().state, LineState::Ready);
    QCOMPARE(rig.pair->Memo3, QStringLiteral("No gancho"));
  }

  // A caller on the privacy list is marked before any word leaves, even
  // when the sending fails.
  void privacyComesBeforeSending() {
    LinePairRig rig;
    lineMonitor().programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    const auto forget = qScopeGuard([] { lineMonitor().programFile.clear(); });
    lineMonitor().ListaPrivacidade = {QStringLiteral("1133334444")};
    rig.pair->lines[0].sending = true;
    QVERIFY(rig.pair->ChBoxTCPClick(1));
    rig.takeUntil(word(1, "_ZELTO_CONNECTED_WITH_SUCESS->"));
    rig.pair->repeater(1)->setA4Remote_Port(0);
    LineStatus::FormatBina(rig.pair.get(), QStringLiteral("A11133334444C"), QStringLiteral("Dtmf"), 1);
    QVERIFY(rig.pair->recorder(1)->call.PrivateMark);
    QVERIFY(!rig.pair->recorder(2)->call.PrivateMark);
    // The test button's line 3 shows nothing and still checks both lines.
    rig.pair->recorder(1)->setPrivateMark(false);
    LineStatus::FormatBina(rig.pair.get(), QStringLiteral("A11133334444C"), QStringLiteral("Dtmf"), 3);
    QVERIFY(rig.pair->recorder(1)->call.PrivateMark);
  }

  // Ring-band peaks counted in spectrum frames, within a burst that rose
  // from quiet: one more than the limit makes the burst a ring, counted as
  // it ends; a level below -48 dB in between, a frame with a second peak
  // (a harmonic) or out of the band starts the count again.
  void ringFrames_data() {
    QTest::addColumn<int>("breakAt");  // frame 16 comes with it
    QTest::addColumn<bool>("counted");
    QTest::newRow("uninterrupted") << 0 << true;
    QTest::newRow("quiet level in between") << 1 << false;
    QTest::newRow("a frame with a harmonic") << 2 << false;
    QTest::newRow("a frame out of the band") << 3 << false;
  }
  void ringFrames() {
    QFETCH(int, breakAt);
    QFETCH(bool, counted);
    LinePairRig rig;
    rig.pair->settings.chkRing = true;
    rig.pair->settings.SpinLimiteRing1 = 30;
    rig.pair->lines[0].sending = true;
    QVERIFY(rig.pair->ChBoxTCPClick(1));
    rig.takeUntil(word(1, "_ZELTO_CONNECTED_WITH_SUCESS->"));
    LineStatus* s = rig.pair->status(1);
    s->WaveViewPeak(-70);
    s->WaveViewPeak(-5);
    for (int frame = 1; frame <= 31; ++frame) {
      if (frame == 16 && breakAt == 1) {
        s->WaveViewPeak(-49);
        s->WaveViewPeak(-5);
      }
      if (frame == 16 && breakAt == 2) s->PTDecoderSpectrumData(30, 90);
      if (frame == 16 && breakAt == 3) s->PTDecoderSpectrumData(120, 0);
      s->PTDecoderSpectrumData(30, 0);
    }
    QCOMPARE(s->data().state, LineState::Ringing);
    QCOMPARE(s->data().RingCount, 0);
    QCOMPARE(s->data().RingFrames, counted ? 0 : 16);
    QVERIFY(!rig.client.pending());
    // The burst ends.
    s->WaveViewPeak(-70);
    if (!counted) {
      QCOMPARE(s->data().RingCount, 0);
      QVERIFY(!rig.client.pending());
    } else {
      QCOMPARE(s->data().RingCount, 1);
      QCOMPARE(s->edSTATUS, QStringLiteral("RING"));
      QCOMPARE(rig.client.next(), word(1, "_RING_COUNT->1"));
    }
  }

  // Two dial-tone events confirm the dial tone; a first one is forgotten
  // after more than 20 level events.
  void dialToneConfirmation_data() {
    QTest::addColumn<int>("levelEvents");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("second within the window") << 20 << true;
    QTest::newRow("first forgotten") << 21 << false;
  }
  void dialToneConfirmation() {
    QFETCH(int, levelEvents);
    QFETCH(bool, confirmed);
    LinePairRig rig;
    LineStatus* s = rig.pair->status(1);
    s->PTDecoderToneDetected(1);
    for (int i = 0; i < levelEvents; ++i) s->WaveViewPeak(-20);
    s->PTDecoderToneDetected(1);
    QCOMPARE(s->edSTATUS == QLatin1String("DIALTONE"), confirmed);
    QCOMPARE(s->data().ToneState, confirmed ? 0 : 2);
    QCOMPARE(s->data().state, LineState::DialTone);
  }

  // The hook adapter's high then low tone: without the flash option the
  // first tick hangs up; with it, ticks pass first (300 ms: fifteen).
  void hangUpTicks_data() {
    QTest::addColumn<bool>("flash");
    QTest::addColumn<int>("ticks");
    QTest::newRow("no flash option") << false << 1;
    QTest::newRow("flash time 300") << true << 15;
  }
  void hangUpTicks() {
    QFETCH(bool, flash);
    QFETCH(int, ticks);
    LinePairRig rig;
    rig.pair->ControlHookMode = true;
    rig.pair->lineOptions.chkFlash1 = flash;
    rig.pair->lineOptions.SpinFlash = 300;
    LineStatus* s = rig.pair->status(1);
    s->PTDecoderToneDetected(2);
    s->PTDecoderToneDetected(3);
    QVERIFY(s->TimerFlashSTOP.isActive());
    for (int i = 1; i < ticks; ++i) s->TimerFlashSTOPTimer();
    QVERIFY(s->edSTATUS != QLatin1String("OFF HOOK"));
    s->TimerFlashSTOPTimer();
    QCOMPARE(s->edSTATUS, QStringLiteral("OFF HOOK"));
    QCOMPARE(s->EditOffHook, QStringLiteral("OFF HOOK"));
    QVERIFY(!s->TimerFlashSTOP.isActive());
  }

  // A key is taken from -38 dB on, judged by the level of its own sound (a
  // caller at -25 dBFS a tone after the default volume's -12 dB stands at
  // -34 dB); a quieter one is noise.
  void keyLevelGate_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("taken");
    QTest::newRow("-34 dB") << -34.0 << true;
    QTest::newRow("-38 dB") << -38.0 << true;
    QTest::newRow("-39 dB") << -39.0 << false;
  }
  void keyLevelGate() {
    QFETCH(double, level);
    QFETCH(bool, taken);
    LinePairRig rig;
    LineStatus* s = rig.pair->status(1);
    // The line's last level says nothing of the key's.
    s->WaveViewPeak(taken ? -60.f : -3.f);
    s->PTDecoderDTMF('A', level);
    QCOMPARE(s->data().state == LineState::Identifying, taken);
    QCOMPARE(s->call().Identifying, taken);
  }

  // A second "A" during an identification starts a sequence of its own;
  // its "C" replaces the first identification.
  void secondSequenceReplacesTheFirst() {
    LinePairRig rig;
    LineStatus* s = rig.pair->status(1);
    for (QChar k : QStringLiteral("A11133334444C")) s->PTDecoderDTMF(k.unicode());
    QCOMPARE(s->call().CallerIndex, QStringLiteral("1133334444"));
    for (QChar k : QStringLiteral("A12122223333C")) s->PTDecoderDTMF(k.unicode());
    QCOMPARE(s->call().CallerIndex, QStringLiteral("2122223333"));
    QCOMPARE(s->call().EdSeq, QStringLiteral("1(21)2222-3333"));
    QCOMPARE(s->data().state, LineState::Ready);
    QVERIFY(s->call().Identifying);
    QVERIFY(!s->data().CollectingSpare);
  }

  // The keys of a second sequence pass the same level gate as any key: a
  // quiet one (crosstalk, noise) neither starts, fills nor ends it, and the
  // first identification stands.
  void secondSequenceIsGated_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<QString>("index");
    QTest::newRow("quiet") << -50.0 << "1133334444";
    QTest::newRow("at the gate") << -38.0 << "2122223333";
  }
  void secondSequenceIsGated() {
    QFETCH(double, level);
    QFETCH(QString, index);
    LinePairRig rig;
    LineStatus* s = rig.pair->status(1);
    for (QChar k : QStringLiteral("A11133334444C")) s->PTDecoderDTMF(k.unicode(), -10.0);
    for (QChar k : QStringLiteral("A12122223333C")) s->PTDecoderDTMF(k.unicode(), level);
    QCOMPARE(s->call().CallerIndex, index);
    QVERIFY(!s->data().CollectingSpare);
  }

  // An identified line that does not record is reset after 21 seconds.
  void identifiedLineWithoutRecordingIsReset() {
    LinePairRig rig;
    LineStatus* s = rig.pair->status(1);
    for (QChar k : QStringLiteral("A11133334444C")) s->PTDecoderDTMF(k.unicode());
    for (int second = 0; second < 20; ++second) s->TimerLedSecond();
    QVERIFY(s->call().Identifying);
    s->TimerLedSecond();
    QVERIFY(!s->call().Identifying);
    QVERIFY(s->call().EdSeq.isEmpty());
    QVERIFY(s->call().CallerIndex.isEmpty());
    QCOMPARE(s->edRing, QStringLiteral("0"));
  }

  // "070" and "080" keep their leading zero and never complete; another
  // leading zero is dropped.
  void dialledPrefixes_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("completes");
    QTest::newRow("0800") << "08001234567"
                          << "08001234567" << false;
    QTest::newRow("trunk zero") << "021333344445"
                                << "21333344445" << true;
  }
  void dialledPrefixes() {
    QFETCH(QString, keys);
    QFETCH(QString, digits);
    QFETCH(bool, completes);
    LinePairRig rig;
    LineStatus* s = rig.pair->status(1);
    for (QChar k : keys) s->PTDecoderDTMF(k.unicode());
    QCOMPARE(s->call().DialledDigits, digits);
    QCOMPARE(s->TimerDigitoOk.isActive(), completes);
  }
};

FRUMENTO_TEST_MAIN(TstLineStatus)
#include "moc_LineTestCase.cpp"
#include "tst_linestatus.moc"
