// Outgoing calls one after another on both lines of a pair, their sound
// going through the pair's own capture, decoders and level meters: the dial
// tone that follows each call is heard and ends that call's recording, so
// that every dialled number is announced and no file holds two calls. The
// sound is handed to the capture by the test, faster than real time, with
// the seconds of the lines' timers counted on the test's own clock.

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <memory>

#include "audio/AudioSource.h"
#include "audio/Mixer.h"
#include "audio/SoundOptions.h"
#include "audio/WaveExCtrl.h"
#include "platform/Clock.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/ZeltoRepeater.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/LineTestCase.h"
#include "tests/plugin-repeater/Mp3Length.h"

using namespace linesounds;

namespace {

// A card whose sound the test hands over itself, on the test's thread.
class HandSource : public AudioSource {
 public:
  bool start(DataFn data, ErrorFn, QString*) override {
    m_data = std::move(data);
    return true;
  }
  void stop() override { m_data = nullptr; }
  void put(const int16_t* frames, qint64 count) {
    if (m_data) m_data(reinterpret_cast<const char*>(frames), count * 4);
  }

 private:
  DataFn m_data;
};

class HandCard : public AudioBackend {
 public:
  HandSource* source = nullptr;
  QList<AudioDeviceInfo> devices() override { return {{QStringLiteral("Placa M"), true, 2}}; }
  std::unique_ptr<AudioSource> open(int id, QString* why) override {
    if (id != 0) {
      *why = QStringLiteral("no such card");
      return nullptr;
    }
    auto s = std::make_unique<HandSource>();
    source = s.get();
    return s;
  }
  bool setFormat(const AudioFormat& format) override { return format == AudioFormat{8000, 2}; }
  AudioFormat format() const override { return {8000, 2}; }
};

// Speech-like noise: noise of the telephone band (200-3400 Hz) under a
// syllabic envelope of 3.7 Hz, in phrases of a few syllables with pauses
// of `minPauseMs` to `maxPauseMs` between them; its peak `dbfs`.
std::vector<int16_t> speechNoise(int ms, double dbfs, quint32 seed, int minPauseMs, int maxPauseMs) {
  QRandomGenerator random(seed);
  std::vector<double> out(size_t(ms) * kRate / 1000, 0.0);
  // Two-pole high-pass at 200 Hz and low-pass at 3400 Hz (bilinear biquads).
  struct Biquad {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      return y;
    }
  };
  auto biquad = [](double hz, bool high) {
    const double w = 2 * M_PI * hz / kRate, alpha = std::sin(w) / (2 * M_SQRT1_2), c = std::cos(w);
    const double a0 = 1 + alpha;
    const double b0 = high ? (1 + c) / 2 : (1 - c) / 2, b1 = high ? -(1 + c) : 1 - c;
    return Biquad{b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
  };
  Biquad high = biquad(200, true), low = biquad(3400, false);
  const double syllable = kRate / 3.7;
  size_t at = 0;
  while (at < out.size()) {
    const int syllables = 2 + int(random.bounded(6));
    const size_t phrase = size_t(syllables * syllable);
    for (size_t i = 0; i < phrase && at + i < out.size(); ++i) {
      const double envelope = std::pow(std::sin(M_PI * double(i) / syllable), 2);
      out[at + i] = low(high(random.generateDouble() * 2 - 1)) * envelope;
    }
    at += phrase + size_t(minPauseMs + int(random.bounded(maxPauseMs - minPauseMs + 1))) * kRate / 1000;
  }
  return withPeak(out, dbfs);
}

// A pair on the hand-fed card, both lines sending to the test's client,
// recording automatically as a fresh copy of the program stores it.
struct HandPair {
  peer::Socket client;
  QTemporaryDir dir;
  HandCard card;
  FakeMixer mixer;
  std::unique_ptr<SoundOptions> options;
  std::unique_ptr<LineMonitorSettings> files;
  std::unique_ptr<LinePair> pair;
  int firstLine = 0;
  QDateTime t0 = Clock::now();
  qint64 ms = 0;
  qint64 fed = 0;  // frames
  qint64 next500 = 500, next1000 = 1000;
  bool stopping[2] = {false, false};

