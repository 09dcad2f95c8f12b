/*
 * Exercises real capture through the sound server that `pactl` controls. The first test loads a
 * pipe source over a FIFO in a temporary folder and finds it among the backend's devices. It opens
 * and starts it with a data callback and an error callback, writes a DTMF tone into the FIFO and
 * expects every byte back, then unloads the module and expects an error. The second test drives
 * PlugInWindow with manual ticks and a local message server that answers in the manager's place,
 * then plays a burst in real time from a thread. m_module is shared with cleanupTestCase, so a
 * module left loaded by a failed test is still unloaded.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QLineEdit>
#include <QSettings>
#include <QtTest>
#include <thread>

#include "audio/QtAudioBackend.h"
#include "platform/MessageBox.h"
#include "platform/TonaviMessages.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "plugin-tonavi/PlugInWindow.h"
#include "tests/common/TestBase.h"

// Real capture through the sound server that `make test` starts, from a
// pipe source of this test's own.
class TestQtAudio : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  QString m_module;

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
  }
  void cleanupTestCase() {
    // Only set while the first test's module is loaded; that test clears it once it has unloaded
    // the module itself.
    if (!m_module.isEmpty()) pactl({QStringLiteral("unload-module"), m_module});
  }

  // Sound written into the input arrives whole; when the input is taken
  // away the source says so instead of waiting for sound forever.
  void recordsAndNoticesALostInput() {
    const QString fifo = m_dir.filePath(QStringLiteral("linha.fifo"));
    // The process id in the source name keeps concurrent runs from colliding; s16le mono matches
    // the int16 samples written below.
    m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                      QStringLiteral("file=") + fifo, QStringLiteral("source_name=tst_qtaudio_%1").arg(::getpid()),
                      QStringLiteral("format=s16le"), QStringLiteral("rate=11025"), QStringLiteral("channels=1")})
                   .value_or(QString());
    QVERIFY(!m_module.isEmpty());
    QtAudioBackend backend;
    backend.setSilenceLimit(1500);
    int id = -1;
    // The new source may take a while to be listed, so the scan is retried; id keeps the last
    // matching index.
    QTRY_VERIFY([&] {
      const auto devices = backend.devices();
      for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name.contains(fifo) && devices[i].canRecord) id = i;
      return id >= 0;
    }());
    QString why;
    std::unique_ptr<AudioSource> source = backend.open(id, &why);
    QVERIFY2(source, qPrintable(why));
    std::atomic<qint64> bytes{0};
    std::atomic<int> errors{0};
    QVERIFY2(source->start([&](const char*, qint64 n) { bytes += n; }, [&](const QString&) { ++errors; }, &why),
             qPrintable(why));

    const std::vector<int16_t> tone = synthesizeDtmf(dtmfBurst(QStringLiteral("5"), 500, 0), DtmfSynthOptions());
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Each sample is two bytes, so the byte count is twice the sample count.
    QCOMPARE(::write(fd, tone.data(), tone.size() * 2), ssize_t(tone.size() * 2));
    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(bytes.load(), qint64(tone.size() * 2), 5000);
    QCOMPARE(errors.load(), 0);

    QVERIFY(pactl({QStringLiteral("unload-module"), m_module}));
    m_module.clear();
    // With no input left, the source reports an error once silence passes the 1500 ms limit, well
    // inside the 5000 ms wait.
    QTRY_VERIFY_WITH_TIMEOUT(errors.load() >= 1, 5000);
    source->stop();
  }

  // The plug-in on an input that falls silent: it reopens the input on the
  // next tick and, when sound comes again, finds the caller's digits.
  void plugInHearsAgainAfterSilence() {
    const QString fifo = qEnvironmentVariable("FRUMENTO_TEST_PULSE_FIFO");
    QVERIFY(!fifo.isEmpty());
    QtAudioBackend backend;
    backend.setSilenceLimit(1000);
    backend.setBufferBytes(kBlockBytes);
    int position = -1;
    const auto devices = backend.devices();
    // The stored setting is an index counted among recording devices only, so `listed` skips
    // devices that cannot record.
    for (int i = 0, listed = 0; i < devices.size(); ++i)
      if (devices[i].canRecord) {
        if (devices[i].name.contains(fifo)) position = listed;
        ++listed;
      }
    QVERIFY(position >= 0);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"), QStringLiteral("tonavi"))
        .setValue(QStringLiteral("Dispositivo"), QString::number(position));
    MessageServer manager;
    QVERIFY(manager.listen(Tonavi::managerSocketPath()));
    // Each channel that connects gets a registration answer and a caller-ID keep-alive, as a
    // manager would send.
    connect(&manager, &MessageServer::newChannel, this, [](MessageChannel* c) {
      c->send(LocalMessage::registered(Tonavi::kStart, 0, 99));
      c->send(Tonavi::keepAlive(Tonavi::CallerId));
    });
    ManualTicks ticks;
    PlugInWindow window(&backend, &ticks);
    window.startUp(Tonavi::managerSocketPath());
    auto status = [&] { return window.findChild<QLineEdit*>(QStringLiteral("txtStatus"))->text(); };
    QCOMPARE(status(), QStringLiteral("tonavi Ligado"));
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("tonavi Aguardando áudio"), 5000);
    // The window is waiting for audio, so one tick makes it reopen the capture.
    ticks.fire();
    QVERIFY(IsStarting(window.capture()) || IsRunning(window.capture()));

    DtmfSynthOptions o;
    o.noiseDbfs = -45;
    std::vector<DtmfStep> steps = dtmfBurst(QStringLiteral("A123C"), 70, 70);
    steps.push_back({0, 300});
    const std::vector<int16_t> sound = synthesizeDtmf(steps, o);
    std::thread player([&] {
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
      // If the FIFO cannot be opened, nothing is played and the wait below fails.
      if (fd < 0) return;
      const auto t0 = std::chrono::steady_clock::now();
      // Writes go out in 1/50 s pieces, paced to real time from t0: the first piece sleeps until
      // (kSampleRate/50)·1000000/kSampleRate = 20000 µs.
      constexpr size_t kPiece = kSampleRate / 50;
      for (size_t at = 0; at < sound.size(); at += kPiece) {
        const size_t n = std::min(kPiece, sound.size() - at);
        if (::write(fd, sound.data() + at, n * 2) != ssize_t(n * 2)) break;
        std::this_thread::sleep_until(t0 + std::chrono::microseconds((at + n) * 1000000 / kSampleRate));
      }
      ::close(fd);
    });
    auto sequence = [&] { return window.findChild<QLineEdit*>(QStringLiteral("txtSequencia"))->text(); };
    // qWaitFor is used instead of a QTRY macro so that the player thread, which uses these locals,
    // is always joined before any check can fail.
    const bool heard = QTest::qWaitFor([&] { return sequence() == QStringLiteral(" - CLEAR BUFFERA123C"); }, 5000);
    player.join();
    QVERIFY2(heard, qPrintable(sequence()));
    QCOMPARE(status(), QStringLiteral("tonavi Ligado"));
    QVERIFY(MessageBox::shown().isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TestQtAudio)
#include "tst_qtaudio.moc"
