// A DTMF caller sequence on lines 1-6, through each pair's capture: from
// its start key to its end key its keys are the caller's, never a dialled
// number, whatever the line's state and with or without automatic
// recording. Both channels of the card carry the same sound, so both lines
// of the pair hear it. The words are read at an independent UDP client.

#include <QElapsedTimer>
#include <QLocale>
#include <QtTest>

#include "platform/Clock.h"
#include "plugin-repeater/LineStatus.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LineTestCase.h"
#include "tests/plugin-repeater/PairRig.h"

using peer::word;
namespace ls = linesounds;

namespace {

// The pair of `index` on the card "Placa A", whose stereo WAV file the test
// writes; both lines send every word to the client.
struct SequenceRig : SendingPair {
  explicit SequenceRig(int index, bool autoRecording) : SendingPair(index, 1) {
    cards.pace = std::make_shared<SoundPace>();
    pair->devices = options->cbALLDriver;
    pair->readSettings(dir.path() + u'/', nullptr);
    LinePairSettings& s = pair->settings;
    s.chkSendDTMF = s.chkSendFormatado = s.chkNumeroDiscado = s.chkIndexPhone = s.chkRing = true;
    s.chkNameFile = true;
    s.CheckOffHook = false;
    s.CheckAutoRec = s.CheckOffRing = autoRecording;
    s.EditPasta = dir.filePath(QStringLiteral("gravacoes")) + u'/';
    pair->applyRecordingSettings();
    pair->recordingOptions.RecordBlock = !autoRecording;
    pair->adapterIndex = 1;
    pair->ControlHookMode = false;
    pair->deviceIndex = pair->devices.indexOf(QStringLiteral("Placa A"));
    pair->deviceText = QStringLiteral("Placa A");
    for (int line = 1; line <= 2; ++line) sendOnLocalHost(line);
  }
  // The same sound on both lines.
  void play(const std::vector<int16_t>& sound) {
    QString why;
    QVERIFY2(writeWav(dir.filePath(QStringLiteral("a-2.wav")), interleave(sound, sound), ls::kRate, &why, 2),
             qPrintable(why));
  }
  // Starts capture, lets the sound go (at the pace of real sound from
  // sample `realTimeFrom` on, when given) and returns every datagram up to
  // the end of the sound on both lines.
  QList<QByteArray> run(qint64 realTimeFrom = -1) {
    cards.pace->realTimeFrom = realTimeFrom;
    if (pair->BnStartClick() != LinePair::StartResult::Started) return {};
    cards.pace->go();
    const QByteArray end1 = word(firstLine, "_DISABLED: SoundBoard - Placa A");
    const QByteArray end2 = word(firstLine + 1, "_DISABLED: SoundBoard - Placa A");
    bool ended1 = false, ended2 = false;
    QList<QByteArray> out;
    QElapsedTimer clock;
    clock.start();
    while (!(ended1 && ended2) && clock.elapsed() < 60000) {
      const QByteArray d = client.next(int(60000 - clock.elapsed()));
      if (d.isEmpty()) break;
      ended1 = ended1 || d == end1;
      ended2 = ended2 || d == end2;
      out << d;
    }
    if (!(ended1 && ended2)) qWarning("the sound did not end");
    return out;
  }
};

qsizetype countOf(const QList<QByteArray>& words, const QByteArray& part) {
  return std::count_if(words.begin(), words.end(), [&part](const QByteArray& w) { return w.contains(part); });
}

QList<QByteArray> wordsOf(const QList<QByteArray>& words, const QByteArray& start) {
  QList<QByteArray> out;
  for (const QByteArray& w : words)
    if (w.contains(start)) out << w;
  return out;
}

}  // namespace

class TstCallerSequence : public LineTestCase {
  Q_OBJECT
 public:
  TstCallerSequence() : LineTestCase(QStringLiteral("21")) {}

