// The amplifier of the recordings of lines 3-6: the band-pass against the
// Butterworth magnitude, the gain of the slider, the automatic gain that
// keeps loud calls from clipping, the untouched sound when it is off, and
// the settings a recording start takes from the settings file. Recorded
// files are decoded with LAME's own decoder to measure what reached them.

#include <dlfcn.h>

#include <QtTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "audio/Mp3Writer.h"
#include "audio/RecordingAmplifier.h"
#include "platform/Clock.h"
#include "plugin-repeater/CallRecorder.h"
#include "plugin-repeater/PairTraits.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/PairRig.h"

namespace {

// |H(f)| of a digital Butterworth band-pass made by the bilinear transform
// with pre-warped edges: the high-pass and the low-pass magnitudes
// multiplied, the low-pass only where its edge lies below the Nyquist
// frequency.
double butterworth(double f, int rate, int order = BandPass::kOrder) {
  const auto warp = [rate](double x) { return std::tan(M_PI * x / rate); };
  double h = 1.0 / std::sqrt(1.0 + std::pow(warp(600) / warp(f), 2 * order));
  if (4000.0 < rate / 2.0) h /= std::sqrt(1.0 + std::pow(warp(f) / warp(4000), 2 * order));
  return h;
}

// The amplitude of the f Hz component of `y` over `count` samples from
// `from`; `count` must hold whole cycles.
double amplitudeAt(const std::function<double(size_t)>& y, size_t from, size_t count, double f, int rate) {
  double s = 0, c = 0;
  for (size_t i = 0; i < count; ++i) {
    const double phase = 2 * M_PI * f * double(i) / rate;
    s += y(from + i) * std::sin(phase);
    c += y(from + i) * std::cos(phase);
  }
  return 2.0 / double(count) * std::hypot(s, c);
}

double amplitudeAt(const std::vector<int16_t>& y, size_t from, size_t count, double f, int rate) {
  return amplitudeAt([&y](size_t i) { return double(y[i]); }, from, count, f, rate);
}

std::vector<int16_t> tone(double f, double amplitude, double seconds, int rate) {
  std::vector<int16_t> out(size_t(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * f * i / rate)));
  return out;
}

std::vector<int16_t> amplify(RecordingAmplifier& amp, const std::vector<int16_t>& in) {
  std::vector<int16_t> out(in.size());
  // In the pieces the capture hands over.
  for (size_t at = 0; at < in.size(); at += 1000)
    amp.process(in.data() + at, int(std::min<size_t>(1000, in.size() - at)), 1, out.data() + at);
  return out;
}

int peakOf(const std::vector<int16_t>& y, size_t from) {
  int peak = 0;
  for (size_t i = from; i < y.size(); ++i) peak = std::max(peak, std::abs(int(y[i])));
  return peak;
}

// -3 dBFS.
const double kTarget = 32767.0 * std::pow(10.0, -3.0 / 20.0);

// An MP3 file decoded to 16-bit mono with the decoder inside LAME.
std::vector<int16_t> decodeMp3(const QString& path) {
  using Init = void* (*)();
  using Decode = int (*)(void*, unsigned char*, size_t, short*, short*);
  using Exit = int (*)(void*);
  void* lib = dlopen("libmp3lame.so.0", RTLD_NOW);
  if (!lib) return {};
  const auto init = reinterpret_cast<Init>(dlsym(lib, "hip_decode_init"));
  const auto decode = reinterpret_cast<Decode>(dlsym(lib, "hip_decode1"));
  const auto finish = reinterpret_cast<Exit>(dlsym(lib, "hip_decode_exit"));
  std::vector<int16_t> out;
  if (init && decode && finish) {
    QByteArray bytes = bytesOf(path);
    void* hip = init();
    std::vector<short> left(4608), right(4608);
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    for (qsizetype at = 0; at < bytes.size(); at += 512) {
      const size_t length = size_t(std::min<qsizetype>(512, bytes.size() - at));
      for (int n = decode(hip, data + at, length, left.data(), right.data()); n > 0;
           n = decode(hip, data + at, 0, left.data(), right.data()))
        out.insert(out.end(), left.begin(), left.begin() + n);
    }
    finish(hip);
  }
  dlclose(lib);
  return out;
}

