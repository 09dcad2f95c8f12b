/*
 * Feeds DetectorProcessBlock one synthesized 256-sample block at a time and checks which digits it
 * posts, how its threshold follows the sensitivity, and what survives a capture restart. Blocks
 * are named by tokens and generated at a running sample position. One CaptureContext and one
 * DetectorMemory persist through each test; init rebuilds the 256-point FFT, empties the memory,
 * zeroes the previous row and column masks and sets sensitivity 8.
 */
#include <QtTest>
#include <cmath>

#include "plugin-tonavi/Capture.h"
#include "plugin-tonavi/Detector.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "tests/common/TestBase.h"

namespace {
// One 256-sample block from a token: a digit of "123A456B789C*0#D" (both its
// tones at 8000), "." silence, "R" two row tones with one column tone,
// "=" one row tone with two column tones, "n" white noise only.
std::vector<int16_t> block(QChar token, int start) {
  std::vector<double> freqs;
  double low = 0, high = 0;
  if (dtmfFrequencies(token.toLatin1(), &low, &high)) freqs = {low, high};
  if (token == u'R') freqs = {697, 770, 1209};
  if (token == u'=') freqs = {697, 1209, 1336};
  std::vector<int16_t> x(256);
  // The seed follows the block's start, so each noise block differs; v becomes the generator's
  // upper 16 bits mod 4000, minus 2000, giving -2000 to 1999.
  uint32_t noise = 12345u + uint32_t(start);
  for (int i = 0; i < 256; ++i) {
    double v = 0;
    // The phase uses the absolute sample index at 11025 Hz, so a tone continues unbroken across
    // consecutive blocks.
    for (double f : freqs) v += 8000 * std::sin(2 * M_PI * f * (start + i) / 11025.0);
    if (token == u'n') {
      noise = noise * 1664525u + 1013904223u;
      v = int(noise >> 16) % 4000 - 2000;
    }
    x[i] = int16_t(std::lround(v));
  }
  return x;
}
}  // namespace

class TstDetector : public QObject {
  Q_OBJECT
 private:
  CaptureContext m_ctx;
  DetectorMemory m_memory;
  int m_time = 0;

  // Each space-separated token makes one block, and every nonzero character the detector returns
  // counts as a posted digit.
  QString run(const QString& tokens) {
    QString posted;
    for (const QString& t : tokens.split(u' ', Qt::SkipEmptyParts)) {
      auto x = block(t[0], m_time);
      m_time += 256;
      if (const char d = DetectorProcessBlock(&m_ctx, x.data(), &m_memory)) posted += QChar::fromLatin1(d);
    }
    return posted;
  }

 private slots:
  void init() {
    QCOMPARE(FftInit(&m_ctx.fft, 256), 1);
    m_memory = DetectorMemory();
    m_ctx.previousRowMask = m_ctx.previousColumnMask = 0;
    SetSensitivity(&m_ctx, 8);
  }

  void posting_data() {
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("posted");
    // A digit posts on its second consecutive block, and only once per hold. Silence, a two-row or
    // two-column block, or another digit in between lets it post again, while single blocks never
    // post.
    QTest::newRow("one block is never posted") << "5 . ."
                                               << "";
    QTest::newRow("two blocks post once") << "5 5"
                                          << "5";
    QTest::newRow("fifty blocks post once") << QString(QStringLiteral("5 ").repeated(50)) << "5";
    QTest::newRow("5 5 with a silent block between") << "5 5 . 5 5"
                                                     << "55";
    QTest::newRow("5 5 with no gap") << "5 5 5 5 5 5"
                                     << "5";
    QTest::newRow("single blocks apart") << "1 . 1 . 1"
                                         << "";
    QTest::newRow("two rows clear the digit") << "5 5 R 5 5"
                                              << "55";
    QTest::newRow("two columns clear the digit") << "5 5 = 5 5"
                                                 << "55";
    QTest::newRow("another digit in between") << "1 1 2 2 1 1"
                                              << "121";
    QTest::newRow("941 with 1477 is #") << "# #"
                                        << "#";
    QTest::newRow("697 with 1633 is A") << "A A"
                                        << "A";
    QTest::newRow("noise alone") << "n n n n n n"
                                 << "";
    QString all;
    for (char d : QByteArray("123A456B789C*0#D")) all += QStringLiteral("%1 %1 . ").arg(QChar::fromLatin1(d));
    QTest::newRow("every digit") << all << "123A456B789C*0#D";
  }
  void posting() {
    QFETCH(QString, blocks);
    QFETCH(QString, posted);
    QCOMPARE(run(blocks), posted);
  }

