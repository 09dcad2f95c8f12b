// The dial tone of a real line, played into an input of the test sound
// server and captured through libpulse as the program captures: a steady
// tone and an interrupted one are both recognised once, a single short burst
// is not.

#include <QSignalSpy>
#include <QtTest>

#include "audio/PhoneToneDecoder.h"
#include "audio/PulseBackend.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/PipeInput.h"

using namespace linesounds;

namespace {
// Bursts of `onMs` of the tone, `offMs` apart.
std::vector<int16_t> bursts(double hz, int count, int onMs, int offMs, double dbfs) {
  std::vector<int16_t> out;
  for (int i = 0; i < count; ++i) {
    append(&out, tone(hz, onMs, dbfs));
    append(&out, silence(offMs));
  }
  return out;
}
}  // namespace

Q_DECLARE_METATYPE(std::vector<int16_t>)

class TstDialTone : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    initRepeaterTests();
  }

  void dialTones_data() {
    QTest::addColumn<std::vector<int16_t>>("sound");
    QTest::addColumn<int>("recognised");
    QTest::newRow("steady 425 Hz, 3 s") << tone(425, 3000, -12) << 1;
    QTest::newRow("steady 420 Hz, 10 s") << tone(420, 10000, -12) << 1;
    QTest::newRow("interrupted, 600 ms on, 400 ms off") << bursts(425, 4, 600, 400, -12) << 1;
    QTest::newRow("interrupted, 1 s on, 250 ms off") << bursts(425, 3, 1000, 250, -12) << 1;
    QTest::newRow("one short burst alone") << bursts(425, 1, 600, 0, -12) << 0;
    QTest::newRow("too quiet") << tone(425, 3000, -30) << 0;
  }
  // Line 1 is the left channel; the right stays silent. A key after the
  // tone marks the end of what the line heard.
  void dialTones() {
    QFETCH(std::vector<int16_t>, sound);
    QFETCH(int, recognised);
    PipeInput input(QStringLiteral("Linha de teste tom"));
    QVERIFY(input.loaded());
    PulseBackend backend;
    LinePairRig rig(10, 1, &backend);
    const QString card = QStringLiteral("Linha de teste tom");
    QVERIFY2(rig.pair->devices.contains(card), qPrintable(rig.pair->devices.join(u'|')));
    rig.pair->lines[0].sending = true;
    rig.choose(card);
    QCOMPARE(rig.pair->BnStartClick(), LinePair::StartResult::Started);
    rig.takeUntil(peer::word(1, "_ZELTO_CONNECTED_WITH_SUCESS->"));

    QStringList statuses;
    LineStatus* line1 = rig.pair->status(1);
    connect(line1, &LineStatus::changed, this, [&] {
      if (statuses.isEmpty() || statuses.last() != line1->edSTATUS) statuses << line1->edSTATUS;
    });
    QSignalSpy keys(rig.pair->decoder(1), &PhoneToneDecoder::OnDTMF);
    std::vector<int16_t> left = silence(300);
    append(&left, sound);
    append(&left, silence(300));
    append(&left, dtmf(QStringLiteral("5")));
    append(&left, silence(300));
    input.play(interleave(left, std::vector<int16_t>(left.size(), 0)));
    QTRY_COMPARE_WITH_TIMEOUT(keys.count(), 1, 30000);

    int words = 0;
    while (rig.client.pending())
      if (rig.client.next() == peer::word(1, "_STATUS_DIALTONE")) ++words;
    QCOMPARE(words, recognised);
    QCOMPARE(statuses.count(QStringLiteral("DIALTONE")), recognised);
    rig.pair->BnStopClick();
  }
};

FRUMENTO_TEST_MAIN(TstDialTone)
#include "tst_dialtone.moc"
