// A line pair's capture when the sound server is late or loses sound: the
// server's pieces go through the pieces-to-frames step of the server input
// into the pair's capture and both lines' decoders. A stall with its
// backlog handed over at once, and a piece the server lost, never add a key
// to a caller, and the keys keep their place in time; only a hole that
// takes a whole key loses it.

#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <thread>

#include "audio/CapturePieces.h"
#include "audio/PhoneToneDecoder.h"
#include "audio/WaveExCtrl.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"

using namespace linesounds;

namespace {

// What the server does, counted in frames of the stereo sound: pieces of a
// sound card's 46 ms; at `at`, either a stall of `stallMs` after which the
// backlog comes as one piece, or `lost` frames that never come (a hole).
struct Schedule {
  qint64 at = -1;
  int stallMs = 0;
  qint64 lost = 0;
};

class ServerSource : public AudioSource {
 public:
  ServerSource(std::vector<int16_t> frames, Schedule schedule) : m_frames(std::move(frames)), m_schedule(schedule) {}
  ~ServerSource() override { stop(); }
  bool start(DataFn data, ErrorFn, QString*) override {
    m_stop = false;
    m_thread = std::thread([this, data = std::move(data)] { run(data); });
    return true;
  }
  void stop() override {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void run(const DataFn& data) {
    CapturePieces pieces(4, data);
    const qint64 total = qint64(m_frames.size() / 2);
    constexpr qint64 kPiece = 368;
    const char* bytes = reinterpret_cast<const char*>(m_frames.data());
    for (qint64 at = 0; at < total && !m_stop;) {
      qint64 n = std::min(kPiece, total - at);
      if (m_schedule.at >= at && m_schedule.at < at + n) {
        // The piece ends where the schedule acts.
        n = m_schedule.at - at;
        if (n == 0) {
          if (m_schedule.stallMs > 0) {
            // The capture counts frames, not the clock: a stall reaches it as
            // the stall's backlog in one piece.
            n = std::min(total - at, qint64(m_schedule.stallMs) * kRate / 1000);
          } else {
            pieces.take(nullptr, m_schedule.lost * 4);
            at += m_schedule.lost;
            m_schedule.at = -1;
            continue;
          }
          m_schedule.at = -1;
        }
      }
      pieces.take(bytes + at * 4, n * 4);
      at += n;
    }
    if (m_end) m_end();
  }

  std::vector<int16_t> m_frames;
  Schedule m_schedule;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

class ServerCard : public AudioBackend {
 public:
  std::vector<int16_t> frames;
  Schedule schedule;
  QList<AudioDeviceInfo> devices() override { return {{QStringLiteral("Servidor"), true, 2}}; }
  std::unique_ptr<AudioSource> open(int, QString*) override { return std::make_unique<ServerSource>(frames, schedule); }
  bool setFormat(const AudioFormat& format) override { return format == AudioFormat{kRate, 2}; }
  AudioFormat format() const override { return {kRate, 2}; }
};

}  // namespace

Q_DECLARE_METATYPE(Schedule)

class TstCaptureStalls : public QObject {
  Q_OBJECT
 private slots:
  // A quiet caller (-25 dBFS a tone, 100 ms keys, 100 ms apart) on both
  // lines. Key i of the caller starts at 200 + 200 i ms: the fourth key, a
  // "1" after two others, starts at 800 ms.
  void noKeyAdded_data() {
    QTest::addColumn<Schedule>("schedule");
    QTest::addColumn<QString>("heard");
    const QString caller = QStringLiteral("A111987653003C");
    auto ms = [](int t) { return qint64(t) * kRate / 1000; };
    QTest::newRow("stall of 100 ms inside a key") << Schedule{ms(840), 100, 0} << caller;
    QTest::newRow("stall of 500 ms inside a key") << Schedule{ms(840), 500, 0} << caller;
    QTest::newRow("stall of 300 ms between keys") << Schedule{ms(950), 300, 0} << caller;
    QTest::newRow("30 ms lost inside a key") << Schedule{ms(835), 0, ms(30)} << caller;
    QTest::newRow("a sound card's piece lost inside a key") << Schedule{ms(825), 0, 368} << caller;
    // A hole that takes a key whole takes it from the caller.
    QTest::newRow("a whole key lost") << Schedule{ms(780), 0, ms(140)} << QStringLiteral("A11987653003C");
  }
  void noKeyAdded() {
    QFETCH(Schedule, schedule);
    QFETCH(QString, heard);
    const QString caller = QStringLiteral("A111987653003C");
    std::vector<int16_t> line = silence(200);
    append(&line, dtmfTones(caller, 100, 100, -25));
    append(&line, silence(300));
    ServerCard card;
    card.frames = interleave(line, line);
    card.schedule = schedule;
    WaveExCtrl capture(&card);
    capture.setWaveInDevice(QStringLiteral("Servidor"));
    capture.GetRecordFormat()->SelectFormat(7);
    PhoneToneDecoder decoders[2];
    QString keys[2];
    qint64 lastAt[2] = {0, 0};
    for (int l = 0; l < 2; ++l) {
      decoders[l].setDecodeChannel(pairLineChannel(l + 1));
      decoders[l].setAudioSource(&capture);
      connect(&decoders[l], &PhoneToneDecoder::OnDTMF, this, [&keys, &lastAt, l](int key, qint64 at) {
        keys[l] += QChar(key);
        lastAt[l] = at;
      });
    }
    QSignalSpy done(&capture, &WaveExCtrl::OnRecordDone);
    QVERIFY(capture.StartRecord());
    QTRY_COMPARE(done.count(), 1);
    for (int l = 0; l < 2; ++l) {
      QCOMPARE(keys[l], heard);
      // The "C" begins 200 + 200 * 13 ms in and is found within its 100 ms,
      // the frames lost counted in.
      const qint64 begin = qint64(200 + 200 * 13) * kRate / 1000;
      QVERIFY2(lastAt[l] > begin && lastAt[l] <= begin + 100 * kRate / 1000,
               qPrintable(QString::number(lastAt[l] - begin)));
    }
  }
};

FRUMENTO_TEST_MAIN(TstCaptureStalls)
#include "tst_capturestalls.moc"