 private slots:
  // A call rang and its ringing has faded (the line has left its
  // identifying state since); then the next call's caller sequence comes.
  // Every length that would also make a valid dialled number is identified
  // once, as a received call, and nothing of an outgoing call goes out.
  void sequenceIsNeverDialled_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("autoRecording");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QByteArray>("shown");
    // The shown number: category, area code (the local "21" where the
    // sequence has none) and number, by the sequence's length.
    const struct {
      const char* digits;
      const char* shown;
    } sequences[] = {{"87650088", "8(21)8765-0088"},
                     {"1198765008", "1(21)19876-5008"},
                     {"11987650088", "1(19)8765-0088"},
                     {"111987650088", "1(11)98765-0088"}};
    for (int index = 0; index < 3; ++index)
      for (bool autoRecording : {false, true})
        for (const auto& s : sequences)
          QTest::newRow(qPrintable(QStringLiteral("lines %1-%2, %3 digits, automatic recording %4")
                                       .arg(2 * index + 1)
                                       .arg(2 * index + 2)
                                       .arg(qstrlen(s.digits))
                                       .arg(autoRecording ? "on" : "off")))
              << index << autoRecording << QString::fromLatin1(s.digits) << QByteArray(s.shown);
  }
  void sequenceIsNeverDialled() {
    QFETCH(int, index);
    QFETCH(bool, autoRecording);
    QFETCH(QString, digits);
    QFETCH(QByteArray, shown);
    SequenceRig rig(index, autoRecording);
    std::vector<int16_t> sound = ls::silence(300);
    ls::append(&sound, ls::tone(20, 1000, -6));
    // Longer than the 100 level events after which a ringing has faded.
    ls::append(&sound, ls::silence(9000));
    ls::append(&sound, ls::dtmf(u'A' + digits + u'C', 100, 100, -6));
    ls::append(&sound, ls::silence(1500));
    rig.play(sound);
    const QList<QByteArray> words = rig.run();

    QCOMPARE(countOf(words, "DATA_FILTER_ID_END->Efetuada"), 0);
    QCOMPARE(countOf(words, "DATA_FILTER_ID_END->Recebida"), 2);
    for (int line = 1; line <= 2; ++line) {
      const int n = rig.firstLine + line - 1;
      const QByteArray l = "L" + QByteArray::number(n);
      QCOMPARE(countOf(words, l + "_STATUS_DIALLING->"), 0);
      QCOMPARE(wordsOf(words, l + "_NUMBER_FORMAT_DTMF->"),
               QList<QByteArray>{word(n, "_NUMBER_FORMAT_DTMF->" + shown)});
      LineStatus* s = rig.pair->status(line);
      QCOMPARE(s->call().EdSeq, QString::fromLatin1(shown));
      QVERIFY(s->call().DialledDigits.isEmpty());
      QVERIFY(s->call().DialledNumber.isEmpty());
    }
    QCOMPARE(countOf(words, "EFETUADA"), 0);
  }

  // A recording that the caller's sound starts in the middle of the
  // sequence (a key held long enough to be heard as voice) is not named
  // after the keys heard so far as if they were a dialled number.
  void recordingDuringSequenceIsNoOutgoingCall_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("lines 1-2") << 0;
    QTest::newRow("lines 3-4") << 1;
    QTest::newRow("lines 5-6") << 2;
  }
  void recordingDuringSequenceIsNoOutgoingCall() {
    QFETCH(int, index);
    SequenceRig rig(index, true);
    rig.pair->settings.CheckOffRing = false;
    std::vector<int16_t> sound = ls::silence(300);
    ls::append(&sound, ls::dtmf(QStringLiteral("A1"), 100, 100, -6));
    // The voice start counts in half-second ticks of real time.
    const qint64 realTime = qint64(sound.size());
    ls::append(&sound, ls::dtmf(QStringLiteral("9"), 2500, 100, -6));
    ls::append(&sound, ls::dtmf(QStringLiteral("87650088C"), 100, 100, -6));
    ls::append(&sound, ls::silence(1500));
    rig.play(sound);
    const QList<QByteArray> words = rig.run(realTime);

    // Both lines' recordings started, and neither is an outgoing call.
    const QList<QByteArray> starts = wordsOf(words, "_REC_FILE_START->");
    QCOMPARE(starts.size(), 2);
    for (const QByteArray& w : starts) QVERIFY2(!w.contains("EFETUADA"), w.constData());
    QCOMPARE(countOf(words, "DATA_FILTER_ID_END->Efetuada"), 0);
    for (int line = 1; line <= 2; ++line) QCOMPARE(rig.pair->status(line)->call().DialledDigits, QString());
  }

  // A caller on the privacy list, then, four seconds later and so while the
  // line still counts as identified, the next caller: the next caller's
  // sequence lifts the mark on both lines once it is whole, so the next call
  // is recorded. Alone, the listed caller's mark still refuses a recording;
  // and no recording is ever named after the listed caller, also when the
  // next caller's sequence is cut short.
  void nextCallerAfterPrivateIsRecorded_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("next");  // the keys after the listed caller
    for (int index = 0; index < 3; ++index)
      for (const char* next : {"", "A11132321010C", "A1113232"})
        QTest::newRow(qPrintable(QStringLiteral("lines %1-%2, %3")
                                     .arg(2 * index + 1)
                                     .arg(2 * index + 2)
                                     .arg(!*next                           ? "listed caller alone"
                                          : next[qstrlen(next) - 1] == 'C' ? "next caller"
                                                                           : "next caller cut short")))
            << index << QString::fromLatin1(next);
  }
  void nextCallerAfterPrivateIsRecorded() {
    QFETCH(int, index);
    QFETCH(QString, next);
    const bool nextCaller = next.endsWith(u'C');
    // Category 1, area code 11, number 98765-0088.
    lineMonitor().ListaPrivacidade = {QStringLiteral("11987650088")};
    SequenceRig rig(index, false);
    rig.pair->recordingOptions.RecordBlock = false;
    std::vector<int16_t> sound = ls::silence(300);
    ls::append(&sound, ls::dtmf(QStringLiteral("A111987650088C"), 100, 100, -6));
    if (!next.isEmpty()) {
      ls::append(&sound, ls::silence(4000));
      ls::append(&sound, ls::dtmf(next, 100, 100, -6));
    }
    ls::append(&sound, ls::silence(1500));
    rig.play(sound);
    const QList<QByteArray> words = rig.run();

    for (int line = 1; line <= 2; ++line) {
      const QByteArray l = "L" + QByteArray::number(rig.firstLine + line - 1);
      QCOMPARE(countOf(words, l + "_INDEX_PHONE->11987650088"), 1);
      QCOMPARE(countOf(words, l + "_INDEX_PHONE->1132321010"), nextCaller ? 1 : 0);
      CallRecorder* r = rig.pair->recorder(line);
      const bool started = r->StartL();
      if (next.isEmpty() || nextCaller) QVERIFY2(started == nextCaller, l.constData());
      // Neither its file nor the name the window shows for it.
      QVERIFY2(!started || !(r->writerFile() + r->kindPart).contains(QStringLiteral("0088")),
               qPrintable(r->writerFile() + u' ' + r->kindPart));
    }
  }
};

FRUMENTO_TEST_MAIN(TstCallerSequence)
#include "moc_LineTestCase.cpp"
#include "tst_callersequence.moc"
