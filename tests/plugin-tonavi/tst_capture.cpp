/*
 * Exercises the caller-ID capture through two fakes: FakeHost records what the capture shows and
 * posts to the plug-in window, and FakeBackend lists inputs and builds one source per open through
 * its make function. Each test runs CaptureInit on a fresh CaptureContext, which reads the stored
 * tonavi settings. The test then starts or opens a device, so that sound flows through the ring of
 * buffers and comes out as posted digits, redraws or a lost-capture report. init clears the stored
 * settings first, so every test begins from the defaults unless it stores its own.
 */
#include <QSettings>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

#include "plugin-tonavi/Capture.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "tests/common/TestBase.h"

namespace {
// The plug-in window as the capture sees it.
class FakeHost : public CaptureHost {
 public:
  QString sensitivity;
  bool warningsChecked = false;
  QList<std::pair<QString, int>> devices;
  // Stays -2 until fillDevices runs, so a compared position of 0 or more shows that the call
  // happened.
  int selected = -2;
  QStringList warnings;

  void showSensitivity(const QString& text) override { sensitivity = text; }
  void showWarningsChecked(bool on) override { warningsChecked = on; }
  void fillDevices(const QList<std::pair<QString, int>>& listed, int select) override {
    devices = listed;
    selected = select;
  }
  void warn(const QString& text, const QString& caption) override { warnings << caption + QStringLiteral(": ") + text; }
  // Digit and lost-capture posts take the lock because the test reads them through postedDigits
  // and lostReports while the capture is still running; ticks are read only after CaptureStop and
  // CaptureClose.
  void postDigit(char digit, quint32 tick) override {
    std::lock_guard<std::mutex> g(lock);
    digits += QChar::fromLatin1(digit);
    ticks << tick;
  }
  // Counted without the lock, since redraws is atomic.
  void postRedraw() override { ++redraws; }
  void postCaptureLost(const QString& why) override {
    std::lock_guard<std::mutex> g(lock);
    lost << why;
  }

  QString postedDigits() {
    std::lock_guard<std::mutex> g(lock);
    return digits;
  }
  QStringList lostReports() {
    std::lock_guard<std::mutex> g(lock);
    return lost;
  }

  std::mutex lock;
  QString digits;
  QList<quint32> ticks;
  QStringList lost;
  std::atomic<int> redraws{0};
};

class FakeBackend : public AudioBackend {
 public:
  // One capable input by default; the bool tells whether an input can record, and
  // initWithStoredSettings shows that only inputs marked true reach fillDevices.
  QList<AudioDeviceInfo> list{{QStringLiteral("Entrada"), true}};
  std::function<std::unique_ptr<AudioSource>(int)> make;
  QList<int> opened;

  QList<AudioDeviceInfo> devices() override { return list; }
  // Records every id asked for, so a test can count opens; with no make, or a make that returns
  // null, it fills why and returns null.
  std::unique_ptr<AudioSource> open(int id, QString* why) override {
    opened << id;
    auto s = make ? make(id) : nullptr;
    if (!s) *why = QStringLiteral("no device");
    return s;
  }
};

// A caller-ID burst of the given digits with a silent step in front, and noise at -40 dBFS under
// the whole sound.
std::vector<int16_t> callerId(const QString& digits) {
  DtmfSynthOptions o;
  o.noiseDbfs = -40;
  auto steps = dtmfBurst(digits, 70, 70);
  steps.insert(steps.begin(), {0, 100});
  return synthesizeDtmf(steps, o);
}

// Clears the whole store before writing, so an empty list leaves nothing stored and CaptureInit
// falls back to its defaults.
void storeSettings(const QList<std::pair<QString, QString>>& values) {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"), QStringLiteral("tonavi"));
  s.clear();
  for (const auto& [k, v] : values) s.setValue(k, v);
}
}  // namespace

class TstCapture : public QObject {
  Q_OBJECT
 private slots:
  void init() { storeSettings({}); }

