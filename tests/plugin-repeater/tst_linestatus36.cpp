// Caller identification and line status of lines 3-6 (the line-pair windows
// of the earlier design): keys gated by their level, dialled numbers taken
// key by key, the European FSK option, the hum's status word and the re-arm
// tone. The words of each line are read at an independent UDP client.

#include <QLocale>
#include <QtTest>

#include "platform/Clock.h"
#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/PairTraits.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LineTestCase.h"
#include "tests/plugin-repeater/PairRig.h"

using peer::callerRecord;
using peer::frame;
using peer::word;

namespace {

// The pair of lines 3-4 or 5-6 without its window, sending both lines to
// the client.
struct EarlierPair : SendingPair {
  explicit EarlierPair(int index) : SendingPair(index, 5) {
    pair->readSettings(dir.path() + u'/', nullptr);
    for (int line = 1; line <= 2; ++line) {
      sendOnLocalHost(line);
      if (!pair->ChBoxTCPClick(line)) qWarning("line %d not set up", line);
      client.until(word(firstLine + line - 1, "_ZELTO_CONNECTED_WITH_SUCESS->"));
    }
    // The rest of the set-up (the lines' announcements).
    takeAll();
  }

  // Everything that arrives within half a second.
  QList<QByteArray> takeAll() {
    QList<QByteArray> out;
    for (QByteArray d = client.next(250); !d.isEmpty(); d = client.next(250)) out << d;
    return out;
  }
  void keys(int line, const QString& keys, float level) {
    LineStatus* s = pair->status(line);
    s->WaveViewPeak(level);
    for (QChar k : keys) s->PTDecoderDTMF(k.unicode());
  }
};

}  // namespace

class TstLineStatus36 : public LineTestCase {
  Q_OBJECT
 public:
  TstLineStatus36() : LineTestCase(QStringLiteral("21")) {}