  explicit HandPair(int index) {
    mixer.devices = {mixerCard(QStringLiteral("Placa M"))};
    options = std::make_unique<SoundOptions>(&mixer, 10);
    options->create(card.devices());
    files = std::make_unique<LineMonitorSettings>(dir.path());
    const PairTraits& t = pairTraits(index);
    const QString section = QString::fromLatin1(t.section);
    firstLine = t.firstLine;
    for (int line = 1; line <= 2; ++line) {
      files->IniConfigGlobal.writeInteger(section, QStringLiteral("LocalPort%1").arg(line), peer::freePort());
      files->IniConfigGlobal.writeInteger(section, QStringLiteral("RemotePort%1").arg(line), client.port());
    }
    files->IniConfigGlobal.writeBool(section, QStringLiteral("CheckAutoRec"), true);
    files->IniConfigGlobal.writeString(section, QStringLiteral("EditPasta"), dir.filePath(QStringLiteral("gravacoes")));
    files->IniConfig.writeInteger(section, QStringLiteral("QTDLinha"), 2);
    LinePair::Wiring w;
    w.caption = QString::fromLatin1(t.caption);
    w.firstLine = t.firstLine;
    w.section = section;
    w.earlierDesign = t.earlierDesign;
    pair = std::make_unique<LinePair>(&card, options.get(), 10, w);
    pair->setSettingsFiles(files->IniConfig, files->IniConfigGlobal, files->IniConfigIP);
    pair->devices = options->cbALLDriver;
    pair->readSettings(dir.path() + u'/', nullptr);
    pair->deviceIndex = 0;
    pair->deviceText = QStringLiteral("Placa M");
    pair->adapterIndex = 1;
    for (int line = 1; line <= 2; ++line) {
      pair->repeater(line)->setMonitorTimerActive(false);
      LinePair::Line& l = pair->lines[line - 1];
      l.remoteIp = l.localIp = QStringLiteral("127.0.0.1");
      l.sending = true;
    }
  }
  ~HandPair() { pair.reset(); }

  bool start() { return pair->BnStartClick() == LinePair::StartResult::Started && card.source; }

  // The timers' seconds that the sound handed over so far has passed.
  void elapse() {
    ms = fed * 1000 / kRate;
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
        if (pair->lineSeconds.isActive()) s->TimerLedSecond();
        if (s->TimerDigitoOk.isActive()) s->TimerDigitoOkTimer();
      }
  }

  // Stereo frames to the capture in a sound driver's pieces; the events they
  // raise reach the lines before the next piece.
  void play(const std::vector<int16_t>& frames, qint64 piece = 128) {
    for (size_t at = 0; at < frames.size(); at += size_t(piece) * 2) {
      const qint64 n = std::min<qint64>(piece, qint64(frames.size() - at) / 2);
      card.source->put(frames.data() + at, n);
      fed += n;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      elapse();
    }
  }

  QStringList recordings(int line) const {
    QStringList out;
    QDirIterator it(pair->settings.EditPasta, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (path.contains(QStringLiteral("/Linha%1(").arg(firstLine + line - 1))) out << path;
    }
    out.sort();
    return out;
  }
};

}  // namespace

class TstDialToneAfterDialling : public LineTestCase {
  Q_OBJECT
 public:
  TstDialToneAfterDialling() : LineTestCase(QStringLiteral("11")) {}