  // Five buffers, each filled with its own letter, must come back in push order; each time stamp
  // is no earlier than the one before and no later than TickCount read after the last push, and a
  // pop on the emptied ring returns 0.
  void ringKeepsOrderAndArrival() {
    CaptureRing ring;
    QVERIFY(RingPrepare(&ring));
    for (int k = 0; k < 5; ++k) {
      std::fill(ring.buffers[k].data.begin(), ring.buffers[k].data.end(), char('a' + k));
      QCOMPARE(RingPush(&ring, k), 1);
    }
    const quint32 after = TickCount();
    quint32 previous = 0;
    for (int k = 0; k < 5; ++k) {
      char block[kBlockBytes];
      quint32 time = 0;
      QCOMPARE(RingPop(nullptr, &ring, block, &time), 1);
      QCOMPARE(block[0], char('a' + k));
      QVERIFY(time >= previous && time <= after);
      previous = time;
    }
    char block[kBlockBytes];
    QCOMPARE(RingPop(nullptr, &ring, block, nullptr), 0);
  }

  // With no detector running, the 43rd filled buffer finds the ring full: it
  // is dropped and the capture goes on with the other 42.
  void fullRingLosesOneBuffer() {
    FakeHost host;
    FakeBackend backend;
    backend.make = [](int) { return sampleSource(std::vector<int16_t>(50 * kBlockSamples, 7), 0); };
    CaptureContext ctx;
    CaptureInit(&ctx, &host, &backend);
    QCOMPARE(CaptureOpen(&ctx, 0), 1);
    // Waits until write stands one slot behind read, which the ring treats as full.
    QTRY_VERIFY((ctx.ring.write + 1) % kRingSlots == ctx.ring.read);
    // Waits until the source has nothing queued, then drains the ring; each pop that names the
    // device gives its buffer back, so the queued count rises from 0 to the 42 popped.
    QTRY_COMPARE(ctx.device->queued(), 0);
    char block[kBlockBytes];
    int popped = 0;
    while (RingPop(ctx.device, &ctx.ring, block, nullptr)) ++popped;
    QCOMPARE(popped, 42);
    QCOMPARE(ctx.device->queued(), 42);
    CaptureClose(&ctx);
  }

  // With nothing stored: sensitivity 8 shown and used, the warnings box unchecked, the first
  // listed input selected, and the capture stopped rather than running.
  void initWithoutStoredSettings() {
    FakeHost host;
    FakeBackend backend;
    CaptureContext ctx;
    QCOMPARE(CaptureInit(&ctx, &host, &backend), 1);
    QCOMPARE(host.sensitivity, QStringLiteral("8"));
    QCOMPARE(GetSensitivity(&ctx), 8);
    QVERIFY(!host.warningsChecked);
    QCOMPARE(host.selected, 0);
    QCOMPARE(IsStopped(&ctx), 1);
    QCOMPARE(IsRunning(&ctx), 0);
  }

