/*
 * Checks the fixed-point 256-point transform: the tables FftInit builds once in initTestCase, the
 * 128 magnitudes FftTransform writes, FftGetMax, and the integer root FftMagnitude. One FftState
 * serves every test. FftTransform also overwrites its input block, which goldenBlocks compares
 * against the file's transformed values, so transform takes its block by value.
 */
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <random>

#include "plugin-tonavi/Fft.h"
#include "tests/common/TestBase.h"

class TstFft : public QObject {
  Q_OBJECT
 private:
  FftState m_state;

  std::vector<int32_t> transform(std::vector<int16_t> block) {
    std::vector<int32_t> m(128);
    FftTransform(&m_state, block.data(), m.data());
    return m;
  }

 private slots:
  void initTestCase() { QCOMPARE(FftInit(&m_state, 256), 1); }

  void windowTable_data() {
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("value");
    // The window is symmetric about 128, where it peaks at 32767, so entries 1 and 255 match.
    QTest::newRow("0") << 0 << 2621;
    QTest::newRow("1") << 1 << 2626;
    QTest::newRow("128") << 128 << 32767;
    QTest::newRow("255") << 255 << 2626;
  }
  void windowTable() {
    QFETCH(int, i);
    QFETCH(int, value);
    QCOMPARE(int(m_state.window[i]), value);
  }

  void bitReverseTable_data() {
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0 << 0;
    // Each entry is twice the reversal of the low seven bits of i. For example, 3 is 0000011,
    // reversed to 1100000 = 96, doubled to 192; 129 shares the low bits of 1, so both give 128.
    QTest::newRow("1") << 1 << 128;
    QTest::newRow("2") << 2 << 64;
    QTest::newRow("3") << 3 << 192;
    QTest::newRow("127") << 127 << 254;
    QTest::newRow("129 wraps to 1") << 129 << 128;
  }
  void bitReverseTable() {
    QFETCH(int, i);
    QFETCH(int, value);
    QCOMPARE(int(m_state.bitReverse[i]), value);
  }

  void twiddleTable_data() {
    QTest::addColumn<int>("pair");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("c");
    // Pairs are stored sine first, as the negated sine and cosine of 2πi/256 times 32768, with i
    // in bit-reversed order 0, 64, 32, 96; for i = 64 the angle is π/2, giving -32768 and 0.
    QTest::newRow("pair 0 (i = 0)") << 0 << 0 << -32768;
    QTest::newRow("pair 1 (i = 64)") << 1 << -32768 << 0;
    // i = 32 lies at pair 2: sin = cos = 0.7071
    QTest::newRow("pair 2 (i = 32)") << 2 << -23170 << -23170;
    // i = 96 lies at pair 3: sin 0.7071, cos -0.7071
    QTest::newRow("pair 3 (i = 96)") << 3 << -23170 << 23170;
  }
  void twiddleTable() {
    QFETCH(int, pair);
    QFETCH(int, s);
    QFETCH(int, c);
    QCOMPARE(int(m_state.twiddles[2 * pair]), s);
    QCOMPARE(int(m_state.twiddles[2 * pair + 1]), c);
    // The second half of the pairs is allocated and left empty.
    QCOMPARE(int(m_state.twiddles[2 * 200]), 0);
  }

