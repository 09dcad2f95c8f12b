/*
 * Checks the MP3 writer by writing a 440 Hz sine through it and reading the file back with scan,
 * which walks the MPEG audio frame headers and gathers each frame's version, bit rate, sample
 * rate, layer and channel mode, plus the total playing time. The cases cover every offered bit
 * rate from 8000 and 16000 Hz input, pausing, taking one channel of interleaved stereo, the file's
 * mode under several umasks, refusals to start, and which bit rates are accepted.
 */
#include <QtTest>
#include <cmath>

#include "audio/Mp3Writer.h"
#include "tests/common/TestBase.h"
#include "tests/common/Umask.h"

namespace {
// An MP3 file read frame by frame from the MPEG audio header alone.
struct MpegScan {
  // Set only when at least one frame was found and the last frame ends exactly at the end of the
  // file.
  bool ok = false;
  QString problem;
  int frames = 0;
  QSet<int> bitRates;     // kbit/s
  QSet<int> sampleRates;  // Hz
  QSet<int> versions;     // 1, 2 or 25 (2.5)
  bool allLayer3 = true;
  bool allMono = true;
  double seconds = 0;
};

MpegScan scan(const QString& path) {
  MpegScan s;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    s.problem = QStringLiteral("cannot open");
    return s;
  }
  const QByteArray b = f.readAll();
  auto byte = [&b](qsizetype i) { return quint8(b[i]); };
  qsizetype pos = 0;
  // An ID3v2 header is 10 bytes, and bytes 6 to 9 hold the tag size at seven bits each, so
  // skipping the header plus that size lands on the first frame.
  if (b.startsWith("ID3") && b.size() >= 10)  // a tag before the sound
    pos = 10 + ((byte(6) & 0x7f) << 21 | (byte(7) & 0x7f) << 14 | (byte(8) & 0x7f) << 7 | (byte(9) & 0x7f));
  // Layer III bit rates in kbit/s by the 4-bit index: the first table is for MPEG-2 and 2.5, the
  // second for MPEG-1.
  static const int kRatesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kRatesV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  // Each pass needs the 4 header bytes, and a frame counts only once its whole computed length
  // fits in the file.
  while (pos + 4 <= b.size()) {
    if (byte(pos) != 0xFF || (byte(pos + 1) & 0xE0) != 0xE0) {
      s.problem = QStringLiteral("no frame sync at %1").arg(pos);
      return s;
    }
    const int versionBits = (byte(pos + 1) >> 3) & 3;
    const int layerBits = (byte(pos + 1) >> 1) & 3;
    const int rateIndex = byte(pos + 2) >> 4;
    const int srIndex = (byte(pos + 2) >> 2) & 3;
    const int padding = (byte(pos + 2) >> 1) & 1;
    const int mode = byte(pos + 3) >> 6;
    // Version bits 1 and sample rate index 3 are reserved, and rate index 0 (free format) and 15
    // leave no usable bit rate, so no frame length could be derived.
    if (versionBits == 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) {
      s.problem = QStringLiteral("bad header at %1").arg(pos);
      return s;
    }
    const int version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    static const int kBase[] = {44100, 48000, 32000};
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rates, so index 2 at MPEG-2 gives 32000 / 2 =
    // 16000 Hz.
    const int sampleRate = kBase[srIndex] / (version == 1 ? 1 : version == 2 ? 2 : 4);
    const int kbps = version == 1 ? kRatesV1[rateIndex] : kRatesV2[rateIndex];
    const int samplesPerFrame = version == 1 ? 1152 : 576;
    // Example: MPEG-2 at 16 kbit/s and 16000 Hz gives 576 / 8 × 16 × 1000 / 16000 = 72 bytes, or
    // 73 with padding.
    const qsizetype length = qsizetype(samplesPerFrame / 8) * kbps * 1000 / sampleRate + padding;
    if (pos + length > b.size()) {
      s.problem = QStringLiteral("last frame cut short");
      return s;
    }
    // Layer bits 1 mean layer III and mode 3 means single channel, and one frame that differs
    // clears the flag for good.
    s.allLayer3 &= layerBits == 1;
    s.allMono &= mode == 3;
    s.bitRates << kbps;
    s.sampleRates << sampleRate;
    s.versions << version;
    // At 576 samples and 16000 Hz, each frame adds 0.036 s.
    s.seconds += double(samplesPerFrame) / sampleRate;
    ++s.frames;
    pos += length;
  }
  s.ok = s.frames > 0 && pos == b.size();
  // Reached when fewer than 4 bytes remain after the last frame, or when no frame was found at
  // all.
  if (!s.ok && s.problem.isEmpty()) s.problem = QStringLiteral("trailing bytes");
  return s;
}