// The three seconds of quiet 1 kHz tone the recordings get, at 8000 Hz.
std::vector<int16_t> lineTone() { return tone(1000, 1000, 3, 8000); }

// The 1 kHz amplitude of a decoded recording: from half a second in, for a second.
double recordedAmplitude(const QString& file) {
  const std::vector<int16_t> decoded = decodeMp3(file);
  if (decoded.size() < 3 * 16000) return -1;
  return amplitudeAt(decoded, 8000, 16000, 1000, 16000);
}

// What the encoder and decoder alone leave of the tone at 64 kbit/s: the
// measure a recording's amplification is taken against.
double codecAmplitude(const QString& folder) {
  Mp3Writer writer;
  writer.setFileName(folder + QStringLiteral("/reference.mp3"));
  writer.setBitRate(64);
  writer.setInputRate(8000);
  QString why;
  if (!writer.start(&why)) return -1;
  const std::vector<int16_t> in = lineTone();
  writer.write(in.data(), int(in.size()));
  writer.stop();
  return recordedAmplitude(writer.fileName());
}

// The pair with the amplifier stored for both lines, no sound card running:
// the test hands its recorders the capture's buffers itself.
struct AmplifierRig : PairBase {
  AmplifierRig(int index, bool storedOn, int storedPosition)
      : PairBase(index, 0, [=](PairBase& b) {
          for (int line = 1; line <= 2; ++line) {
            b.files->IniConfigGlobal.writeBool(b.section, QStringLiteral("Amplificador%1").arg(line), storedOn);
            b.files->IniConfigGlobal.writeInteger(b.section, QStringLiteral("TrackBarAmp%1").arg(line), storedPosition);
          }
        }) {
    pair->readSettings(dir.path() + u'/', nullptr);
  }
};

}  // namespace

