/*
 * Runs the plug-in window on real capture through the sound server named by PULSE_SERVER, reading
 * from a FIFO source. The case finds the FIFO among the recordable inputs, stores its position as
 * the chosen input, starts a manager that answers the start message with a keep-alive, and starts
 * the window. With the FIFO silent, the status turns to waiting and a tick reopens the input. A
 * thread then writes a DTMF burst into the FIFO in real time until the window shows the sequence.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QLineEdit>
#include <QSettings>
#include <QtTest>
#include <thread>

#include "audio/PulseBackend.h"
#include "platform/MessageBox.h"
#include "platform/TonaviMessages.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "plugin-tonavi/PlugInWindow.h"
#include "tests/common/TestBase.h"

// The plug-in's window on real capture through the sound server that
// `make test` starts.
class TstLiveCapture : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
  }

  // The plug-in on an input that falls silent: it reopens the input on the
  // next tick and, when sound comes again, finds the caller's digits.
  void plugInHearsAgainAfterSilence() {
    const QString fifo = qEnvironmentVariable("FRUMENTO_TEST_PULSE_FIFO");
    QVERIFY(!fifo.isEmpty());
    PulseBackend backend;
    backend.setSilenceLimit(1000);
    backend.setBufferBytes(kBlockBytes);
    int position = -1;
    const auto devices = backend.devices();
    // The stored position counts only recordable inputs, like the window's input list. With inputs
    // record, play, record, the second recordable one is position 1.
    for (int i = 0, listed = 0; i < devices.size(); ++i)
      if (devices[i].canRecord) {
        if (devices[i].name.contains(fifo)) position = listed;
        ++listed;
      }
    QVERIFY(position >= 0);
    // Written before the window exists, so its start-up finds the FIFO input.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"), QStringLiteral("tonavi"))
        .setValue(QStringLiteral("Dispositivo"), QString::number(position));
    MessageServer manager;
    QVERIFY(manager.listen(Tonavi::managerSocketPath()));
    connect(&manager, &MessageServer::newChannel, this, [&manager](MessageChannel* c) {
      c->setParent(&manager);  // handed over: freed with the server
      c->send(LocalMessage::registered(Tonavi::kStart, 0, 99));
      c->send(Tonavi::keepAlive(Tonavi::CallerId));
    });
    ManualTicks ticks;
    PlugInWindow window(&backend, &ticks);
    window.startUp(Tonavi::managerSocketPath());
    auto status = [&] { return window.findChild<QLineEdit*>(QStringLiteral("txtStatus"))->text(); };
    QCOMPARE(status(), QStringLiteral("tonavi Ligado"));
    // Nothing plays into the FIFO yet, so the input falls silent and the status must turn to
    // waiting within five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("tonavi Aguardando áudio"), 5000);
    // One tick makes the window reopen the input; afterwards capture must be starting or already
    // running.
    ticks.fire();
    QVERIFY(IsStarting(window.capture()) || IsRunning(window.capture()));

    DtmfSynthOptions o;
    o.noiseDbfs = -45;
    std::vector<DtmfStep> steps = dtmfBurst(QStringLiteral("A123C"), 70, 70);
    steps.push_back({0, 300});
    const std::vector<int16_t> sound = synthesizeDtmf(steps, o);
    std::thread player([&] {
      // Opening a FIFO for writing blocks until the capture side has it open for reading.
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      const auto t0 = std::chrono::steady_clock::now();
      // Each write holds 1/50 of a second of sound. sleep_until paces by the samples written so
      // far, measured from t0, so small delays do not add up.
      constexpr size_t kPiece = kSampleRate / 50;
      for (size_t at = 0; at < sound.size(); at += kPiece) {
        const size_t n = std::min(kPiece, sound.size() - at);
        // Samples are 16-bit, so n samples take n * 2 bytes; a short write ends playback.
        if (::write(fd, sound.data() + at, n * 2) != ssize_t(n * 2)) break;
        std::this_thread::sleep_until(t0 + std::chrono::microseconds((at + n) * 1000000 / kSampleRate));
      }
      ::close(fd);
    });
    auto sequence = [&] { return window.findChild<QLineEdit*>(QStringLiteral("txtSequencia"))->text(); };
    const bool heard =
        QTest::qWaitFor([&] { return sequence() == QStringLiteral(" - CLEAR BUFFERA123C"); }, kTestWaitMs);
    // Joined before any check can return, because destroying a std::thread that is still joinable
    // ends the program.
    player.join();
    QVERIFY2(heard, qPrintable(sequence()));
    QCOMPARE(status(), QStringLiteral("tonavi Ligado"));
    QVERIFY(MessageBox::shown().isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstLiveCapture)
#include "tst_livecapture.moc"