// A 440 Hz tone at amplitude 8000, rate × seconds samples long.
std::vector<int16_t> sine(int rate, double seconds) {
  std::vector<int16_t> out(size_t(rate * seconds));
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / rate));
  return out;
}

// LAME's delay and its last, padded frame: at most this much more sound.
constexpr double kEncoderSlack = (1105.0 + 576.0) / 16000.0;
}  // namespace

class TstMp3Writer : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;

 private slots:
  // Each offered bit rate is tried with input at both 16000 and 8000 Hz.
  void everyBitRate_data() {
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("inputRate");
    for (int kbps : Mp3Writer::kBitRates)
      for (int rate : {16000, 8000}) QTest::addRow("%d kbit/s from %d Hz", kbps, rate) << kbps << rate;
  }
  // Every frame is MPEG-2 layer III, mono, 16000 Hz, at the chosen rate,
  // and the frames hold the sound that was written.
  void everyBitRate() {
    QFETCH(int, kbps);
    QFETCH(int, inputRate);
    const QString path = m_dir.filePath(QStringLiteral("r%1-%2.mp3").arg(kbps).arg(inputRate));
    Mp3Writer w;
    w.setFileName(path);
    QVERIFY(w.setBitRate(kbps));
    w.setInputRate(inputRate);
    QString why;
    QVERIFY2(w.start(&why), qPrintable(why));
    QVERIFY(w.isRunning());
    const auto sound = sine(inputRate, 3.0);
    // Fed in blocks of 1000 samples with a shorter last one: 48000 samples at 16000 Hz make 48
    // calls, and 24000 samples at 8000 Hz make 24.
    for (size_t at = 0; at < sound.size(); at += 1000)
      w.write(sound.data() + at, int(std::min<size_t>(1000, sound.size() - at)));
    // The count follows the input rate, so both rows expect exactly 3 seconds before stop.
    QCOMPARE(w.elapsedSeconds(), 3.0);
    QVERIFY2(w.stop(&why), qPrintable(why));
    QVERIFY(!w.isRunning());
    // The file is complete as soon as stop returns.
    const MpegScan s = scan(path);
    QVERIFY2(s.ok, qPrintable(s.problem));
    QCOMPARE(s.bitRates, QSet<int>{kbps});
    // The frames must be 16000 Hz even when the input was 8000 Hz.
    QCOMPARE(s.sampleRates, QSet<int>{16000});
    QCOMPARE(s.versions, QSet<int>{2});
    QVERIFY(s.allLayer3);
    QVERIFY(s.allMono);
    // The file may run longer than the input only by the encoder slack, about 0.105 s, and never
    // shorter.
    QVERIFY2(s.seconds >= 3.0 && s.seconds <= 3.0 + kEncoderSlack, qPrintable(QString::number(s.seconds)));
  }

  // Sound that comes while paused is left out of the file and the count.
  void pauseAndResume() {
    const QString path = m_dir.filePath(QStringLiteral("pausa.mp3"));
    Mp3Writer w;
    w.setFileName(path);
    QString why;
    QVERIFY2(w.start(&why), qPrintable(why));
    const auto second = sine(16000, 1.0);
    w.write(second.data(), int(second.size()));
    w.pause();
    QVERIFY(w.isPaused());
    // This second of sound falls in the pause and must not raise the count.
    w.write(second.data(), int(second.size()));
    QCOMPARE(w.elapsedSeconds(), 1.0);
    w.resume();
    QVERIFY(!w.isPaused());
    w.write(second.data(), int(second.size()));
    QCOMPARE(w.elapsedSeconds(), 2.0);
    QVERIFY(w.stop(&why));
    const MpegScan s = scan(path);
    QVERIFY2(s.ok, qPrintable(s.problem));
    QCOMPARE(s.bitRates, QSet<int>{16});  // the default
    // Only the two seconds written while running are expected in the frames.
    QVERIFY2(s.seconds >= 2.0 && s.seconds <= 2.0 + kEncoderSlack, qPrintable(QString::number(s.seconds)));
    QVERIFY(w.stop());  // a second stop does nothing
  }

  // One channel of stereo frames.
  void strideTakesOneChannel() {
    const QString path = m_dir.filePath(QStringLiteral("canal.mp3"));
    Mp3Writer w;
    w.setFileName(path);
    QString why;
    QVERIFY2(w.start(&why), qPrintable(why));
    std::vector<int16_t> stereo(2 * 16000, 0);
    // Starting at index 1 with a stride of 2 reads the odd-indexed samples of the 16000 stereo
    // frames, and the last one read is index 31999, the buffer's final element.
    w.write(stereo.data() + 1, 16000, 2);
    // The count is in frames of the chosen channel, so 16000 of them at the default 16000 Hz make
    // one second.
    QCOMPARE(w.elapsedSeconds(), 1.0);
    QVERIFY(w.stop(&why));
    QVERIFY(scan(path).ok);
  }

  // umaskRows supplies the mascara and anterior columns read below.
  void fileForItsOwnerOnly_data() { umaskRows(); }
  // A recorded call is the client's: its file is the owner's alone, also
  // when one readable by all was there before.
  void fileForItsOwnerOnly() {
    QFETCH(int, mascara);
    QFETCH(int, anterior);
    const QString path = m_dir.filePath(QStringLiteral("dono-%1-%2.mp3").arg(mascara).arg(anterior));
    // Prepares the path as anterior describes before the writer starts, so a file that is already
    // there is covered too.
    fileBefore(path, anterior);
    Mp3Writer w;
    w.setFileName(path);
    QString why;
    {
      // The umask is applied only around start, the call where a missing folder makes creating the
      // file fail.
      const UmaskScope scope{mode_t(mascara)};
      QVERIFY2(w.start(&why), qPrintable(why));
    }
    const auto sound = sine(16000, 1.0);
    w.write(sound.data(), int(sound.size()));
    QVERIFY2(w.stop(&why), qPrintable(why));
    // The file must be read and write for its owner only, whatever the umask and whatever mode an
    // earlier file had.
    QCOMPARE(modoDe(path), 0600);
    QVERIFY(scan(path).ok);
  }

  void refusals_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // A library name that cannot be loaded.
    QTest::newRow("library missing") << "libmp3lame-ausente.so.0"
                                     << "x.mp3"
                                     << "não foi possível carregar a biblioteca de MP3 libmp3lame-ausente.so.0";
    // A library that loads but has no lame_init, so it is not taken as the encoder.
    QTest::newRow("not LAME") << "libasound.so.2"
                              << "x.mp3"
                              << "não tem lame_init";
    // The empty file column leaves setFileName uncalled.
    QTest::newRow("no file name") << "libmp3lame.so.0"
                                  << ""
                                  << "sem nome de arquivo";
    // A folder that does not exist inside the temporary directory, so the file cannot be created.
    QTest::newRow("folder missing") << "libmp3lame.so.0"
                                    << "nao/existe/x.mp3"
                                    << "não foi possível criar";
  }
  void refusals() {
    QFETCH(QString, library);
    QFETCH(QString, file);
    QFETCH(QString, message);
    Mp3Writer w(library);
    if (!file.isEmpty()) w.setFileName(m_dir.filePath(file));
    QString why;
    QVERIFY(!w.start(&why));
    QVERIFY2(why.contains(message), qPrintable(why));
    // The message that start returns is also kept as lastError.
    QCOMPARE(w.lastError(), why);
    QVERIFY(!w.isRunning());
    const int16_t s[4] = {};
    w.write(s, 4);  // nothing happens
    QCOMPARE(w.elapsedSeconds(), 0.0);
  }

  void onlyOfferedBitRates() {
    Mp3Writer w;
    // Rates outside Mp3Writer::kBitRates are refused and leave the default of 16 in place.
    for (int kbps : {0, 24, 48, 96, 256}) QVERIFY(!w.setBitRate(kbps));
    QCOMPARE(w.bitRate(), 16);
    QVERIFY(w.setBitRate(128));
    QCOMPARE(w.bitRate(), 128);
  }
};

FRUMENTO_TEST_MAIN(TstMp3Writer)
#include "tst_mp3writer.moc"
