#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <thread>

#include "audio/PhoneToneDecoder.h"
#include "audio/PulseBackend.h"
#include "audio/SoundOptions.h"
#include "audio/WaveExCtrl.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"

using namespace linesounds;

// Two sound cards of one model, as the sound server that `make test` starts
// shows them: pipe inputs of this test's own that carry the properties of an
// ALSA card, beside an output whose monitor is an input too. The line
// monitor's list of cards and its capture must mean the same input.
class TstSoundCards : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  QStringList m_modules;
  QString m_fifo7, m_fifo8;

  bool load(const QStringList& args) {
    const std::optional<QString> module = pactl(QStringList{QStringLiteral("load-module")} + args);
    if (module) m_modules << *module;
    return module.has_value();
  }
  bool card(const QString& fifo, int alsaCard) {
    return load(
        {QStringLiteral("module-pipe-source"), QStringLiteral("file=") + fifo,
         QStringLiteral("source_name=tst_soundcards_%1_%2").arg(::getpid()).arg(fifo.section(u'/', -1)),
         QStringLiteral("format=s16le"), QStringLiteral("rate=8000"), QStringLiteral("channels=2"),
         QStringLiteral("source_properties='device.description=\"Placa de teste\" alsa.card=%1'").arg(alsaCard)});
  }
  // The inputs once the server shows both cards.
  static QList<AudioDeviceInfo> inputs(AudioBackend* backend) {
    QList<AudioDeviceInfo> found;
    (void)QTest::qWaitFor(
        [&] {
          found = backend->devices();
          int cards = 0;
          for (const AudioDeviceInfo& d : found)
            cards += d.mixerCard == QLatin1String("hw:7") || d.mixerCard == QLatin1String("hw:8");
          return cards == 2;
        },
        10000);
    return found;
  }
  static QStringList names(const QList<AudioDeviceInfo>& inputs) {
    QStringList out;
    for (const AudioDeviceInfo& d : inputs) out << d.name;
    return out;
  }
  static void play(const QString& fifo, const std::vector<int16_t>& sound) {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, sound.data(), sound.size() * 2);
    ::close(fd);
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
  }
  // Fresh cards for every case: an input nobody records keeps what was
  // written into it for the next one who does.
  void init() {
    static int round = 0;
    ++round;
    m_fifo7 = m_dir.filePath(QStringLiteral("placa7-%1.fifo").arg(round));
    m_fifo8 = m_dir.filePath(QStringLiteral("placa8-%1.fifo").arg(round));
    QVERIFY(card(m_fifo7, 7));
    QVERIFY(card(m_fifo8, 8));
    QVERIFY(load({QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=tst_soundcards_saida_%1_%2").arg(::getpid()).arg(round)}));
  }
  void cleanup() {
    for (auto it = m_modules.crbegin(); it != m_modules.crend(); ++it) pactl({QStringLiteral("unload-module"), *it});
    m_modules.clear();
  }

  // Each input knows its card; two of one name are told apart; an output's
  // monitor is no input, and an input without a card has the sound
  // server's mixer on it.
  void inputsCarryTheirCards() {
    PulseBackend b;
    const QList<AudioDeviceInfo> all = inputs(&b);
    QMap<QString, QString> cards;  // card -> name
    bool plainPipe = false;
    for (const AudioDeviceInfo& d : all) {
      if (d.mixerCard.startsWith(QLatin1String("hw:"))) cards[d.mixerCard] = d.name;
      if (d.name.contains(QLatin1String("Unix FIFO source")))
        plainPipe |= d.mixerCard.startsWith(QLatin1String("pulse:\"")) && d.mixerCard.endsWith(u'"');
      QVERIFY2(!d.name.contains(QLatin1String("Monitor")), qPrintable(d.name));
    }
    QCOMPARE(QSet<QString>(cards.cbegin(), cards.cend()),
             (QSet<QString>{QStringLiteral("Placa de teste"), QStringLiteral("2- Placa de teste")}));
    QVERIFY(plainPipe);
    QStringList listed = names(all);
    QCOMPARE(listed.removeDuplicates(), 0);
  }

  // Choosing a card in the list sets that card's mixer and records that
  // card's input, not the other one of the same model.
  void chosenCardOpensItsInputAndItsMixer_data() {
    QTest::addColumn<QString>("card");
    QTest::newRow("hw:7") << QStringLiteral("hw:7");
    QTest::newRow("hw:8") << QStringLiteral("hw:8");
  }
  void chosenCardOpensItsInputAndItsMixer() {
    QFETCH(QString, card);
    PulseBackend backend;
    AudioBackend* b = &backend;
    const QList<AudioDeviceInfo> all = inputs(b);

    FakeMixer mixer;
    MixerDestination rec{kComponentWaveIn,
                         QStringLiteral("Gravação"),
                         {{QStringLiteral("Line"), {{MixerControlType::Volume, 0, QStringLiteral("Volume")}}}},
                         {}};
    mixer.devices.append({QStringLiteral("C-Media USB Audio"), {rec}, QStringLiteral("hw:7")});
    mixer.devices.append({QStringLiteral("C-Media USB Audio"), {rec}, QStringLiteral("hw:8")});
    SoundOptions options(&mixer, 10);
    options.create(all);
    QString name;
    for (const AudioDeviceInfo& d : all)
      if (d.mixerCard == card) name = d.name;
    const int entry = int(options.cbALLDriver.indexOf(name));
    QVERIFY2(entry >= 0, qPrintable(options.cbALLDriver.join(u'|')));
    options.cbALLDriverIndex = entry;
    options.cbALLDriverChange();
    options.TrackLB = 30;
    options.TrackLBChange();
    const int expectedMixer = card == QLatin1String("hw:7") ? 0 : 1;
    QVERIFY(!mixer.volumeCalls.isEmpty());
    for (const FakeMixer::VolumeCall& c : mixer.volumeCalls) QCOMPARE(c.device, expectedMixer);

    WaveExCtrl capture(b);
    QVERIFY(capture.GetRecordFormat()->SelectFormat(7));
    PhoneToneDecoder line;
    QString keys;
    connect(&line, &PhoneToneDecoder::OnDTMF, this, [&](int key, qint64) { keys += QChar(key); });
    line.setAudioSource(&capture);
    line.setDecodeChannel(1);
    capture.setWaveInDevice(options.cbALLDriver[entry]);
    capture.setRecordBufferLength(1024);
    QVERIFY2(capture.StartRecord(0), qPrintable(capture.lastError()));

    // Both cards ring at once, each with its own keys on the right channel.
    auto sound = [](const QString& k) {
      std::vector<int16_t> right = silence(200);
      append(&right, dtmf(k));
      append(&right, silence(300));
      return interleave(std::vector<int16_t>(right.size(), 0), right);
    };
    const std::vector<int16_t> on7 = sound(QStringLiteral("7070")), on8 = sound(QStringLiteral("8181"));
    std::thread p7([&] { play(m_fifo7, on7); });
    std::thread p8([&] { play(m_fifo8, on8); });
    auto join = qScopeGuard([&] {
      p7.join();
      p8.join();
      capture.StopRecord();
    });
    const QString expected = card == QLatin1String("hw:7") ? QStringLiteral("7070") : QStringLiteral("8181");
    QTRY_COMPARE_WITH_TIMEOUT(keys, expected, 10000);
  }
};

FRUMENTO_TEST_MAIN(TstSoundCards)
#include "tst_soundcards.moc"
