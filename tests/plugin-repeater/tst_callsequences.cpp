// Calls that follow one another on both lines of each pair, played as the
// line's decoders and level meter report them, with the seconds of its
// timers counted on the test's own clock (so a minute of calls takes a
// moment): each recording is named after the call it holds, announced under
// that name, and every call that should be recorded is.

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/ToneDecoder.h"
#include "platform/Clock.h"
#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/PairTraits.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LineTestCase.h"
#include "tests/plugin-repeater/PairRig.h"

namespace {

// The sound one level event of the line stands for.
constexpr int kEventMs = 64;

// A pair without a card whose two lines hear the same events, one level
// event at a time, with the recordings' sound handed over beside them.
struct ScriptedPair : SendingPair {
  QDateTime t0 = Clock::now();
  qint64 ms = 0;
  qint64 next500 = 500, next1000 = 1000;
  bool stopping[2] = {false, false};
  std::unique_ptr<QSignalSpy> words[2];

  explicit ScriptedPair(int index) : SendingPair(index, 0) {
    pair->readSettings(dir.path() + u'/', nullptr);
    LinePairSettings& s = pair->settings;
    s.chkNameFile = true;
    s.CheckOffHook = s.CheckOffRing = false;
    s.CheckAutoRec = s.CheckOffTom = true;
    s.SpinPause = 5;
    s.SpinStop = 10;
    s.SpinMin = 5;
    s.EditPasta = dir.filePath(QStringLiteral("gravacoes")) + u'/';
    pair->applyRecordingSettings();
    pair->recordingOptions.RecordBlock = false;
    pair->adapterIndex = 1;
    pair->ControlHookMode = false;
    pair->LinesInUse = 2;
    for (int line = 1; line <= 2; ++line) {
      pair->recorder(line)->captureStarting({8000, 2});
      pair->status(line)->captureStarted();
      words[line - 1] = std::make_unique<QSignalSpy>(pair->recorder(line), &CallRecorder::word);
    }
  }

  // The timers' seconds that this event's sound has passed.
  void elapse() {
    ms += kEventMs;
    Clock::setFixed(t0.addMSecs(ms));
    for (; ms >= next500; next500 += 500)
      for (int line = 1; line <= 2; ++line)
        if (pair->recorder(line)->TimerRecordStart.isActive()) pair->recorder(line)->TimerRecordStartTimer();
    for (; ms >= next1000; next1000 += 1000)
      for (int line = 1; line <= 2; ++line) {
        CallRecorder* r = pair->recorder(line);
        LineStatus* s = pair->status(line);
        if (r->TimerSilence.isActive()) r->silenceSecond();
        // The finishing step comes a whole second after its stop.
        if (r->TimerSalveDeleteFile.isActive() && stopping[line - 1]) r->TimerSalveDeleteFileTimer();
        stopping[line - 1] = r->TimerSalveDeleteFile.isActive();
        s->TimerLedSecond();
        if (s->TimerDigitoOk.isActive()) s->TimerDigitoOkTimer();
      }
  }
  // One level event on both lines: the level, the decoder's spectrum frame
  // and, where given, its tone; the recordings take its sound.
  void event(float db, double f1, double f2, int toneId = 0) {
    std::vector<int16_t> frames(size_t(8000 * kEventMs / 1000) * 2);
    const double amplitude = 32767 * std::pow(10.0, db / 20);
    for (size_t i = 0; i < frames.size(); ++i)
      frames[i] = int16_t(amplitude * std::sin(2 * M_PI * std::max(f1, 100.0) * double(ms * 8 + qint64(i / 2)) / 8000));
    for (int line = 1; line <= 2; ++line) {
      LineStatus* s = pair->status(line);
      s->WaveViewPeak(db);
      s->PTDecoderSpectrumData(f1, f2);
      if (toneId) s->PTDecoderToneDetected(toneId);
      pair->recorder(line)->captureBuffer(frames.data(), int(frames.size() / 2), {8000, 2}, 0);
    }
    elapse();
  }
  void quiet(int millis) {
    for (int t = 0; t < millis; t += kEventMs) event(-70, 0, 0);
  }
  void voice(int millis) {
    for (int t = 0, i = 0; t < millis; t += kEventMs, ++i) event(-10, 600 + 100 * (i % 7), 0);
  }
  void dialTone(int millis) {
    for (int t = 0; t < millis; t += kEventMs) event(-3, 425, 0, 1);
  }
  // Keys of 128 ms with 128 ms between them.
  void keys(const QString& text) {
    for (QChar k : text) {
      event(-10, 1336, 770);
      for (int line = 1; line <= 2; ++line) pair->status(line)->PTDecoderDTMF(k.unicode(), -10.0);
      event(-10, 1336, 770);
      quiet(128);
    }
  }
  // A Bell 202 caller record (MDMF) with the date and either the caller's
  // number or, in a field of type 4, the reason it is withheld: its half
  // second of sound, then the record as the line's decoder reads it.
  bool fskCaller(const QByteArray& number, const QByteArray& withheldReason = QByteArray()) {
    QByteArray body = QByteArray("\x01\x08", 2) + "12131443";
    if (!number.isEmpty()) body += char(0x02) + QByteArray(1, char(number.size())) + number;
    if (!withheldReason.isEmpty()) body += char(0x04) + QByteArray(1, char(withheldReason.size())) + withheldReason;
    const std::vector<int16_t> sound = linesounds::fskSent(linesounds::callerMessage(0x80, body), 1200, 2200, -10);
    ToneDecoder decoder;
    std::vector<DecoderEvent> found;
    decoder.process(sound.data(), int(sound.size()), 1, &found);
    const auto record = std::find_if(found.begin(), found.end(),
                                     [](const DecoderEvent& e) { return e.kind == DecoderEvent::CallerId; });
    if (record == found.end()) return false;
    for (int t = 0; t < 500; t += kEventMs) event(-10, 1200, 2200);
    for (int line = 1; line <= 2; ++line)
      pair->status(line)->PTDecoderCallerID(record->caller.name, record->caller.callerNumber, record->caller.dateTime);
    quiet(300);
    return true;
  }
};

}  // namespace

