#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <mutex>
#include <optional>

#include "audio/PulseBackend.h"
#include "tests/common/TestBase.h"

// Capture straight from the sound server that `make test` starts, from pipe
// inputs of this test's own.
class TstPulseInput : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;

  // A pipe input; its module number, empty when it could not be made.
  QString pipeInput(const QString& fifo, int rate, int channels) {
    static int n = 0;
    return pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"), QStringLiteral("file=") + fifo,
                  QStringLiteral("source_name=tst_pulseinput_%1_%2").arg(::getpid()).arg(++n),
                  QStringLiteral("format=s16le"), QStringLiteral("rate=%1").arg(rate),
                  QStringLiteral("channels=%1").arg(channels)})
        .value_or(QString());
  }
  static int idOf(PulseBackend* backend, const QString& fifo) {
    int id = -1;
    (void)QTest::qWaitFor(
        [&] {
          const QList<AudioDeviceInfo> all = backend->devices();
          for (int i = 0; i < all.size(); ++i)
            if (all[i].name.endsWith(fifo)) id = i;
          return id >= 0;
        },
        10000);
    return id;
  }
  static bool play(const QString& fifo, const std::vector<int16_t>& sound) {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, sound.data(), sound.size() * 2) == ssize_t(sound.size() * 2);
    ::close(fd);
    return ok;
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
  }

  // What is written into the input arrives whole and unchanged, in the
  // capture's format, the channels in their order; when the input is taken
  // away the source says so once.
  void recordsWholeAndNoticesALostInput_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("plug-in: 11025 Hz mono") << 11025 << 1;
    QTest::newRow("line pair: 8000 Hz stereo") << 8000 << 2;
  }
  void recordsWholeAndNoticesALostInput() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    const QString fifo = m_dir.filePath(QStringLiteral("entrada%1.fifo").arg(channels));
    QString module = pipeInput(fifo, rate, channels);
    QVERIFY(!module.isEmpty());
    auto unload = qScopeGuard([&] {
      if (!module.isEmpty()) pactl({QStringLiteral("unload-module"), module});
    });
    PulseBackend backend;
    QVERIFY(backend.setFormat({rate, channels}));
    backend.setBufferBytes(512);
    // Only the removal may tell: not a silence, nor sound of another input.
    backend.setSilenceLimit(60000);
    const int id = idOf(&backend, fifo);
    QVERIFY(id >= 0);
    QString why;
    std::unique_ptr<AudioSource> source = backend.open(id, &why);
    QVERIFY2(source, qPrintable(why));
    std::mutex lock;
    std::vector<int16_t> got;
    bool wholeFrames = true;
    QStringList errors;
    QVERIFY2(source->start(
                 [&](const char* data, qint64 bytes) {
                   std::lock_guard<std::mutex> g(lock);
                   wholeFrames &= bytes % (2 * channels) == 0;
                   const auto* s = reinterpret_cast<const int16_t*>(data);
                   got.insert(got.end(), s, s + bytes / 2);
                 },
                 [&](const QString& e) {
                   std::lock_guard<std::mutex> g(lock);
                   errors << e;
                 },
                 &why),
             qPrintable(why));

    // A ramp, each channel its own: any loss, reordering or swap shows.
    std::vector<int16_t> sound(size_t(rate) / 2 * size_t(channels));
    for (size_t i = 0; i < sound.size(); ++i)
      sound[i] = int16_t((i % size_t(channels)) * 10000 + (i / channels) % 5000 + 1);
    QVERIFY(play(fifo, sound));
    auto count = [&] {
      std::lock_guard<std::mutex> g(lock);
      return got.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(count(), sound.size(), 5000);
    {
      std::lock_guard<std::mutex> g(lock);
      QVERIFY(got == sound);
      QVERIFY(wholeFrames);
      QVERIFY(errors.isEmpty());
    }

    QVERIFY(pactl({QStringLiteral("unload-module"), module}));
    module.clear();
    auto errorCount = [&] {
      std::lock_guard<std::mutex> g(lock);
      return errors.size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(errorCount(), 1, 5000);
    source->stop();
    QCOMPARE(errorCount(), 1);
  }

  // An input that stays open but sends nothing is reported as gone.
  void silentInputIsReported() {
    const QString fifo = m_dir.filePath(QStringLiteral("muda.fifo"));
    const QString module = pipeInput(fifo, 11025, 1);
    QVERIFY(!module.isEmpty());
    auto unload = qScopeGuard([&] { pactl({QStringLiteral("unload-module"), module}); });
    // Held open without a word, so the input neither ends nor sends.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    auto closeFd = qScopeGuard([fd] { ::close(fd); });
    PulseBackend backend;
    backend.setSilenceLimit(400);
    const int id = idOf(&backend, fifo);
    QVERIFY(id >= 0);
    QString why;
    std::unique_ptr<AudioSource> source = backend.open(id, &why);
    QVERIFY2(source, qPrintable(why));
    std::atomic<int> errors{0};
    QVERIFY(source->start([](const char*, qint64) {}, [&](const QString&) { ++errors; }, &why));
    QTRY_COMPARE_WITH_TIMEOUT(errors.load(), 1, 5000);
    source->stop();
  }

  void unknownInput() {
    PulseBackend backend;
    backend.devices();
    QString why;
    QVERIFY(!backend.open(4242, &why));
    QVERIFY(why.contains(QLatin1String("4242")));
  }
};

FRUMENTO_TEST_MAIN(TstPulseInput)
#include "tst_pulseinput.moc"