 private slots:
  // A dialled number is taken at the key that makes it valid: one leading
  // zero dropped, then split by its length and digits.
  void dialledKeyByKey_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<QByteArray>>("tail");
    const int l3 = 3, l6 = 6;
    QTest::newRow("8 digits, line 3") << 1 << 1 << "32321010"
                                      << callerRecord(l3, "00", "21", "32321010", "2132321010", "Efetuada") +
                                             QList<QByteArray>{word(l3, "_STATUS_DIALLING->"),
                                                               word(l3, "_NUMBER_FORMAT_DTMF->(21)32321010")};
    QTest::newRow("trunk zero and area code, line 6")
        << 2 << 2 << "02198765432"
        << callerRecord(l6, "00", "21", "98765432", "2198765432", "Efetuada") +
               QList<QByteArray>{word(l6, "_STATUS_DIALLING->"), word(l6, "_NUMBER_FORMAT_DTMF->(21)98765432")};
    QTest::newRow("operator, line 3") << 1 << 1 << "0152133334444"
                                      << callerRecord(l3, "15", "21", "33334444", "33334444", "Efetuada") +
                                             QList<QByteArray>{word(l3, "_STATUS_DIALLING->"),
                                                               word(l3, "_NUMBER_FORMAT_DTMF->15(21)33334444")};
    QTest::newRow("8 digits starting with 1 are no number") << 1 << 1 << "12345678" << QList<QByteArray>{};
    QTest::newRow("8 digits 2-6 with a high third digit") << 1 << 1 << "23845678" << QList<QByteArray>{};
  }
  void dialledKeyByKey() {
    QFETCH(int, index);
    QFETCH(int, line);
    QFETCH(QString, keys);
    QFETCH(QList<QByteArray>, tail);
    EarlierPair rig(index);
    const int lineNumber = rig.firstLine + line - 1;
    rig.keys(line, keys, -5);
    QList<QByteArray> expected;
    for (QChar k : keys) expected << word(lineNumber, "_DMTFKEY->" + QByteArray(1, char(k.unicode())));
    expected += tail;
    QCOMPARE(rig.takeAll(), expected);
    LineStatus* s = rig.pair->status(line);
    QCOMPARE(s->data().RearmMark, !tail.isEmpty());
    QCOMPARE(s->data().lbTom, tail.isEmpty() ? QStringLiteral("Normal") : QStringLiteral("Rearme"));
    // The next recording is named after the dialled call.
    if (!tail.isEmpty()) QCOMPARE(s->call().ReservedDialled, s->call().DialledNumber);
  }

  // Keys are taken only from -38 dB on either line (a caller at -25 dBFS a
  // tone after the default volume), the start key included; a key never
  // disarms the voice start.
  void keyLevelGate_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<float>("level");
    QTest::addColumn<bool>("taken");
    QTest::newRow("line 3 at -38") << 1 << -38.f << true;
    QTest::newRow("line 3 at -39") << 1 << -39.f << false;
    QTest::newRow("line 4 at -38") << 2 << -38.f << true;
    QTest::newRow("line 4 at -39") << 2 << -39.f << false;
  }
  void keyLevelGate() {
    QFETCH(int, line);
    QFETCH(float, level);
    QFETCH(bool, taken);
    EarlierPair rig(1);
    CallRecorder* r = rig.pair->recorder(line);
    LineStatus* s = rig.pair->status(line);
    s->WaveViewPeak(level);
    r->VoiceArmed = true;
    r->VoiceTicks = 3;
    s->PTDecoderDTMF('A');
    const int n = rig.firstLine + line - 1;
    const QByteArray start = line == 1 ? "_DMTFKEY_INIT->A" : "_DMTFKEY->A";
    QCOMPARE(rig.takeAll(), taken ? QList<QByteArray>{word(n, start)} : QList<QByteArray>{});
    QCOMPARE(s->data().state == LineState::Identifying, taken);
    QVERIFY(r->VoiceArmed);
    QCOMPARE(r->VoiceTicks, taken ? 0 : 3);
  }

  // An identification that never gets its "C" is dropped without a word.
  void noCancelWord() {
    EarlierPair rig(1);
    rig.keys(1, QStringLiteral("A2132"), -5);
    rig.takeAll();
    LineStatus* s = rig.pair->status(1);
    for (int i = 0; i < 76; ++i) s->WaveViewPeak(-20);
    QCOMPARE(s->data().state, LineState::Dialling);
    QVERIFY(!s->call().Identifying);
    QVERIFY(!rig.client.next(300).size());
  }

  // A dialled number on the privacy list marks the line; the next key
  // clears the mark again.
  void dialledPrivacy() {
    lineMonitor().ListaPrivacidade = {QStringLiteral("2132321010")};
    EarlierPair rig(2);
    rig.keys(1, QStringLiteral("32321010"), -5);
    QVERIFY(rig.pair->recorder(1)->call.PrivateMark);
    QVERIFY(!rig.pair->recorder(1)->StartL());
    rig.keys(1, QStringLiteral("9"), -5);
    QVERIFY(!rig.pair->recorder(1)->call.PrivateMark);
  }

  // A number dialled during a short recording ends it at its eighth digit;
  // the next recording of the line is named after the dialled call.
  void dialledDuringRecording() {
    EarlierPair rig(1);
    rig.pair->recordingOptions.CheckOffDial = true;
    CallRecorder* r = rig.pair->recorder(1);
    QVERIFY(r->StartL());
    rig.keys(1, QStringLiteral("3232101"), -5);
    QVERIFY(!r->TimerSalveDeleteFile.isActive());
    rig.keys(1, QStringLiteral("0"), -5);
    QVERIFY(r->TimerSalveDeleteFile.isActive());
    r->TimerSalveDeleteFileTimer();
    QVERIFY(!r->Recording);
    QVERIFY(r->StartL());
    QVERIFY2(
        r->writerFile().endsWith(QStringLiteral("/Linha3(Linha 1)/13-12-2026/EFETUADA-(21)3232-1010-10h00m00s.mp3")),
        qPrintable(r->writerFile()));
    r->finishNow();
  }

  // The European option passes the FSK number on as received.
  void europeanFsk_data() {
    QTest::addColumn<bool>("european");
    QTest::addColumn<QList<QByteArray>>("words");
    QTest::newRow("off") << false
                         << QList<QByteArray>{word(5, "_CALLER_FSK->"), word(5, "_NUMBER_FORMAT_FSK->3(51)21123-4567"),
                                              word(5, "_INDEX_PHONE->51211234567"),
                                              word(5, "_DETECT_PHONE->35121123-4567")};
    QTest::newRow("on") << true << QList<QByteArray>{word(5, "_CALLER_FSK->"), word(5, "_INDEX_PHONE->+351211234567")};
  }
  void europeanFsk() {
    QFETCH(bool, european);
    QFETCH(QList<QByteArray>, words);
    EarlierPair rig(2);
    rig.pair->settings.PEuropeu1 = european;
    rig.pair->settings.chkNumeroDiscado = false;
    rig.pair->status(1)->PTDecoderCallerID(QString(), QStringLiteral("+351211234567"), QString());
    QCOMPARE(rig.takeAll(), words);
    QCOMPARE(rig.pair->status(1)->call().EdFskFone,
             european ? QStringLiteral("+351211234567") : QStringLiteral("3(51)21123-4567"));
  }

  // The off-hook hum (with its harmonic: never a ring) sends its status
  // word once, until a ring allows it again, and shows its frequencies and
  // level.
  void offHookWordOnce() {
    EarlierPair rig(1);
    rig.pair->settings.CheckOffHook = true;
    LineStatus* s = rig.pair->status(1);
    s->WaveViewPeak(-40);
    s->PTDecoderSpectrumData(60, 120);
    s->PTDecoderSpectrumData(61, 120);
    QCOMPARE(s->edStopHook, QStringLiteral("61:120:-40"));
    QCOMPARE(rig.takeAll(), QList<QByteArray>{word(3, "_STATUS_OFF_HOOK")});
    // A ring tone in a burst of its own, counted as the burst ends.
    s->WaveViewPeak(-60);
    s->WaveViewPeak(-60);
    s->WaveViewPeak(-20);
    s->PTDecoderToneDetected(3);
    QVERIFY(rig.takeAll().isEmpty());
    s->WaveViewPeak(-60);
    QCOMPARE(rig.takeAll(), QList<QByteArray>{word(3, "_RING_COUNT->1")});
    // The ringing fades; the hum comes again.
    for (int i = 0; i <= 100; ++i) s->WaveViewPeak(-20);
    QCOMPARE(s->data().state, LineState::Ready);
    s->PTDecoderSpectrumData(60, 120);
    QCOMPARE(rig.takeAll(), QList<QByteArray>{word(3, "_STATUS_OFF_HOOK")});
  }

  // After a dialled number, three dial-tone events within 30 level events
  // are the re-arm tone: the line is reset, and no dial-tone word goes out.
  void rearmTone_data() {
    QTest::addColumn<int>("gap1");
    QTest::addColumn<int>("gap2");
    QTest::addColumn<bool>("rearmed");
    QTest::newRow("within 30 peaks") << 15 << 15 << true;
    QTest::newRow("after 31 peaks") << 16 << 15 << false;
  }
  void rearmTone() {
    QFETCH(int, gap1);
    QFETCH(int, gap2);
    QFETCH(bool, rearmed);
    EarlierPair rig(1);
    rig.keys(1, QStringLiteral("32321010"), -5);
    rig.takeAll();
    LineStatus* s = rig.pair->status(1);
    QVERIFY(s->data().RearmMark);
    s->PTDecoderToneDetected(1);
    for (int i = 0; i < gap1; ++i) s->WaveViewPeak(-20);
    s->PTDecoderToneDetected(1);
    for (int i = 0; i < gap2; ++i) s->WaveViewPeak(-20);
    s->PTDecoderToneDetected(1);
    QCOMPARE(s->edSTATUS == QLatin1String("REARMADO"), rearmed);
    QCOMPARE(s->call().EdSeq.isEmpty(), rearmed);
    QVERIFY(s->edSTATUS != QLatin1String("DIALTONE"));
    QCOMPARE(rig.takeAll(), QList<QByteArray>{});
  }

  // The tone detection is armed again after quiet below the line's
  // off-hook level + 2 dB.
  void quietThreshold_data() {
    QTest::addColumn<int>("offHook");
    QTest::addColumn<float>("level");
    QTest::addColumn<bool>("armed");
    QTest::newRow("below -38") << -40 << -39.f << true;
    QTest::newRow("at -38") << -40 << -38.f << false;
    QTest::newRow("default -55, at -53") << -55 << -53.f << false;
  }
  void quietThreshold() {
    QFETCH(int, offHook);
    QFETCH(float, level);
    QFETCH(bool, armed);
    EarlierPair rig(2);
    rig.pair->settings.OffHook1 = offHook;
    LineStatus* s = rig.pair->status(1);
    s->PTDecoderToneDetected(1);
    s->PTDecoderToneDetected(1);
    QCOMPARE(s->data().ToneState, 0);
    for (int i = 0; i <= 2 * rig.pair->RearmFactor1; ++i) s->WaveViewPeak(level);
    QCOMPARE(s->data().ToneState == 2, armed);
  }
};

FRUMENTO_TEST_MAIN(TstLineStatus36)
#include "moc_LineTestCase.cpp"
#include "tst_linestatus36.moc"