class TstCallSequences : public LineTestCase {
  Q_OBJECT
 public:
  TstCallSequences() : LineTestCase(QStringLiteral("11")) {}

 private slots:
  // The calls, one letter each: P the caller 111987650088 (category 1, area
  // code 11, on the privacy list), unanswered, the next call 2 s later; p
  // the same caller, 3 s before the next call; F the Bell 202 caller
  // 11987654002; D the DTMF caller 111987654001; O and Q outgoing calls to
  // 3232-1010 and 3232-1011 (a dial tone, the keys, the pause that
  // completes them); each of F, D, O, Q followed by 18 s of speech. T a
  // dial tone after the call; S the silence that stops its recording;
  // U an unidentified call's 18 s of speech; W and X a Bell 202 caller who
  // withheld the number (reason "P", private, and "O", out of area), then
  // 20 s of speech: a received call, never one dialled to the "A" that the
  // second line's keys' box shows after an FSK record.
  void everyRecordingNamedAfterItsCall_data() {
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QStringList>("names");  // lines 1-2, then lines 3-6
    const struct {
      const char* calls;
      const char* names12;
      const char* names36;
    } rows[] = {
        {"PFT", "RECEBIDA-(19)8765-4002", "RECEBIDA-(19)8765-4002"},
        {"PDT", "RECEBIDA-(11)98765-4001", "RECEBIDA-(11)11198765-4001"},
        {"DFT", "RECEBIDA-(11)98765-4001 RECEBIDA-(19)8765-4002", "RECEBIDA-(11)11198765-4001 RECEBIDA-(19)8765-4002"},
        {"FDT", "RECEBIDA-(19)8765-4002 RECEBIDA-(11)98765-4001", "RECEBIDA-(19)8765-4002 RECEBIDA-(11)11198765-4001"},
        {"FTDT", "RECEBIDA-(19)8765-4002 RECEBIDA-(11)98765-4001", "RECEBIDA-(19)8765-4002 RECEBIDA-(11)11198765-4001"},
        {"pOTQT", "EFETUADA-3232-1010 EFETUADA-3232-1011", "EFETUADA-(11)3232-1010 EFETUADA-(11)3232-1011"},
        {"DSUT", "RECEBIDA-(11)98765-4001 NãoIdentificado-", "RECEBIDA-(11)11198765-4001 NãoIdentificado"},
        {"FSUT", "RECEBIDA-(19)8765-4002 NãoIdentificado-", "RECEBIDA-(19)8765-4002 NãoIdentificado"},
        {"WFT", "NãoIdentificado- RECEBIDA-(19)8765-4002", "NãoIdentificado RECEBIDA-(19)8765-4002"},
        {"XFT", "NãoIdentificado- RECEBIDA-(19)8765-4002", "NãoIdentificado RECEBIDA-(19)8765-4002"},
        {"WTDT", "NãoIdentificado- RECEBIDA-(11)98765-4001", "NãoIdentificado RECEBIDA-(11)11198765-4001"},
        {"XSDT", "NãoIdentificado- RECEBIDA-(11)98765-4001", "NãoIdentificado RECEBIDA-(11)11198765-4001"},
        {"XOT", "NãoIdentificado- EFETUADA-3232-1010", "NãoIdentificado EFETUADA-(11)3232-1010"},
    };
    for (const auto& row : rows)
      for (int index : {0, 1, 2}) {
        const int first = pairTraits(index).firstLine;
        QTest::addRow("%s, lines %d-%d", row.calls, first, first + 1)
            << index << QString::fromLatin1(row.calls)
            << QString::fromUtf8(index == 0 ? row.names12 : row.names36).split(u' ');
      }
  }
  void everyRecordingNamedAfterItsCall() {
    QFETCH(int, pairIndex);
    QFETCH(QString, calls);
    QFETCH(QStringList, names);
    lineMonitor().ListaPrivacidade = {QStringLiteral("11987650088")};
    ScriptedPair rig(pairIndex);
    const bool earlier = pairTraits(pairIndex).earlierDesign;
    rig.quiet(1000);
    for (QChar c : calls) {
      switch (c.unicode()) {
        case 'P':
        case 'p':
          rig.keys(QStringLiteral("A111987650088C"));
          rig.quiet(c == u'P' ? 2000 : 3000);
          break;
        case 'F':
          QVERIFY(rig.fskCaller("11987654002"));
          rig.voice(18000);
          break;
        case 'W':
        case 'X':
          QVERIFY(rig.fskCaller(QByteArray(), c == u'W' ? "P" : "O"));
          rig.voice(20000);
          break;
        case 'D':
          rig.keys(QStringLiteral("A111987654001C"));
          rig.quiet(500);
          rig.voice(18000);
          break;
        case 'O':
        case 'Q':
          rig.dialTone(3000);
          rig.quiet(1000);
          rig.keys(c == u'O' ? QStringLiteral("32321010") : QStringLiteral("32321011"));
          // The pause that completes a dialled number (7 s on a second line).
          rig.quiet(8000);
          rig.voice(18000);
          break;
        case 'T':
          rig.quiet(2000);
          rig.dialTone(3000);
          rig.quiet(2000);
          break;
        case 'S':
          rig.quiet(1000 * (rig.pair->settings.SpinStop + 3));
          break;
        case 'U':
          rig.voice(18000);
          break;
        default:
          QFAIL("no such call");
      }
    }
    rig.quiet(3000);

    const QRegularExpression timed(earlier ? QStringLiteral("^(?<name>.*)-\\d\\dh\\d\\dm\\d\\ds\\.mp3$")
                                           : QStringLiteral("^\\d\\dh\\d\\dm\\d\\ds-(?<name>.*)\\.mp3$"));
    for (int line = 1; line <= 2; ++line) {
      CallRecorder* r = rig.pair->recorder(line);
      const QString tag = QStringLiteral("line %1: ").arg(rig.firstLine + line - 1);
      QVERIFY2(!r->Recording, qPrintable(tag + QStringLiteral("still recording")));
      QStringList started, stopped, named;
      for (const QList<QVariant>& w : *rig.words[line - 1]) {
        const QString text = w.at(0).toString();
        QVERIFY2(!text.contains(QStringLiteral("0088")), qPrintable(tag + text));
        const QString file = text.section(u'>', 1).section(u'#', 0, 0);
        if (text.startsWith(QStringLiteral("_REC_FILE_START->"))) {
          QVERIFY2(text.endsWith(QStringLiteral("#00:00:00")), qPrintable(tag + text));
          started << file;
          named << timed.match(QFileInfo(file).fileName()).captured(u"name");
        } else if (text.startsWith(QStringLiteral("_REC_FILE_STOP->"))) {
          stopped << file;
        }
      }
      QVERIFY2(named == names, qPrintable(tag + started.join(QStringLiteral(", "))));
      // Lines 1-2 announce each kept recording's end under the same name;
      // the earlier windows announce none.
      QCOMPARE(stopped, earlier ? QStringList() : started);
      // Every announced recording was kept, and nothing else was.
      QStringList onDisk;
      QDirIterator it(rig.pair->settings.EditPasta, {QStringLiteral("*.mp3")}, QDir::Files,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/Linha%1(").arg(rig.firstLine + line - 1))) onDisk << path;
      }
      onDisk.sort();
      QStringList announced = started;
      announced.sort();
      QCOMPARE(onDisk, announced);
    }
  }
};

FRUMENTO_TEST_MAIN(TstCallSequences)
#include "moc_LineTestCase.cpp"
#include "tst_callsequences.moc"
