/*
 * Tests the capture of a line pair from WAV files written into a temporary directory. A WavBackend
 * serves the files, a WaveExCtrl captures them, and each PhoneToneDecoder and SpectrumView
 * attaches to that one capture and reads its own channel. LineLog hooks their signals and keeps
 * keys, caller IDs, tones, spectrum peaks and levels in the order they arrive, and the slots
 * compare those logs with what was written into each channel. Other slots cover a mono input, a
 * stop during capture, the view's drawing and clearing, and the reasons a start is refused.
 */
#include <QSignalSpy>
#include <QtTest>

#include "audio/PhoneToneDecoder.h"
#include "audio/WaveExCtrl.h"
#include "audio/view/SpectrumView.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"

using namespace linesounds;

namespace {
// What one line's decoder and view reported, in the order they came.
struct LineLog {
  QStringList events;  // "K:<key>", "ID:<number>", "T:<tone>"
  // One pair per spectrum, as GetPeakFrequencies reported it right after OnSpectrumData.
  QList<std::pair<double, double>> peaks;
  QList<float> levels;
  int spectra = 0;

  // Each connection uses the decoder or view as its context, so it ends when that object is
  // destroyed. The view may be null, as in the mono test, and then levels stays empty.
  void listen(PhoneToneDecoder* d, SpectrumView* v) {
    QObject::connect(d, &PhoneToneDecoder::OnDTMF, d,
                     [this](int key, qint64) { events << QStringLiteral("K:") + QChar(key); });
    QObject::connect(d, &PhoneToneDecoder::OnCallerID, d,
                     [this](const QString& name, const QString& number, const QString&, const QString& when, qint64) {
                       events << QStringLiteral("ID:%1/%2/%3").arg(name, number, when);
                     });
    QObject::connect(d, &PhoneToneDecoder::OnToneDetected, d,
                     [this](int id, qint64) { events << QStringLiteral("T:%1").arg(id); });
    QObject::connect(d, &PhoneToneDecoder::OnSpectrumData, d, [this, d] {
      double f1 = 0, f2 = 0;
      d->GetPeakFrequencies(f1, f2);
      peaks << std::make_pair(f1, f2);
      ++spectra;
    });
    if (v) QObject::connect(v, &SpectrumView::OnPeak, v, [this](float level) { levels << level; });
  }
};

// Clearing first keeps repeated calls from stacking tones. A failed QVERIFY here returns only from
// this helper, but the failure is still recorded for the running slot. The expected logs show id 1
// reported for the 425 Hz dial tone, and ids 3 and 4 both reported for the 22 Hz ring.
void defineSimpleTones(PhoneToneDecoder* d) {
  d->ClearCustomTones();
  d->setEnableSpectrumConversion(true);
  QVERIFY(d->AddCustomTone(1, 400, 0, 420, 420, 0, 0, -20, 0));
  QVERIFY(d->AddCustomTone(3, 200, 0, 20, 0, 0, 0, -9, 0));
  QVERIFY(d->AddCustomTone(4, 200, 0, 0, 20, 0, 0, -9, 0));
}

// Returns false on an empty list; the level bound is inclusive.
bool anyNear(const QList<float>& levels, double level, double within) {
  for (float l : levels)
    if (std::abs(l - level) <= within) return true;
  return false;
}

// Only a single-frequency peak counts: the first frequency within 8 Hz and the second reported as
// exactly 0.
bool anyPeakNear(const QList<std::pair<double, double>>& peaks, double hz) {
  for (const auto& p : peaks)
    if (std::abs(p.first - hz) <= 8 && p.second == 0) return true;
  return false;
}
}  // namespace

// The capture of a line pair from WAV files made here: both lines decoded
// independently from the two channels of one capture.
class TstLineCapture : public QObject {
  Q_OBJECT
 private:
  // Every WAV file these slots write lives here and is removed with the directory.
  QTemporaryDir m_dir;

  // A failed write only warns and still returns the path, so the failure shows up later when the
  // capture starts.
  QString writeFile(const QString& name, const std::vector<int16_t>& samples, int channels) {
    const QString path = m_dir.filePath(name);
    QString why;
    if (!writeWav(path, samples, kRate, &why, channels)) qWarning() << why;
    return path;
  }