  // The first three columns are the stored strings; shown is the sensitivity text the window gets,
  // used is what GetSensitivity returns, selected is the position passed to fillDevices, and
  // checked is the warnings box.
  void initWithStoredSettings_data() {
    QTest::addColumn<QString>("sensibilidade");
    QTest::addColumn<QString>("dispositivo");
    QTest::addColumn<QString>("mostrarAvisos");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("checked");
    QTest::newRow("in range") << "12"
                              << "0"
                              << "0"
                              << "12" << 12 << 0 << false;
    QTest::newRow("30 is brought to 20") << "30"
                                         << "1"
                                         << "1"
                                         << "20" << 20 << 1 << true;
    QTest::newRow("1 is brought to 2") << "1"
                                       << "1"
                                       << "1"
                                       << "2" << 2 << 1 << true;
    // A non-number is shown as stored, but 8 is used; the device "x" gives position 0, and "sim"
    // still checks the warnings box.
    QTest::newRow("not a number keeps 8") << "oito"
                                          << "x"
                                          << "sim"
                                          << "oito" << 8 << 0 << true;
    // The stored position is passed on unchanged, even though only two inputs are listed here.
    QTest::newRow("position past the list") << "8"
                                            << "5"
                                            << "0"
                                            << "8" << 8 << 5 << false;
  }
  // Inputs that cannot record 11025 Hz mono 16-bit are left out, so the
  // stored position counts listed inputs only.
  void initWithStoredSettings() {
    QFETCH(QString, sensibilidade);
    QFETCH(QString, dispositivo);
    QFETCH(QString, mostrarAvisos);
    storeSettings({{QStringLiteral("Sensibilidade"), sensibilidade},
                   {QStringLiteral("Dispositivo"), dispositivo},
                   {QStringLiteral("MostrarAvisos"), mostrarAvisos}});
    FakeHost host;
    FakeBackend backend;
    backend.list = {{QStringLiteral("A"), true},
                    {QStringLiteral("B"), false},
                    {QStringLiteral("C"), false},
                    {QStringLiteral("D"), true}};
    CaptureContext ctx;
    CaptureInit(&ctx, &host, &backend);
    QTEST(host.sensitivity, "shown");
    QTEST(GetSensitivity(&ctx), "used");
    QTEST(host.selected, "selected");
    QTEST(host.warningsChecked, "checked");
    // Each listed pair is a name and its index in the backend's list, so D keeps index 3 even
    // though B and C are left out.
    const QList<std::pair<QString, int>> listed{{QStringLiteral("A"), 0}, {QStringLiteral("D"), 3}};
    QCOMPARE(host.devices, listed);
  }

  // Start returns 1 only when it opens a device: a second call while starting and a third while
  // running both return 0 and open nothing more. After CaptureClose a start opens again, and
  // CaptureDestroy is called on that started capture.
  void startTwiceOpensOnce() {
    FakeHost host;
    FakeBackend backend;
    backend.make = [](int) { return sampleSource(std::vector<int16_t>(kSampleRate, 0), 1); };
    CaptureContext ctx;
    CaptureInit(&ctx, &host, &backend);
    QCOMPARE(CaptureStart(&ctx, 0), 1);
    QCOMPARE(CaptureStart(&ctx, 0), 0);
    QTRY_COMPARE(IsRunning(&ctx), 1);
    QCOMPARE(CaptureStart(&ctx, 0), 0);
    QCOMPARE(backend.opened, QList<int>{0});
    QVERIFY(host.warnings.isEmpty());
    CaptureStop(&ctx);
    QCOMPARE(IsRunning(&ctx), 0);
    QCOMPARE(IsStopped(&ctx), 1);
    CaptureClose(&ctx);
    QCOMPARE(CaptureStart(&ctx, 0), 1);
    CaptureDestroy(&ctx);
  }

  // With no make set, open fails: start returns 0, one warning joins the caption and the text, and
  // the capture is left neither starting nor running.
  void deviceThatWillNotOpen() {
    FakeHost host;
    FakeBackend backend;
    CaptureContext ctx;
    CaptureInit(&ctx, &host, &backend);
    QCOMPARE(CaptureStart(&ctx, 2), 0);
    QCOMPARE(host.warnings,
             QStringList{QStringLiteral("tonavi - Quelt: Não foi possível abrir o dispositivo de áudio")});
    QCOMPARE(IsStarting(&ctx), 0);
    QCOMPARE(IsRunning(&ctx), 0);
  }