  // A silent block must leave threshold 0 and an all-zero spectrum, and must clear both the last
  // posted digit and the pending candidate.
  void silentBlockHasNoThreshold() {
    run(QStringLiteral("5 5"));
    QCOMPARE(m_memory.lastPosted, '5');
    run(QStringLiteral("."));
    QCOMPARE(GetThreshold(&m_ctx), 0);
    QCOMPARE(m_memory.lastPosted, '\0');
    QCOMPARE(m_memory.previousCandidate, '\0');
    const auto spectrum = GetSpectrum(&m_ctx);
    QVERIFY(std::all_of(spectrum.begin(), spectrum.end(), [](int32_t v) { return v == 0; }));
  }

  // The threshold is the mean of the 17 neighbour bins times sensitivity / 2.
  void thresholdFollowsSensitivity_data() {
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<int>("times");  // in halves of the noise mean
    QTest::newRow("2: the noise mean") << 2 << 2;
    QTest::newRow("8: four times") << 8 << 8;
    QTest::newRow("20: ten times") << 20 << 20;
  }
  void thresholdFollowsSensitivity() {
    QFETCH(int, sensitivity);
    QFETCH(int, times);
    SetSensitivity(&m_ctx, sensitivity);
    run(QStringLiteral("n"));
    const auto m = GetSpectrum(&m_ctx);
    // Sums bins 15 to 39 without the eight bins nearest the DTMF tones, leaving 17 bins. At
    // 11025/256 ≈ 43 Hz per bin, 697 Hz lands at bin 16 and 1633 Hz at bin 38. The mean truncates
    // before the product, so sensitivity 8 gives mean * 8 / 2, four times the mean.
    int32_t sum = 0;
    for (int k = 15; k <= 39; ++k)
      if (k != 16 && k != 18 && k != 20 && k != 22 && k != 28 && k != 31 && k != 34 && k != 38) sum += m[k];
    QVERIFY(sum / 17 > 0);
    QCOMPARE(GetThreshold(&m_ctx), sum / 17 * times / 2);
  }

  void sensitivityTakesEffectNextBlock() {
    SetSensitivity(&m_ctx, 2);
    run(QStringLiteral("n"));
    const int32_t low = GetThreshold(&m_ctx);
    SetSensitivity(&m_ctx, 20);
    run(QStringLiteral("n"));
    // The second noise block has another seed, so the tenfold step from sensitivity 2 to 20 is
    // checked only as more than five times.
    QVERIFY(GetThreshold(&m_ctx) > 5 * low);
  }

  // A capture restart clears the previous masks but not the last digit.
  void restartWhileHeldDoesNotRepost() {
    QCOMPARE(run(QStringLiteral("7 7 7")), QStringLiteral("7"));
    // Zeroing the masks stands for a capture restart. lastPosted still holds 7, so the held tone
    // is not posted again until a silent block clears it.
    m_ctx.previousRowMask = m_ctx.previousColumnMask = 0;
    QCOMPARE(run(QStringLiteral("7 7 7")), QString());
    QCOMPARE(run(QStringLiteral(". 7 7")), QStringLiteral("7"));
  }
};

FRUMENTO_TEST_MAIN(TstDetector)
#include "tst_detector.moc"