 private slots:
  void bothLinesOfAPair() {
    // Line 1 (right channel): a DTMF caller then a ring. Line 2 (left): an
    // FSK caller, then a dial tone at -12 dB.
    std::vector<int16_t> right = silence(200);
    append(&right, dtmf(QStringLiteral("A1133334444C")));
    append(&right, silence(300));
    append(&right, tone(22, 1200, -3));
    append(&right, silence(300));
    std::vector<int16_t> left = silence(500);
    append(&left, fsk(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID,
                      {{CLIP_DATETIME, "12121405"}, {CLIP_CALLER_NUMBER, "2132321010"}, {CLIP_CALLER_NAME, "ANA"}}));
    append(&left, silence(300));
    append(&left, tone(425, 1500, -12));
    const QString file = writeFile(QStringLiteral("par.wav"), interleave(left, right), 2);

    WavBackend backend({file});
    WaveExCtrl capture(&backend);
    PhoneToneDecoder line1, line2;
    SpectrumView view1, view2;
    LineLog log1, log2;
    log1.listen(&line1, &view1);
    log2.listen(&line2, &view2);
    for (PhoneToneDecoder* d : {&line1, &line2}) {
      QVERIFY(d->GetDecoderParams()->SetParamsMode(0));
      defineSimpleTones(d);
      d->setAudioSource(&capture);
    }
    view1.setAudioSource(&capture);
    view2.setAudioSource(&capture);
    // Format 7 takes two channels and 6 takes one: startFailures shows 7 refusing a mono file and
    // 6 refusing a stereo one.
    QVERIFY(capture.GetRecordFormat()->SelectFormat(7));
    line1.setDecodeChannel(1);
    line2.setDecodeChannel(0);
    view1.setChannel(1);
    view2.setChannel(0);
    capture.setWaveOutDeviceID(-1);
    capture.setWaveInDevice(file);
    // 2048 bytes is 512 stereo frames of 4 bytes, the buffer size used in the level count below.
    capture.setRecordBufferLength(2048);
    QCOMPARE(capture.deviceNames(), QStringList{file});
    QSignalSpy done(&capture, &WaveExCtrl::OnRecordDone);
    QVERIFY2(capture.StartRecord(0), qPrintable(capture.lastError()));
    QVERIFY(capture.IsRecording());
    // The file is the only device name, so it gets index 0.
    QCOMPARE(capture.WaveInDeviceID(), 0);
    QVERIFY(done.wait(10000));
    QVERIFY(!capture.IsRecording());
    QVERIFY(capture.lastError().isEmpty());

    QStringList keys1;
    for (QChar c : QStringLiteral("A1133334444C")) keys1 << QStringLiteral("K:") + c;
    // The ring is heard again each 200 ms it lasts, the dial tone each 400 ms.
    QStringList ring;
    // 1200 ms of ring reported every 200 ms gives 6 pairs of T:3 and T:4.
    for (int i = 0; i < 1200 / 200; ++i) ring << QStringLiteral("T:3") << QStringLiteral("T:4");
    QCOMPARE(log1.events, keys1 + ring);
    // The date field "12121405" comes back as "12/12 14:05". The 1500 ms dial tone reported every
    // 400 ms gives three T:1 events.
    QCOMPARE(log2.events, (QStringList{QStringLiteral("ID:ANA/2132321010/12/12 14:05"), QStringLiteral("T:1"),
                                       QStringLiteral("T:1"), QStringLiteral("T:1")}));
    // 512 frames of 4 bytes per buffer: one level per buffer, and one
    // spectrum every 20 ms (160 samples) of the line, whatever the buffer.
    const int buffers = int((right.size() + 511) / 512);
    // Leftover samples make no spectrum: 2000 frames give 2000 / 160 = 12 spectra.
    QCOMPARE(log1.spectra, int(right.size() / 160));
    QCOMPARE(log2.spectra, int(right.size() / 160));
    QCOMPARE(log1.levels.size(), buffers);
    QCOMPARE(log2.levels.size(), buffers);
    QVERIFY(anyPeakNear(log2.peaks, 425));
    QVERIFY(!anyPeakNear(log1.peaks, 425));
    QVERIFY(anyNear(log2.levels, -12, 0.3));
    QVERIFY(anyNear(log1.levels, -3, 0.3));
    QVERIFY(!anyNear(log2.levels, -3, 1));
    // Levels are relative to full scale, so none exceeds 0.
    for (float l : log1.levels + log2.levels) QVERIFY(l <= 0);
    QVERIFY(!view2.shownSpectrum().empty());
  }

  // One line on a mono input: the line-1 decoder reads the one channel.
  void oneLineOnAMonoInput() {
    std::vector<int16_t> mono = silence(200);
    append(&mono, dtmf(QStringLiteral("A5C")));
    const QString file = writeFile(QStringLiteral("mono.wav"), mono, 1);
    WavBackend backend({file});
    WaveExCtrl capture(&backend);
    PhoneToneDecoder line1;
    LineLog log;
    log.listen(&line1, nullptr);
    line1.setAudioSource(&capture);
    line1.setDecodeChannel(1);
    QVERIFY(capture.GetRecordFormat()->SelectFormat(6));
    capture.setWaveInDevice(file);
    QSignalSpy done(&capture, &WaveExCtrl::OnRecordDone);
    QVERIFY2(capture.StartRecord(0), qPrintable(capture.lastError()));
    QVERIFY(done.wait(10000));
    QCOMPARE(log.events, (QStringList{QStringLiteral("K:A"), QStringLiteral("K:5"), QStringLiteral("K:C")}));
  }

