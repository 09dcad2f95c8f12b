// The test-file player: what it decodes is the sound the writer encoded,
// and it plays, pauses and stops on the test sound server's output.
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <optional>

#include "audio/Mp3Decoder.h"
#include "audio/Mp3Player.h"
#include "audio/Mp3Writer.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/Mp3Length.h"

namespace {

constexpr int kRate = Mp3Writer::kOutputRate;
constexpr int kFrame = 576;  // samples in one MPEG-2 layer III frame

std::vector<int16_t> sine(double hz, int samples, double amplitude = 8000) {
  std::vector<int16_t> out(size_t(samples), 0);
  for (int i = 0; i < samples; ++i)
    out[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / kRate)));
  return out;
}

// Encodes the sound with the recording chain's writer.
bool encode(const QString& path, const std::vector<int16_t>& sound, int kbps) {
  Mp3Writer w;
  w.setFileName(path);
  if (!w.setBitRate(kbps)) return false;
  QString why;
  if (!w.start(&why)) {
    qWarning() << why;
    return false;
  }
  for (size_t at = 0; at < sound.size(); at += 1600)
    w.write(sound.data() + at, int(std::min<size_t>(1600, sound.size() - at)));
  return w.stop(&why);
}

// The frequency of a steady tone from its rising zero crossings: whole
// periods between the first and the last crossing.
double toneFrequency(const std::vector<int16_t>& s, size_t from, size_t to) {
  std::optional<double> first;
  double last = 0;
  int periods = -1;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      // Where between the two samples the wave crosses zero.
      const double at = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (!first) first = at;
      last = at;
      ++periods;
    }
  }
  return periods > 0 ? periods * double(kRate) / (last - *first) : 0;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

}  // namespace