 private slots:
  // The calls of a line, as both channels of the pair carry them: a DTMF
  // caller, then twice a dial tone, the dialled number and 22 s of speech,
  // then a dial tone and a second caller with 22 s of speech. `filler` is
  // the speech: noise with short pauses, noise with pauses up to 0.9 s, or
  // vowels with 60 ms between syllables. `offsetMs` moves the calls against
  // the capture's 64 ms buffers, as the moment a call comes does; `toneMs` is
  // the length of each dial tone.
  void dialToneEndsEachOutgoingCall_data() {
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<int>("filler");
    QTest::addColumn<int>("offsetMs");
    QTest::addColumn<int>("toneMs");
    // Without a pause in the speech, the calls 0, 8 and 60 ms later were
    // where lines 1-2 missed the dial tone after the first call (16 ms with
    // dial tones of 1 s, the buffers falling as at 0 ms).
    const std::pair<int, int> rows[] = {{0, 0}, {0, 32}, {1, 0}, {1, 32}, {2, 0}, {2, 8}, {2, 32}, {2, 60}};
    for (const auto& [filler, offset] : rows)
      QTest::addRow("lines 1-2, filler %d, calls %d ms later", filler, offset) << 0 << filler << offset << 3000;
    QTest::addRow("lines 1-2, dial tones of 1 s") << 0 << 2 << 16 << 1000;
    QTest::addRow("lines 3-4") << 1 << 2 << 0 << 3000;
    QTest::addRow("lines 5-6") << 2 << 2 << 0 << 3000;
  }
  void dialToneEndsEachOutgoingCall() {
    QFETCH(int, pairIndex);
    QFETCH(int, filler);
    QFETCH(int, offsetMs);
    QFETCH(int, toneMs);
    HandPair rig(pairIndex);
    QVERIFY(rig.start());
    auto speech = [filler](quint32 seed) {
      switch (filler) {
        case 0:
          return speechNoise(22000, -12, seed, 150, 450);
        case 1:
          return speechNoise(22000, -12, seed, 300, 900);
        default:
          return voice(22000, -12);
      }
    };
    std::vector<int16_t> line = silence(1000 + offsetMs);
    append(&line, dtmfTones(QStringLiteral("A111987650088C"), 70, 70, -10));
    append(&line, silence(3000));
    for (const char* number : {"32321001", "32322001"}) {
      append(&line, tone(425, toneMs, -10));
      append(&line, silence(300));
      append(&line, dtmfTones(QString::fromLatin1(number), 100, 100, -10));
      append(&line, silence(800));
      append(&line, speech(quint32(line.size())));
    }
    append(&line, tone(425, toneMs, -10));
    append(&line, silence(1500));
    append(&line, dtmfTones(QStringLiteral("A111987650077C"), 70, 70, -10));
    append(&line, speech(7));
    append(&line, silence(1000));
    rig.play(interleave(line, line));
    rig.pair->finish();

    QStringList words[2];
    for (QByteArray d = rig.client.next(500); !d.isEmpty(); d = rig.client.next(500)) {
      const QString text = QString::fromLatin1(d.mid(2, d.indexOf('@') - 2));
      for (int l = 0; l < 2; ++l) {
        const QString prefix = QStringLiteral("L%1_").arg(rig.firstLine + l);
        if (!text.startsWith(prefix)) continue;
        const QString word = text.mid(prefix.size());
        // A dial tone that goes on after its call's recording is finished
        // is reported again; one word is the tone heard.
        if (word.startsWith(QStringLiteral("STATUS_DIALTONE")) && !words[l].isEmpty() && words[l].last() == word)
          continue;
        if (word.startsWith(QStringLiteral("STATUS_DIALTONE")) || word.startsWith(QStringLiteral("NUMBER_FORMAT")))
          words[l] << word;
      }
    }
    const QString dialTone = QStringLiteral("STATUS_DIALTONE");
    for (int l = 0; l < 2; ++l) {
      const QString tag = QStringLiteral("line %1: ").arg(rig.firstLine + l);
      // Lines 3-6 announce the dialled number as its keys come, undivided.
      QStringList expected{QStringLiteral("NUMBER_FORMAT_DTMF->1(11)98765-0088"), dialTone,
                           QStringLiteral("NUMBER_FORMAT_DTMF->(11)3232-1001"),   dialTone,
                           QStringLiteral("NUMBER_FORMAT_DTMF->(11)3232-2001"),   dialTone,
                           QStringLiteral("NUMBER_FORMAT_DTMF->1(11)98765-0077")};
      if (pairTraits(pairIndex).earlierDesign) {
        expected[2].replace(QStringLiteral("3232-"), QStringLiteral("3232"));
        expected[4].replace(QStringLiteral("3232-"), QStringLiteral("3232"));
      }
      QVERIFY2(words[l] == expected, qPrintable(tag + words[l].join(u' ')));
      // One file a call, named after it, and none longer than its call: the
      // speech, the pause before it and the dial tone until it is heard.
      const QStringList files = rig.recordings(l + 1);
      QCOMPARE(files.size(), 3);
      const QStringList names{QStringLiteral("3232-1001"), QStringLiteral("3232-2001"), QStringLiteral("98765-0077")};
      for (const QString& name : names) {
        const auto file = std::find_if(files.begin(), files.end(), [&](const QString& f) { return f.contains(name); });
        QVERIFY2(file != files.end(), qPrintable(tag + name + u' ' + files.join(u' ')));
        const double seconds = mp3Seconds(*file);
        QVERIFY2(seconds > 20 && seconds < 22 + 0.8 + 1.0 + kMp3Slack,
                 qPrintable(tag + *file + u' ' + QString::number(seconds)));
      }
    }
  }
};

FRUMENTO_TEST_MAIN(TstDialToneAfterDialling)
#include "moc_LineTestCase.cpp"
#include "tst_dialtoneafterdialling.moc"