  // A stop ends capture at once; the end is announced from the event loop.
  void stopWhileCapturing() {
    // 20 s of tone on channel 0 and silence on channel 1, long enough that the stop always comes
    // before the end.
    const QString file = writeFile(QStringLiteral("longo.wav"), interleave(tone(425, 20000, -10), silence(20000)), 2);
    WavBackend backend({file}, 1.0);  // at the pace of real sound
    WaveExCtrl capture(&backend);
    capture.setWaveInDevice(file);
    QSignalSpy done(&capture, &WaveExCtrl::OnRecordDone);
    QVERIFY(capture.StartRecord(0));
    QVERIFY(capture.StartRecord(0));  // already running: nothing changes
    capture.StopRecord();
    QVERIFY(!capture.IsRecording());
    // StopRecord does not emit OnRecordDone itself; the signal needs the event loop that done.wait
    // runs.
    QCOMPARE(done.count(), 0);
    QVERIFY(done.wait(kTestWaitMs));
    QCOMPARE(done.count(), 1);
    QVERIFY(!capture.DeviceBusy());
  }

  // The view draws its channel in its lines colour, as spectrum or wave,
  // and a clear leaves it empty.
  void viewDrawsItsChannel_data() {
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("spectrum of the tone") << int(SpectrumView::DisplaySpectrum) << 0 << true;
    QTest::newRow("wave of the tone") << int(SpectrumView::DisplayWave) << 0 << true;
    QTest::newRow("silent channel") << int(SpectrumView::DisplaySpectrum) << 1 << false;
  }
  void viewDrawsItsChannel() {
    QFETCH(int, display);
    QFETCH(int, channel);
    QFETCH(bool, drawn);
    SpectrumView view;
    view.resize(200, 80);
    view.setGraphDisplayOption(display);
    // The display option set just before stays in place.
    view.setGraphDisplayOption(7);  // not an option: ignored
    QCOMPARE(view.GraphDisplayOption(), display);
    view.setChannel(channel);
    const QColor yellow(0xFF, 0xFF, 0x00);
    view.setLinesColor(yellow);
    QSignalSpy peaks(&view, &SpectrumView::OnPeak);
    // 64 frames of a -6 dB tone on channel 0 and silence on channel 1.
    const auto frames = interleave(tone(1000, 64, -6), silence(64));
    view.captureBuffer(frames.data(), int(frames.size() / 2), AudioFormat{kRate, 2}, 0);
    QVERIFY(peaks.wait(kTestWaitMs));
    QCOMPARE(peaks.size(), 1);
    // The tone's channel peaks near -6, and the silent channel reads -100.
    QVERIFY(std::abs(peaks[0][0].toFloat() - (channel == 0 ? -6.f : -100.f)) < 0.3f);
    // Counts only pixels exactly equal to the lines colour.
    auto coloured = [&] {
      const QImage image = view.grab().toImage();
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == yellow;
      return n;
    };
    QCOMPARE(coloured() > 0, drawn);
    view.ClearDisplay();
    QCOMPARE(coloured(), 0);
  }

  void startFailures_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown device") << "Placa inexistente" << 7 << "não encontrado";
    QTest::newRow("mono file, two lines") << "mono" << 7 << "1 canais, e não 2";
    QTest::newRow("stereo file, one line") << "stereo" << 6 << "não é mono";
    QTest::newRow("wrong rate") << "11025" << 6 << "11025 Hz, e não 8000 Hz";
  }
  void startFailures() {
    QFETCH(QString, device);
    QFETCH(int, format);
    QFETCH(QString, message);
    QString why;
    const QString mono = m_dir.filePath(QStringLiteral("m.wav"));
    const QString stereo = m_dir.filePath(QStringLiteral("s.wav"));
    const QString other = m_dir.filePath(QStringLiteral("r.wav"));
    QVERIFY(writeWav(mono, silence(100), kRate, &why));
    QVERIFY(writeWav(stereo, silence(100), kRate, &why, 2));
    QVERIFY(writeWav(other, silence(100), 11025, &why));
    WavBackend backend({mono, stereo, other});
    WaveExCtrl capture(&backend);
    QVERIFY(capture.GetRecordFormat()->SelectFormat(format));
    // Format 5 is refused and the format chosen above stays.
    QVERIFY(!capture.GetRecordFormat()->SelectFormat(5));
    const QMap<QString, QString> files{
        {QStringLiteral("mono"), mono}, {QStringLiteral("stereo"), stereo}, {QStringLiteral("11025"), other}};
    // Names missing from the map pass through unchanged, so "Placa inexistente" is tried as the
    // device name itself.
    capture.setWaveInDevice(files.value(device, device));
    QSignalSpy done(&capture, &WaveExCtrl::OnRecordDone);
    QVERIFY(!capture.StartRecord(0));
    QVERIFY2(capture.lastError().contains(message), qPrintable(capture.lastError()));
    QVERIFY(!capture.IsRecording());
    QVERIFY(!capture.DeviceBusy());
    // A refused start leaves nothing running and announces no end.
    QCOMPARE(done.count(), 0);
  }
};

FRUMENTO_TEST_MAIN(TstLineCapture)
#include "tst_linecapture.moc"