  // A caller-ID burst from a WAV file reaches the window digit by digit.
  void wavFileGivesTheDigits() {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("bina.wav"));
    QString why;
    QVERIFY(writeWav(wav, callerId(QStringLiteral("A1133334444C")), kSampleRate, &why));
    FakeHost host;
    FakeBackend backend;
    backend.make = [&](int) {
      QString error;
      std::unique_ptr<AudioSource> s = openWavSource(wav, 8, &error);
      return s;
    };
    CaptureContext ctx;
    CaptureInit(&ctx, &host, &backend);
    QCOMPARE(CaptureStart(&ctx, 0), 1);
    // The digits must arrive in order within 5000 ms; after stop and close, the ticks must be
    // non-decreasing and at least one redraw must have been posted.
    QTRY_COMPARE_WITH_TIMEOUT(host.postedDigits(), QStringLiteral("A1133334444C"), 5000);
    CaptureStop(&ctx);
    CaptureClose(&ctx);
    QVERIFY(std::is_sorted(host.ticks.begin(), host.ticks.end()));
    QVERIFY(host.redraws > 0);
  }

  void wavFilesThatAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Builds a 52-byte file: a 12-byte RIFF/WAVE head with its size left at 0, a 16-byte fmt
    // chunk, and a data chunk of 8 zero bytes. Byte rate and block align follow from the fields;
    // for example, 11025 Hz mono 16-bit gives 22050 and 2.
    auto wav = [](quint16 format, quint16 channels, quint32 rate, quint16 bits) {
      QByteArray b("RIFF\0\0\0\0WAVEfmt ", 16);
      // Appends the low n bytes of v, least significant first.
      auto put = [&b](quint32 v, int n) {
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
      };
      put(16, 4);
      put(format, 2);
      put(channels, 2);
      put(rate, 4);
      put(rate * channels * bits / 8, 4);
      put(channels * bits / 8, 2);
      put(bits, 2);
      b.append("data");
      put(8, 4);
      b.append(QByteArray(8, '\0'));
      return b;
    };
    // Each row changes one field from 11025 Hz mono 16-bit PCM; the last row keeps 30 bytes, which
    // ends inside the fmt fields at bytes 20 to 35.
    QTest::newRow("8-bit") << wav(1, 1, 11025, 8) << "não é PCM de 16 bits";
    QTest::newRow("float") << wav(3, 1, 11025, 32) << "não é PCM de 16 bits";
    QTest::newRow("stereo") << wav(1, 2, 11025, 16) << "não é mono";
    QTest::newRow("8000 Hz") << wav(1, 1, 8000, 16) << "8000 Hz";
    QTest::newRow("not a WAV") << QByteArray("ID3\x03 an mp3 file, really") << "não é um arquivo WAV";
    QTest::newRow("cut short") << wav(1, 1, 11025, 16).left(30) << "cabeçalho WAV incompleto";
  }
  void wavFilesThatAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.wav")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString why;
    // Opening must fail with null and a reason that contains the row's message; QVERIFY2 prints
    // the reason when it does not.
    QVERIFY(!openWavSource(f.fileName(), 0, &why));
    QVERIFY2(why.contains(message), qPrintable(why));
  }

  // The input goes away mid-sound: the window hears of it and the capture
  // stops without waiting on sound that never comes.
  void deviceThatVanishes() {
    FakeHost host;
    FakeBackend backend;
    backend.make = [](int) {
      // Ten seconds of silence from a source that fails after 3000 with the reason removido.
      auto s = sampleSource(std::vector<int16_t>(10 * kSampleRate, 0), 4);
      s->failAfter(3000, QStringLiteral("removido"));
      return std::unique_ptr<AudioSource>(std::move(s));
    };
    CaptureContext ctx;
    CaptureInit(&ctx, &host, &backend);
    QCOMPARE(CaptureStart(&ctx, 0), 1);
    // Exactly one lost report must arrive, carrying the source's reason.
    QTRY_COMPARE(host.lostReports(), QStringList{QStringLiteral("removido")});
    // The source sends nothing more, ever: a stop that waited for sound
    // would never return.
    std::atomic<bool> stopped{false};
    // Stop and close run on their own thread, so the test thread can bound the wait.
    std::thread stopper([&] {
      CaptureStop(&ctx);
      CaptureClose(&ctx);
      stopped = true;
    });
    // The bound only turns a hang into a failure; the thread cannot be left behind.
    if (!QTest::qWaitFor([&] { return stopped.load(); }, 60000)) qFatal("the stop waits for sound that never comes");
    stopper.join();
    // The stopped capture must report that it is not running.
    QCOMPARE(IsRunning(&ctx), 0);
  }
};

FRUMENTO_TEST_MAIN(TstCapture)
#include "tst_capture.moc"
