/*
 * Runs one stereo capture from the sound server's pipe input and checks that two tone decoders
 * sharing it each hear only their own channel. The device is found by the pipe path in its name,
 * and both decoders are attached and given a channel before StartRecord. A thread then writes
 * interleaved DTMF into the pipe. line1, on channel 1, must report the keys of the second sequence
 * passed to interleave, and line2, on channel 0, those of the first, while line1 also emits
 * spectra.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QtTest>
#include <thread>

#include "audio/PhoneToneDecoder.h"
#include "audio/PulseBackend.h"
#include "audio/WaveExCtrl.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"

using namespace linesounds;

// A line pair's capture through the sound server that `make test` starts,
// from its stereo pipe: each channel reaches its own line's decoder.
class TstPulseCapture : public QObject {
  Q_OBJECT
 private slots:
  // Fails rather than skips when the variables naming the server or its stereo pipe are unset.
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || qEnvironmentVariableIsEmpty("FRUMENTO_TEST_PULSE_FIFO_STEREO"))
      QFAIL("no sound server: run the tests through `make test`");
  }

  void bothChannelsArrive() {
    const QString fifo = qEnvironmentVariable("FRUMENTO_TEST_PULSE_FIFO_STEREO");
    PulseBackend backend;
    WaveExCtrl capture(&backend);
    QVERIFY(capture.GetRecordFormat()->SelectFormat(7));
    QString device;
    // The server may list the pipe input only after a delay, so the search is retried until a name
    // contains the pipe's path.
    QTRY_VERIFY([&] {
      for (const QString& name : capture.deviceNames())
        if (name.contains(fifo)) device = name;
      return !device.isEmpty();
    }());
    PhoneToneDecoder line1, line2;
    QString keys1, keys2;
    connect(&line1, &PhoneToneDecoder::OnDTMF, this, [&](int key, qint64) { keys1 += QChar(key); });
    connect(&line2, &PhoneToneDecoder::OnDTMF, this, [&](int key, qint64) { keys2 += QChar(key); });
    int spectra = 0;
    line1.setEnableSpectrumConversion(true);
    connect(&line1, &PhoneToneDecoder::OnSpectrumData, this, [&] { ++spectra; });
    line1.setAudioSource(&capture);
    line2.setAudioSource(&capture);
    line1.setDecodeChannel(1);
    line2.setDecodeChannel(0);
    capture.setWaveInDevice(device);
    capture.setRecordBufferLength(1024);
    QVERIFY2(capture.StartRecord(0), qPrintable(capture.lastError()));

    std::vector<int16_t> left = silence(200), right = silence(200);
    append(&left, dtmf(QStringLiteral("A2143C")));
    append(&right, dtmf(QStringLiteral("B98#D*")));
    append(&left, silence(300));
    append(&right, silence(300));
    const std::vector<int16_t> sound = interleave(left, right);
    // Written from another thread because opening a pipe for writing blocks until a reader has it
    // open, and the test thread must keep processing events so the decoders' signals arrive.
    std::thread player([&] {
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      // Two bytes per 16-bit sample; a failed or short write just leaves the key checks to time
      // out.
      [[maybe_unused]] const ssize_t n = ::write(fd, sound.data(), sound.size() * 2);
      ::close(fd);
    });
    QTRY_COMPARE_WITH_TIMEOUT(keys2, QStringLiteral("A2143C"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(keys1, QStringLiteral("B98#D*"), 10000);
    // Joined only after both key strings have arrived, by which point the whole sound has been
    // written.
    player.join();
    // Only line1 has spectrum conversion turned on, so only it can raise this count.
    QVERIFY(spectra > 0);
    QVERIFY(capture.IsRecording());
    capture.StopRecord();
    QVERIFY(!capture.IsRecording());
  }
};

FRUMENTO_TEST_MAIN(TstPulseCapture)
#include "tst_pulsecapture.moc"
