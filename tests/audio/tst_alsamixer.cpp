#include <QRegularExpression>
#include <QtTest>
#include <cmath>

#include "audio/Mixer.h"
#include "tests/common/TestBase.h"

// The ALSA mixer over the sound server's own ALSA mixer ("pulse"), whose
// recording input is the test server's default input: what the mixer sets
// is read back from the server.
class TstAlsaMixer : public QObject {
  Q_OBJECT
 private:
  int m_recording = -1;

  // The shared pactl's answer, empty when it failed.
  static QString pactl(const QStringList& args) { return ::pactl(args).value_or(QString()); }
  static QString defaultSource() { return pactl({QStringLiteral("get-default-source")}).trimmed(); }
  // The server's raw volume of its default input (65536 is 100 %).
  static int serverVolume() {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Volume: \\S+: (\\d+) /"))
                                          .match(pactl({QStringLiteral("get-source-volume"), defaultSource()}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }
  // The same in dB as the server itself works it out.
  static double serverDb() {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Volume: \\S+: \\d+ / +\\d+% / (\\S+) dB"))
                                          .match(pactl({QStringLiteral("get-source-volume"), defaultSource()}));
    return m.hasMatch() ? m.captured(1).toDouble() : 1.0;
  }
  static bool serverMuted() {
    return pactl({QStringLiteral("get-source-mute"), defaultSource()}).contains(QLatin1String("yes"));
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
  }
  void cleanupTestCase() {
    pactl({QStringLiteral("set-source-volume"), defaultSource(), QStringLiteral("100%")});
    pactl({QStringLiteral("set-source-mute"), defaultSource(), QStringLiteral("0")});
  }

  void recordingInputIsADestination() {
    AlsaMixer mixer({QStringLiteral("pulse")});
    QCOMPARE(mixer.deviceCount(), 1);
    QVERIFY(mixer.setCurrentDevice(0));
    QVERIFY(!mixer.setCurrentDevice(1));
    QVERIFY(!mixer.productName().isEmpty());
    const QList<MixerDestination> all = mixer.destinations();
    for (int d = 0; d < all.size(); ++d)
      if (all[d].componentType == kComponentWaveIn) m_recording = d;
    QVERIFY(m_recording >= 0);
    const QList<MixerControl>& own = all[m_recording].controls;
    QVERIFY(
        std::any_of(own.begin(), own.end(), [](const MixerControl& c) { return c.type == MixerControlType::Volume; }));
    // A mute is not an on/off switch: nothing here can be switched off in bulk.
    QVERIFY(
        std::none_of(own.begin(), own.end(), [](const MixerControl& c) { return c.type == MixerControlType::OnOff; }));
  }

  // 0 .. 65535 is linear in amplitude, while the server's own scale is
  // cubic (its raw value is 65536 times the cube root of the amplitude);
  // the mute value mutes.
  void volumeReachesTheServer_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("muteValue");
    QTest::newRow("position 100") << 65500 << 0;
    QTest::newRow("position 50") << 32750 << 0;
    QTest::newRow("position 25, the default") << 16375 << 0;
    QTest::newRow("position 3") << 1965 << 0;
    QTest::newRow("position 0") << 0 << 0;
    QTest::newRow("muted") << 32750 << 1;
  }
  void volumeReachesTheServer() {
    QFETCH(int, value);
    QFETCH(int, muteValue);
    QVERIFY(m_recording >= 0);
    AlsaMixer mixer({QStringLiteral("pulse")});
    QVERIFY(mixer.setCurrentDevice(0));
    QVERIFY(mixer.setVolume(m_recording, -1, value, value, muteValue));
    const int expected = int(std::lround(65536.0 * std::cbrt(value / 65535.0)));
    QTRY_VERIFY2(std::abs(serverVolume() - expected) <= 1, qPrintable(QString::number(serverVolume())));
    if (value > 0) {
      const double db = 20 * std::log10(value / 65535.0);  // position 25 (16375): -12.04 dB
      QVERIFY2(std::abs(serverDb() - db) < 0.05, qPrintable(QString::number(serverDb())));
    }
    QTRY_COMPARE(serverMuted(), muteValue == 1);
    MixerVolume v;
    QVERIFY(mixer.getVolume(m_recording, -1, &v));
    QVERIFY(std::abs(v.left - value) <= 1);
    QCOMPARE(v.selectMode, 0);
    QCOMPARE(v.selectValue, muteValue);
  }

  void unknownPlaces() {
    AlsaMixer mixer({QStringLiteral("pulse")});
    MixerVolume v;
    QVERIFY(!mixer.getVolume(0, -1, &v));  // no device chosen yet
    QVERIFY(mixer.setCurrentDevice(0));
    QVERIFY(!mixer.getVolume(7, -1, &v));
    QVERIFY(!mixer.setVolume(0, 42, 1, 1, 0));
    QVERIFY(!mixer.setControlValue(0, -1, 99, 0));
  }
};

FRUMENTO_TEST_MAIN(TstAlsaMixer)
#include "tst_alsamixer.moc"