  // Two tones of amplitude 8000 at 697 Hz and 1209 Hz: their two largest
  // magnitudes lie between 67 000 and 69 000 at bins 28 and 16.
  void scaleCheck() {
    // At 11025/256 ≈ 43.07 Hz per bin, 697 Hz falls near bin 16.2 and 1209 Hz near bin 28.1.
    std::vector<int16_t> x(256);
    for (int i = 0; i < 256; ++i)
      x[i] = int16_t(
          std::lround(8000 * std::sin(2 * M_PI * 697 * i / 11025.0) + 8000 * std::sin(2 * M_PI * 1209 * i / 11025.0)));
    const auto m = transform(x);
    std::vector<int> order(128);
    for (int i = 0; i < 128; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return m[a] > m[b]; });
    QCOMPARE(order[0], 28);
    QCOMPARE(order[1], 16);
    QVERIFY2(m[28] > 67000 && m[28] < 69000, qPrintable(QString::number(m[28])));
    QVERIFY2(m[16] > 67000 && m[16] < 69000, qPrintable(QString::number(m[16])));
    // FftGetMax gives the largest magnitude of the last transform.
    QCOMPARE(FftGetMax(&m_state), m[28]);
  }

  void silenceGivesZero() {
    const auto m = transform(std::vector<int16_t>(256, 0));
    QVERIFY(std::all_of(m.begin(), m.end(), [](int32_t v) { return v == 0; }));
    // Silence must give zero in every bin and as the maximum.
    QCOMPARE(FftGetMax(&m_state), 0);
  }

  // Against a floating-point transform of the same windowed block: 16 times
  // the modulus of the DFT over 128.
  void followsTheExactTransform_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("amplitude");
    QTest::newRow("loud noise") << 1u << 12000;
    QTest::newRow("quiet noise") << 2u << 600;
    QTest::newRow("full scale") << 3u << 32767;
  }
  void followsTheExactTransform() {
    QFETCH(unsigned, seed);
    QFETCH(int, amplitude);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    std::vector<int16_t> x(256);
    for (auto& v : x) v = int16_t(d(rng));
    std::vector<double> windowed(256);
    // Applies each window entry divided by 32768 as a real factor, for the floating-point
    // transform.
    for (int i = 0; i < 256; ++i) windowed[i] = x[i] * m_state.window[i] / 32768.0;
    const auto m = transform(x);
    // Bin 0 is left out of the comparison.
    for (int k = 1; k < 128; ++k) {
      double re = 0, im = 0;
      for (int n = 0; n < 256; ++n) {
        re += windowed[n] * std::cos(2 * M_PI * k * n / 256);
        im -= windowed[n] * std::sin(2 * M_PI * k * n / 256);
      }
      const double exact = 16 * std::hypot(re, im) / 128;
      // Eight halving stages of 16-bit rounding: a few units of 16 each.
      QVERIFY2(std::abs(exact - m[k]) < 0.03 * exact + 16 * 8,
               qPrintable(QStringLiteral("bin %1: %2 against %3").arg(k).arg(m[k]).arg(exact)));
    }
  }

  // Whole blocks against fft_blocks.txt, which golden/fft_blocks.py computes
  // from the written algorithm on its own: every value of the transformed
  // block and every magnitude, so that a changed rounding anywhere shows.
  void goldenBlocks_data() {
    QTest::addColumn<QList<int>>("in");
    QTest::addColumn<QList<int>>("out");
    QTest::addColumn<QList<int>>("mag");
    // Lines starting with "block" name the next row. Other lines that hold a space and do not
    // start with # store their numbers under their first word, and a mag line emits a row from the
    // latest in, out and mag, so in and out must come before mag within a block.
    QFile f(testSourceDir() + QStringLiteral("/tests/plugin-tonavi/golden/fft_blocks.txt"));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    QByteArray name;
    QMap<QByteArray, QList<int>> v;
    auto numbers = [](const QByteArray& line) {
      QList<int> out;
      for (const QByteArray& t : line.split(' ')) out << t.toInt();
      return out;
    };
    int blocks = 0;
    while (!f.atEnd()) {
      const QByteArray line = f.readLine().trimmed();
      if (line.startsWith("block ")) {
        name = line.mid(6);
      } else if (!line.startsWith('#') && line.contains(' ')) {
        const QByteArray key = line.left(line.indexOf(' '));
        v[key] = numbers(line.mid(key.size() + 1));
        if (key == "mag") {
          QTest::newRow(name.constData()) << v["in"] << v["out"] << v["mag"];
          ++blocks;
        }
      }
    }
    // Exactly seven blocks must be read, so a file that is cut short or has extra blocks fails
    // here.
    QCOMPARE(blocks, 7);
  }
  void goldenBlocks() {
    QFETCH(QList<int>, in);
    QFETCH(QList<int>, out);
    QFETCH(QList<int>, mag);
    QCOMPARE(in.size(), 256);
    QCOMPARE(out.size(), 256);
    QCOMPARE(mag.size(), 128);
    std::vector<int16_t> x(in.begin(), in.end());
    std::vector<int32_t> m(128);
    FftTransform(&m_state, x.data(), m.data());
    // x now holds the transformed block, which must match out value for value.
    for (int i = 0; i < 256; ++i)
      QVERIFY2(x[i] == out[i], qPrintable(QStringLiteral("value %1: %2 against %3").arg(i).arg(x[i]).arg(out[i])));
    for (int k = 0; k < 128; ++k)
      QVERIFY2(m[k] == mag[k], qPrintable(QStringLiteral("bin %1: %2 against %3").arg(k).arg(m[k]).arg(mag[k])));
    QCOMPARE(FftGetMax(&m_state), *std::max_element(mag.begin(), mag.end()));
  }

  void integerRoot_data() {
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("root");
    QTest::newRow("0") << 0 << 0;
    // The root comes out as 16 times the square root: 1 gives 16, 4 gives 32, and 4194304 = 2^22
    // gives 16 * 2048 = 32768; the next value switches branch yet gives the same 32768.
    QTest::newRow("1") << 1 << 16;
    QTest::newRow("4") << 4 << 32;
    QTest::newRow("last of the fine branch") << 4194304 << 32768;
    QTest::newRow("first of the coarse branch") << 4194305 << 32768;
    QTest::newRow("large") << 1000000000 << 505952;  // 16 * floor(31622.8)
    // The most negative int, as left by a sum that overflowed, must give 0.
    QTest::newRow("overflowed sum") << -2147483647 - 1 << 0;
  }
  void integerRoot() {
    QFETCH(int, p);
    QFETCH(int, root);
    QCOMPARE(FftMagnitude(p), root);
  }
};

FRUMENTO_TEST_MAIN(TstFft)
#include "tst_fft.moc"