class TstRecordingAmplifier : public QObject {
  Q_OBJECT
 private slots:
  void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 33))); }
  void cleanup() { Clock::setFixed(QDateTime()); }

  // --- band-pass -----------------------------------------------------------
  void bandPassResponse_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frequency");
    for (int f : {300, 600, 1000, 2000, 3500}) QTest::addRow("8000 Hz, %d Hz", f) << 8000 << f;
    for (int f : {300, 600, 1000, 3000, 4000, 6000}) QTest::addRow("16000 Hz, %d Hz", f) << 16000 << f;
    for (int f : {1000, 4000, 8000}) QTest::addRow("44100 Hz, %d Hz", f) << 44100 << f;
  }
  // A steady tone comes out scaled by the Butterworth magnitude of the
  // filter designed for the rate in use: the edges at -3 dB, 300 Hz well
  // down, the voice band passed; at 8000 Hz nothing is cut near Nyquist.
  void bandPassResponse() {
    QFETCH(int, rate);
    QFETCH(int, frequency);
    BandPass filter;
    filter.design(rate);
    std::vector<double> y(size_t(2 * rate));
    for (size_t i = 0; i < y.size(); ++i) y[i] = filter.process(std::sin(2 * M_PI * frequency * double(i) / rate));
    const double measured = amplitudeAt([&y](size_t i) { return y[i]; }, size_t(rate), size_t(rate), frequency, rate);
    const double expected = butterworth(frequency, rate);
    QVERIFY2(std::abs(measured - expected) <= 0.005 * expected + 1e-4,
             qPrintable(QStringLiteral("%1 against %2").arg(measured).arg(expected)));
  }

  // A constant level (a line's offset) never reaches the file, however
  // high the gain.
  void directCurrentRemoved() {
    for (int level : {3000, -12000}) {
      RecordingAmplifier amp;
      amp.configure(8000, true, RecordingAmplifier::gainFor(25));
      const std::vector<int16_t> out = amplify(amp, std::vector<int16_t>(16000, int16_t(level)));
      QCOMPARE(peakOf(out, 8000), 0);
    }
  }

  // --- gain ------------------------------------------------------------------
  void gainOfTheSlider_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("multiplier");  // position x 327 div 6, in hundredths
    QTest::newRow("0 counts as 1") << 0 << 0.54;
    QTest::newRow("1") << 1 << 0.54;
    QTest::newRow("2, as designed") << 2 << 1.09;
    QTest::newRow("12") << 12 << 6.54;
    QTest::newRow("25, the top") << 25 << 13.62;
  }
  // A quiet 1 kHz tone is amplified by the slider's gain (and the filter's
  // magnitude there), with no automatic lowering.
  void gainOfTheSlider() {
    QFETCH(int, position);
    QFETCH(double, multiplier);
    RecordingAmplifier amp;
    amp.configure(8000, true, RecordingAmplifier::gainFor(position));
    const std::vector<int16_t> out = amplify(amp, tone(1000, 1000, 2, 8000));
    const double expected = 1000 * multiplier * butterworth(1000, 8000);
    const double measured = amplitudeAt(out, 8000, 8000, 1000, 8000);
    QVERIFY2(std::abs(measured - expected) <= 0.005 * expected,
             qPrintable(QStringLiteral("%1 against %2").arg(measured).arg(expected)));
  }

  void loudSoundNeverClips_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<std::vector<int16_t>>("in");
    QTest::newRow("full-scale 1 kHz") << 8000 << tone(1000, 32767, 2, 8000);
    std::vector<int16_t> square(16000);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 8) % 2 ? int16_t(-32768) : int16_t(32767);
    QTest::newRow("full-scale 500 Hz square") << 8000 << square;
    std::vector<int16_t> burst = tone(1000, 500, 1, 8000);
    const std::vector<int16_t> loud = tone(1000, 32767, 1, 8000);
    burst.insert(burst.end(), loud.begin(), loud.end());
    QTest::newRow("quiet, then a loud burst") << 8000 << burst;
    QTest::newRow("16000 Hz, 2 kHz at -6 dBFS") << 16000 << tone(2000, 16384, 2, 16000);
  }
  // At the top of the slider a loud line is held at about -3 dBFS from its
  // very first sample: no sample reaches the limits of 16 bits.
  void loudSoundNeverClips() {
    QFETCH(int, rate);
    QFETCH(std::vector<int16_t>, in);
    RecordingAmplifier amp;
    amp.configure(rate, true, RecordingAmplifier::gainFor(25));
    const std::vector<int16_t> out = amplify(amp, in);
    QVERIFY2(peakOf(out, 0) <= kTarget + 1, qPrintable(QString::number(peakOf(out, 0))));
    const int settled = peakOf(out, out.size() - size_t(rate) / 4);
    QVERIFY2(settled >= 0.95 * kTarget, qPrintable(QString::number(settled)));
  }

  // After a loud moment the gain comes back slowly, and in full.
  void gainComesBackAfterALoudMoment() {
    RecordingAmplifier amp;
    amp.configure(8000, true, RecordingAmplifier::gainFor(25));
    std::vector<int16_t> in = tone(1000, 32767, 0.5, 8000);
    const std::vector<int16_t> quiet = tone(1000, 1000, 4, 8000);
    in.insert(in.end(), quiet.begin(), quiet.end());
    const std::vector<int16_t> out = amplify(amp, in);
    const double full = 1000 * 13.62 * butterworth(1000, 8000);
    QVERIFY(amplitudeAt(out, 4000, 160, 1000, 8000) < 0.1 * full);
    const double back = amplitudeAt(out, out.size() - 8000, 8000, 1000, 8000);
    QVERIFY2(std::abs(back - full) <= 0.01 * full, qPrintable(QStringLiteral("%1 against %2").arg(back).arg(full)));
  }

  // Off, every sample of the line passes as it came, whatever the slider.
  void offPassesTheSoundUntouched() {
    std::vector<int16_t> stereo;
    for (int i = 0; i < 4000; ++i) {
      stereo.push_back(int16_t(i * 7919));
      stereo.push_back(int16_t(i % 3 == 0 ? -32768 : i % 3 == 1 ? 32767 : (i * 104729) % 65536 - 32768));
    }
    for (int channel : {0, 1}) {
      RecordingAmplifier amp;
      amp.configure(8000, false, RecordingAmplifier::gainFor(25));
      std::vector<int16_t> out(2000), expected(2000);
      for (int part = 0; part < 2; ++part)
        amp.process(stereo.data() + channel + part * 2000, 1000, 2, out.data() + part * 1000);
      for (size_t i = 0; i < expected.size(); ++i) expected[i] = stereo[2 * i + size_t(channel)];
      QVERIFY(std::memcmp(out.data(), expected.data(), out.size() * sizeof(int16_t)) == 0);
    }
  }

  // --- through a recording -------------------------------------------------
  void recordingStartTakesTheStoredAmplifier_data() {
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("testRecording");
    QTest::addColumn<bool>("storedOn");
    QTest::addColumn<int>("storedPosition");
    QTest::addColumn<bool>("unsavedOn");
    QTest::addColumn<int>("unsavedPosition");
    QTest::addColumn<double>("multiplier");  // 0: the capture's own sound
    QTest::newRow("lines 3-4: stored on at 12, box unticked") << 1 << 1 << false << true << 12 << false << 2 << 6.54;
    QTest::newRow("lines 5-6: stored off, box ticked at 25") << 2 << 2 << false << false << 25 << true << 25 << 0.0;
    QTest::newRow("test recording: stored 25, slider at 1") << 1 << 2 << true << true << 25 << true << 1 << 13.62;
    QTest::newRow("lines 1-2 have no amplifier") << 0 << 1 << false << true << 25 << true << 25 << 0.0;
  }
  // A change of the amplifier not yet applied gives way to the stored
  // values when the line starts recording; the file holds the line's sound
  // through the stored chain.
  void recordingStartTakesTheStoredAmplifier() {
    QFETCH(int, pairIndex);
    QFETCH(int, line);
    QFETCH(bool, testRecording);
    QFETCH(bool, storedOn);
    QFETCH(int, storedPosition);
    QFETCH(bool, unsavedOn);
    QFETCH(int, unsavedPosition);
    QFETCH(double, multiplier);
    AmplifierRig rig(pairIndex, storedOn, storedPosition);
    CallRecorder* rec = rig.pair->recorder(line);
    rec->setBitRateIndex(3);
    rec->amplifier = unsavedOn;
    rec->amplifierPosition = unsavedPosition;
    rec->captureStarting({8000, 2});

    QVERIFY(testRecording ? rec->btRecTestClick() : rec->StartL());
    const QString file = rec->writerFile();
    QVERIFY(!file.isEmpty());
    if (pairIndex > 0) {
      QCOMPARE(rec->amplifier, storedOn);
      QCOMPARE(rec->amplifierPosition, storedPosition);
    }
    // Three seconds of a quiet 1 kHz tone on both channels, in capture-sized pieces.
    const std::vector<int16_t> mono = lineTone();
    std::vector<int16_t> stereo;
    for (int16_t s : mono) stereo.insert(stereo.end(), {s, s});
    for (size_t at = 0; at < mono.size(); at += 2048)
      rec->captureBuffer(stereo.data() + 2 * at, int(std::min<size_t>(2048, mono.size() - at)), {8000, 2}, 0);
    if (testRecording)
      QCOMPARE(rec->bsStopTestRecClick(), file);
    else
      rec->StopL();

    const double codec = codecAmplitude(rig.dir.path());
    QVERIFY2(codec > 900, qPrintable(QString::number(codec)));
    const double expected = codec * (multiplier > 0 ? multiplier * butterworth(1000, 8000) : 1.0);
    const double measured = recordedAmplitude(file);
    QVERIFY2(std::abs(measured - expected) <= 0.02 * expected,
             qPrintable(QStringLiteral("%1 against %2").arg(measured).arg(expected)));
  }
};

FRUMENTO_TEST_MAIN(TstRecordingAmplifier)
#include "tst_recordingamplifier.moc"