class TstMp3Player : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  QString m_module;  // the output this test adds to the sound server
  QString m_threeSeconds;

  QString file(const QString& name) const { return m_dir.filePath(name); }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_threeSeconds = file(QStringLiteral("tres.mp3"));
    QVERIFY(encode(m_threeSeconds, sine(440, 3 * kRate), 16));
  }
  void cleanupTestCase() {
    if (!m_module.isEmpty()) pactl({QStringLiteral("unload-module"), m_module});
  }

  void decodesTheEncodedTone_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("samples");
    QTest::newRow("440 Hz, 8 kbit/s, 2 s") << 440.0 << 8 << 2 * kRate;
    QTest::newRow("1000 Hz, 32 kbit/s, 1.3 s") << 1000.0 << 32 << 20800;
    QTest::newRow("2500 Hz, 128 kbit/s, 0.7 s") << 2500.0 << 128 << 11200;
  }
  // The decoded sound is the tone that went in, at the file's rate, as long
  // as the frames the file holds.
  void decodesTheEncodedTone() {
    QFETCH(double, hz);
    QFETCH(int, kbps);
    QFETCH(int, samples);
    const QString path = file(QStringLiteral("tom-%1-%2.mp3").arg(hz).arg(kbps));
    QVERIFY(encode(path, sine(hz, samples), kbps));
    std::vector<int16_t> decoded;
    int rate = 0, channels = 0;
    QString why;
    QVERIFY2(Mp3Decoder::decodeFile(path, &decoded, &rate, &channels, &why), qPrintable(why));
    QCOMPARE(rate, kRate);
    QCOMPARE(channels, 1);
    // Length: the frame headers' count, to one frame; and what was written
    // plus at most the encoder's delay and last padded frame.
    const double frameSeconds = mp3Seconds(path);
    QVERIFY(frameSeconds > 0);
    QVERIFY2(std::abs(double(decoded.size()) - frameSeconds * kRate) <= kFrame,
             qPrintable(QStringLiteral("%1 samples, frames hold %2").arg(decoded.size()).arg(frameSeconds * kRate)));
    QVERIFY(decoded.size() >= size_t(samples));
    QVERIFY(double(decoded.size()) <= samples + kMp3Slack * kRate);
    // Pitch and level away from the encoder's delay and the ends.
    const size_t from = 2 * kFrame, to = size_t(samples) - kFrame;
    const double found = toneFrequency(decoded, from, to);
    QVERIFY2(std::abs(found - hz) <= hz * 0.005, qPrintable(QStringLiteral("%1 Hz").arg(found)));
    const double level = rms(decoded, from, to);
    QVERIFY2(std::abs(level - 8000 / std::sqrt(2.0)) <= 0.15 * 8000 / std::sqrt(2.0),
             qPrintable(QStringLiteral("level %1").arg(level)));

    Mp3Decoder d;
    QVERIFY(d.open(path));
    QCOMPARE(d.frames(), qint64(decoded.size()));
    QCOMPARE(d.durationMs(), qint64(decoded.size()) * 1000 / kRate);
    // Reading in odd-sized pieces gives whole samples, and again after a rewind.
    for (int round = 0; round < 2; ++round) {
      std::vector<int16_t> again;
      char piece[1001];
      qint64 n;
      while ((n = d.read(piece, sizeof piece)) > 0) {
        QCOMPARE(n % 2, 0);
        again.insert(again.end(), reinterpret_cast<int16_t*>(piece), reinterpret_cast<int16_t*>(piece + n));
      }
      QCOMPARE(n, 0);
      QVERIFY(again == decoded);
      QVERIFY(d.rewind());
    }
  }

  void refusesWhatIsNoSound_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // none: the file is not made
    QTest::newRow("missing") << "nao-existe.mp3" << QByteArray();
    QTest::newRow("empty") << "vazio.mp3" << QByteArray("");
    QTest::newRow("text") << "texto.mp3" << QByteArray("Linha 1 - chamada recebida\r\n").repeated(200);
    QTest::newRow("zeros") << "zeros.mp3" << QByteArray(8192, '\0');
    QTest::newRow("half a header") << "metade.mp3" << QByteArray("\xFF\xF3", 2);
  }
  // A missing or damaged file is refused with its reason; the player stays
  // closed and will not play.
  void refusesWhatIsNoSound() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = file(name);
    if (!bytes.isNull()) writeFile(path, bytes);
    QString why;
    Mp3Decoder d;
    QVERIFY(!d.open(path, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!d.isOpen());
    QCOMPARE(d.read(nullptr, 0), qint64(-1));

    Mp3Player player;
    QVERIFY(player.open(m_threeSeconds));
    why.clear();
    QVERIFY(!player.open(path, &why));
    QVERIFY(!why.isEmpty());
    QCOMPARE(player.state(), Mp3Player::State::Closed);
    QVERIFY(player.fileName().isEmpty());
    QVERIFY(!player.play());
    QVERIFY(!player.pause());
    QVERIFY(!player.stop());
  }

  // With no output on the sound server the file opens but does not play;
  // it plays once an output is there.
  void noOutput() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    const std::optional<QString> sinks =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    QVERIFY(sinks);
    QVERIFY2(sinks->isEmpty(), "the test sound server has an output already");
    Mp3Player player;
    QVERIFY(player.open(m_threeSeconds));
    QString why;
    QVERIFY(!player.play(&why));
    QVERIFY(!why.isEmpty());
    QCOMPARE(player.state(), Mp3Player::State::Stopped);

    const std::optional<QString> module =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=tst_mp3player_%1").arg(QCoreApplication::applicationPid())});
    QVERIFY(module);
    m_module = *module;
    QVERIFY(QTest::qWaitFor([] { return !QMediaDevices::defaultAudioOutput().isNull(); }, 10000));
    QVERIFY2(player.play(&why), qPrintable(why));
    QCOMPARE(player.state(), Mp3Player::State::Playing);
    QVERIFY(player.stop());
  }

  // The position moves with the sound while playing, holds while paused,
  // goes on from there, and is back at 0 after stop; play after stop starts
  // from the beginning.
  void playPauseStop() {
    QVERIFY2(!m_module.isEmpty(), "needs the output that noOutput adds");
    Mp3Player player;
    QSignalSpy states(&player, &Mp3Player::stateChanged);
    QVERIFY(player.open(m_threeSeconds));
    QCOMPARE(player.state(), Mp3Player::State::Stopped);
    QCOMPARE(player.position(), qint64(0));
    QVERIFY(std::abs(player.duration() - 3000) <= 1000 * kMp3Slack + 1);

    QString why;
    QVERIFY2(player.play(&why), qPrintable(why));
    QCOMPARE(player.state(), Mp3Player::State::Playing);
    QVERIFY(QTest::qWaitFor([&] { return player.position() >= 200; }, kTestWaitMs));
    // It goes on with the sound, never ahead of the time that passed (a
    // busy machine may play it late, never early).
    qint64 before = player.position();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QTest::qWaitFor([&] { return player.position() - before >= 400; }, kTestWaitMs));
    qint64 moved = player.position() - before;
    QVERIFY2(moved <= clock.elapsed() + 100, qPrintable(QStringLiteral("%1 in %2 ms").arg(moved).arg(clock.elapsed())));

    QVERIFY(player.pause());
    QCOMPARE(player.state(), Mp3Player::State::Paused);
    const qint64 held = player.position();
    QTest::qWait(500);
    QCOMPARE(player.position(), held);
    QVERIFY(player.play());
    QCOMPARE(player.state(), Mp3Player::State::Playing);
    // It goes on from where it was, not from where the pause's time would
    // have taken it.
    clock.restart();
    QVERIFY(QTest::qWaitFor([&] { return player.position() > held; }, kTestWaitMs));
    QVERIFY2(player.position() <= held + clock.elapsed() + 150,
             qPrintable(QStringLiteral("%1 after %2").arg(player.position()).arg(held)));

    QVERIFY(player.stop());
    QCOMPARE(player.state(), Mp3Player::State::Stopped);
    QCOMPARE(player.position(), qint64(0));
    QVERIFY(player.play());
    QVERIFY(QTest::qWaitFor([&] { return player.position() > 0; }, kTestWaitMs));
    QVERIFY(player.position() < held);
    player.close();
    QCOMPARE(player.state(), Mp3Player::State::Closed);
    QCOMPARE(player.position(), qint64(0));

    QList<Mp3Player::State> seen;
    for (const QList<QVariant>& s : states) seen << s[0].value<Mp3Player::State>();
    using S = Mp3Player::State;
    QCOMPARE(seen, (QList<S>{S::Stopped, S::Playing, S::Paused, S::Playing, S::Stopped, S::Playing, S::Closed}));
  }

  // At the end of the file the player stops by itself, back at the start,
  // and plays it again from there.
  void endOfFile() {
    QVERIFY2(!m_module.isEmpty(), "needs the output that noOutput adds");
    const QString shortFile = file(QStringLiteral("curto.mp3"));
    QVERIFY(encode(shortFile, sine(700, kRate / 2), 16));
    Mp3Player player;
    QVERIFY(player.open(shortFile));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.play());
    QVERIFY(QTest::qWaitFor([&] { return player.state() == Mp3Player::State::Stopped; }, kTestWaitMs));
    // Not before the sound was heard.
    QVERIFY2(clock.elapsed() >= player.duration() - 100, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(player.position(), qint64(0));
    QCOMPARE(player.fileName(), shortFile);
    QVERIFY(player.play());
    QCOMPARE(player.state(), Mp3Player::State::Playing);
  }
};

FRUMENTO_TEST_MAIN(TstMp3Player)
#include "tst_mp3player.moc"
