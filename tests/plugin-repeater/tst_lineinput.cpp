// A line pair on an input of the test sound server, as the program runs it:
// captured through libpulse, its volume set through the server's own mixer,
// started two seconds after its window is made. Which channel is which
// line, and the volume the input has at every start, read back from the
// server itself.

#include <QLabel>
#include <QPointF>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "audio/Mixer.h"
#include "audio/PulseBackend.h"
#include "audio/SoundOptions.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/SettingsFile.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/RepeaterFixture.h"
#include "tests/plugin-repeater/ServerPair.h"

using peer::word;
using namespace linesounds;

namespace {

// `sound` scaled so that its peak stands `dbfs` below full scale.
std::vector<int16_t> atPeak(std::vector<int16_t> sound, double dbfs) {
  int peak = 1;
  for (int16_t s : sound) peak = std::max(peak, std::abs(int(s)));
  const double scale = 32767.0 * std::pow(10.0, dbfs / 20.0) / peak;
  for (int16_t& s : sound) s = int16_t(std::lround(s * scale));
  return sound;
}

std::vector<int16_t> fskCaller(const QByteArray& number, double dbfs) {
  std::vector<int16_t> out = silence(300);
  append(&out, atPeak(fsk(ADSI_STANDARD_CLASS, CLASS_MDMF_CALLERID,
                          {{MCLASS_DATETIME, "12131000"}, {MCLASS_CALLER_NUMBER, number}}),
                      dbfs));
  append(&out, silence(1500));
  return out;
}

std::vector<int16_t> dtmfCaller(const QString& keys, double dbfs) {
  std::vector<int16_t> out = silence(300);
  append(&out, dtmf(keys, 100, 100, dbfs));
  append(&out, silence(1500));
  return out;
}

}  // namespace

class TstLineInput : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    initRepeaterTests();
  }

  // Keys on one channel of the input are words of one line: the left
  // channel is the pair's first line, which announces itself as the left
  // channel; the right channel the second line.
  void lineIsItsChannel_data() {
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<QByteArray>("channelWord");
    for (int index = 0; index < 3; ++index) {
      const int first = pairTraits(index).firstLine;
      QTest::addRow("left channel, lines %d-%d", first, first + 1)
          << index << true << first << QByteArray("_CHANNEL->Left Channel");
      QTest::addRow("right channel, lines %d-%d", first, first + 1)
          << index << false << first + 1 << QByteArray("_CHANNEL->Right Channel");
    }
  }
  void lineIsItsChannel() {
    QFETCH(int, pairIndex);
    QFETCH(bool, left);
    QFETCH(int, lineNumber);
    QFETCH(QByteArray, channelWord);
    // At full volume the keys pass every window's level gate.
    ServerPair rig(pairIndex, QStringLiteral("Canais %1").arg(QTest::currentDataTag()),
                   [](SettingsFile& f, const QString& s) { f.writeInteger(s, QStringLiteral("Volume"), 100); });
    QVERIFY(rig.input.loaded());
    // The line data words of the start say which channel each line is.
    const QByteArray last = word(rig.firstLine + 1, "_SOURCE->");
    rig.form->FormCreate(lineMonitor().programFolder);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.form->TimerFecha.isActive(), 10000);
    QVERIFY(rig.pair->capture()->IsRecording());
    const QList<QByteArray> started = rig.wordsUntil(last);
    QVERIFY(started.endsWith(last));
    QVERIFY(started.contains(word(lineNumber, channelWord)));

    std::vector<int16_t> keys = silence(300);
    append(&keys, dtmf(QStringLiteral("159"), 200, 200, -6));
    append(&keys, silence(1000));
    if (left)
      rig.play(keys, {});
    else
      rig.play({}, keys);
    const QList<QByteArray> heard = rig.wordsUntil(word(lineNumber, "_DMTFKEY->9"));
    QList<QByteArray> keyWords;
    for (const QByteArray& d : heard)
      if (d.contains("_DMTFKEY")) keyWords << d;
    QCOMPARE(keyWords, (QList<QByteArray>{word(lineNumber, "_DMTFKEY->1"), word(lineNumber, "_DMTFKEY->5"),
                                          word(lineNumber, "_DMTFKEY->9")}));
    rig.pair->BnStopClick();
  }

  // The volume is a position of a control linear in amplitude (25: -12 dB,
  // 100: 0 dB). The input has the volume the window shows from the start of
  // capture on, and keeps it through the automatic volume push, "Aplicar"
  // and a stop and start: callers are heard with the stored volume each
  // time.
  void inputHasTheShownVolume_data() {
    QTest::addColumn<int>("stored");  // -1: none, the default
    QTest::addColumn<int>("position");
    QTest::newRow("default") << -1 << 25;
    QTest::newRow("stored 90") << 90 << 90;
  }
  void inputHasTheShownVolume() {
    QFETCH(int, stored);
    QFETCH(int, position);
    ServerPair rig(0, QStringLiteral("Volume %1").arg(QTest::currentDataTag()),
                   [stored](SettingsFile& f, const QString& s) {
                     if (stored >= 0) f.writeInteger(s, QStringLiteral("Volume"), stored);
                   });
    QVERIFY(rig.input.loaded());
    // Worked out apart from the code: the position times 655 of 65535, as amplitude.
    const double db = 20 * std::log10(position * 655 / 65535.0);
    QVERIFY(rig.start());
    const auto shownAndHeld = [&] {
      return rig.form->Track1->value() == position && rig.form->lbVol->text() == QString::number(position) + u'%' &&
             std::abs(rig.inputDb() - db) < 0.1;
    };
    QVERIFY2(shownAndHeld(), qPrintable(QStringLiteral("%1 dB").arg(rig.inputDb())));

    int caller = 0;
    // Speech for the automatic push, then a DTMF caller at -6.5 dBFS a tone
    // and a Bell 202 caller at -10 dBFS, each with a number of its own.
    const auto hearsCallers = [&](int speechMs) {
      std::vector<int16_t> line1 = voice(speechMs, -10);
      const QByteArray dtmfNumber = QByteArray::number(11 + caller) + "33334444";
      append(&line1, dtmfCaller(QStringLiteral("A1") + QString::fromLatin1(dtmfNumber) + u'C', -6.5));
      const QByteArray fskTail = "5555-666" + QByteArray::number(caller);
      append(&line1, fskCaller("21" + fskTail.left(4) + fskTail.right(4), -10));
      ++caller;
      rig.play(line1, {});
      const QByteArray dtmfIndex = word(1, "_INDEX_PHONE->" + dtmfNumber);
      const QList<QByteArray> heard = rig.wordsUntil("L1_NUMBER_FORMAT_FSK->");
      if (!heard.contains(dtmfIndex) || heard.isEmpty() || !heard.last().contains(fskTail)) {
        qWarning() << heard.mid(2);
        return false;
      }
      return true;
    };
    // Seven seconds of speech: more than the hundred level readings of the push.
    QVERIFY(hearsCallers(7000));
    QVERIFY2(shownAndHeld(), qPrintable(QStringLiteral("%1 dB").arg(rig.inputDb())));

    // Configured: "Aplicar" saves the volume and arms the push again.
    rig.form->btApply1->setEnabled(true);
    rig.form->btApply1->click();
    QCOMPARE(rig.files->IniConfigGlobal.readInteger(QStringLiteral("LINHAS_1e2"), QStringLiteral("Volume"), -1),
             position);
    QVERIFY(hearsCallers(7000));
    QVERIFY2(shownAndHeld(), qPrintable(QStringLiteral("%1 dB").arg(rig.inputDb())));

    // Restarted, after something else set the input to its full volume.
    rig.form->BnStop->click();
    QTRY_VERIFY(rig.form->BnStart->isEnabled());
    QVERIFY(pactl({QStringLiteral("set-source-volume"), rig.input.source(), QStringLiteral("100%")}));
    rig.form->BnStart->click();
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY2(shownAndHeld(), qPrintable(QStringLiteral("%1 dB").arg(rig.inputDb())));
    QVERIFY(hearsCallers(1000));
    rig.pair->BnStopClick();
  }

  // Callers as quiet as exchanges send them, at the stored volume (25:
  // -12 dB): a pair just started, then configured ("Aplicar"), then
  // restarted identifies each. The sounds are made apart from the decoders:
  // DTMF from two sines (the level is each tone's), FSK from a modulator of
  // the test's own.
  // The windows of lines 3 to 6 gate keys on each line of their own.
  void quietCallersIdentified_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("dbfs");
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<int>("line");
    for (const char* kind : {"DTMF", "Bell 202 MDMF", "V.23 SDMF"})
      for (double dbfs : {-10.0, -15.0, -20.0, -25.0})
        QTest::addRow("%s at %g dBFS", kind, dbfs) << QString::fromLatin1(kind) << dbfs << 0 << 1;
    for (int line : {1, 2})
      for (double dbfs : {-10.0, -25.0})
        QTest::addRow("DTMF at %g dBFS on line %d", dbfs, 2 + line) << QStringLiteral("DTMF") << dbfs << 1 << line;
  }
  void quietCallersIdentified() {
    QFETCH(QString, kind);
    QFETCH(double, dbfs);
    QFETCH(int, pairIndex);
    QFETCH(int, line);
    ServerPair rig(pairIndex, QStringLiteral("Baixo %1").arg(QTest::currentDataTag()));
    QVERIFY(rig.input.loaded());
    QVERIFY(rig.start());

    // Caller n has a number of its own; its index (area code and number)
    // is worked out here from the number normalisation (local area code 11).
    const auto identifies = [&](int n) {
      const QByteArray number = "3333444" + QByteArray::number(n);
      std::vector<int16_t> line1 = silence(300);
      QByteArray index;
      if (kind == QLatin1String("DTMF")) {
        // Category 1, area code 21.
        append(&line1, dtmfTones(QStringLiteral("A121") + QString::fromLatin1(number) + u'C', 100, 100, dbfs));
        index = "21" + number;
      } else {
        const QByteArray when = "12131000";
        const bool bell = kind.startsWith(QLatin1String("Bell"));
        const QByteArray message = bell ? callerMessage(0x80, "\x01\x08" + when + "\x02" + char(number.size()) + number)
                                        : callerMessage(0x04, when + number);
        append(&line1, fskSent(message, bell ? 1200 : 1300, bell ? 2200 : 2100, dbfs));
        index = "11" + number;
      }
      append(&line1, silence(1500));
      if (line == 1)
        rig.play(line1, {});
      else
        rig.play({}, line1);
      const QByteArray expected = word(rig.firstLine + line - 1, "_INDEX_PHONE->" + index);
      const QList<QByteArray> heard = rig.wordsUntil(expected);
      if (heard.contains(expected)) return true;
      qWarning() << heard.mid(2);
      return false;
    };
    QVERIFY(identifies(1));

    rig.form->btApply1->setEnabled(true);
    rig.form->btApply1->click();
    QVERIFY(identifies(2));

    rig.form->BnStop->click();
    QTRY_VERIFY(rig.form->BnStart->isEnabled());
    rig.form->BnStart->click();
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY(identifies(3));
    rig.pair->BnStopClick();
  }

  // Rings at the stored volume (25: -12 dB), on both lines of each pair:
  // three one-second bursts four seconds apart count 1, 2 and 3 on each
  // line, right after the start, after "Aplicar" and after a restart, at the
  // usual ring frequencies and from as loud as an input takes down to
  // -20 dBFS peak. Speech and a dial tone as loud count none; the dial tone
  // is recognised once, as the line's status says it. Each sound
  // ends in more silence than a cadence's pause (the call's ringing is
  // over) and a key on each line that marks the end of what it heard.
  void ringsCountedAtTheStoredVolume_data() {
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<QString>("sound");
    // Per phase (start, "Aplicar", restart): frequency (Hz) and peak (dBFS).
    QTest::addColumn<QList<QPointF>>("phases");
    QTest::addColumn<int>("rings");
    QTest::addColumn<int>("dialTones");
    const QList<QPointF> rings[] = {
        {{25, -1}, {16, -20}, {50, -10}}, {{20, -20}, {50, -1}, {25, -10}}, {{50, -20}, {20, -1}, {16, -10}}};
    for (int index = 0; index < 3; ++index) {
      const int first = pairTraits(index).firstLine;
      QTest::addRow("rings, lines %d-%d", first, first + 1) << index << "ring" << rings[index] << 3 << 0;
    }
    const QList<QPointF> loud{{0, -1}, {0, -6}, {0, -10}};
    QTest::newRow("speech, lines 1-2") << 0 << "speech" << loud << 0 << 0;
    QTest::newRow("dial tone, lines 3-4") << 1 << "dial tone" << loud << 0 << 1;
  }
  void ringsCountedAtTheStoredVolume() {
    QFETCH(int, pairIndex);
    QFETCH(QString, sound);
    QFETCH(QList<QPointF>, phases);
    QFETCH(int, rings);
    QFETCH(int, dialTones);
    ServerPair rig(pairIndex, QStringLiteral("Toque %1").arg(QTest::currentDataTag()));
    QVERIFY(rig.input.loaded());
    QVERIFY(rig.start());

    const auto counts = [&](const QPointF& phase) {
      std::vector<int16_t> line = silence(300);
      if (sound == QLatin1String("ring")) {
        for (int burst = 0; burst < 3; ++burst) {
          if (burst > 0) append(&line, silence(4000));
          append(&line, tone(phase.x(), 1000, phase.y()));
        }
      } else if (sound == QLatin1String("speech")) {
        append(&line, voice(11000, phase.y()));
      } else {
        append(&line, tone(425, 11000, phase.y()));
      }
      append(&line, silence(7000));
      append(&line, dtmf(QStringLiteral("5"), 100, 100, -10));
      append(&line, silence(300));
      rig.play(line, line);
      QList<QByteArray> expected[2];
      for (int n = 1; n <= rings; ++n)
        for (int l = 0; l < 2; ++l) expected[l] << word(rig.firstLine + l, "_RING_COUNT->" + QByteArray::number(n));
      for (int n = 0; n < dialTones; ++n)
        for (int l = 0; l < 2; ++l) expected[l] << word(rig.firstLine + l, "_STATUS_DIALTONE");
      QList<QByteArray> heard[2];
      if (!rig.ringWordsUntilKeys(heard)) return false;
      for (int l = 0; l < 2; ++l)
        if (heard[l] != expected[l]) {
          qWarning() << phase << "line" << rig.firstLine + l << heard[l];
          return false;
        }
      return true;
    };
    QVERIFY(counts(phases[0]));

    rig.form->btApply1->setEnabled(true);
    rig.form->btApply1->click();
    QVERIFY(counts(phases[1]));

    rig.form->BnStop->click();
    QTRY_VERIFY(rig.form->BnStart->isEnabled());
    rig.form->BnStart->click();
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY(counts(phases[2]));
    rig.pair->BnStopClick();
  }

  // Only rings count, at the stored volume (25) and at the full volume a
  // dial tone raises the input to. On both lines of each pair, rings as
  // quiet as -24 dBFS peak count 1, 2 and 3, and mains hum with its
  // harmonics at -20 dBFS, music and speech after them count none: right
  // after the start, after "Aplicar" and after a restart; then twenty
  // seconds of a dial tone at -20 dBFS, as every call brings, take the
  // automatic volume to 100, and the same holds there.
  void onlyRingsCountAtEveryVolume_data() {
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<double>("leftHz");
    QTest::addColumn<double>("rightHz");
    const double rings[][2] = {{20, 25}, {16, 50}, {25, 20}};
    for (int index = 0; index < 3; ++index) {
      const int first = pairTraits(index).firstLine;
      QTest::addRow("%g and %g Hz, lines %d-%d", rings[index][0], rings[index][1], first, first + 1)
          << index << rings[index][0] << rings[index][1];
    }
  }
  void onlyRingsCountAtEveryVolume() {
    QFETCH(int, pairIndex);
    QFETCH(double, leftHz);
    QFETCH(double, rightHz);
    ServerPair rig(pairIndex, QStringLiteral("Toques %1").arg(QTest::currentDataTag()));
    QVERIFY(rig.input.loaded());
    QVERIFY(rig.start());

    const auto onlyRings = [&](const char* phase, double humHz) {
      std::vector<int16_t> lines[2];
      for (int l = 0; l < 2; ++l) {
        std::vector<int16_t>& line = lines[l];
        line = silence(300);
        for (int burst = 0; burst < 3; ++burst) {
          if (burst > 0) append(&line, silence(4000));
          append(&line, tone(l == 0 ? leftHz : rightHz, 1000, -24));
        }
        append(&line, silence(1500));
        append(&line, hum(humHz, 6000, -20));
        append(&line, silence(500));
        append(&line, music(8000, -6));
        append(&line, silence(500));
        append(&line, voice(4000, -6));
        append(&line, silence(1000));
        append(&line, dtmf(QStringLiteral("5"), 100, 100, -10));
        append(&line, silence(300));
      }
      rig.play(lines[0], lines[1]);
      QList<QByteArray> heard[2];
      if (!rig.ringWordsUntilKeys(heard)) return false;
      for (int l = 0; l < 2; ++l) {
        QList<QByteArray> expected;
        for (int n = 1; n <= 3; ++n) expected << word(rig.firstLine + l, "_RING_COUNT->" + QByteArray::number(n));
        if (heard[l] != expected) {
          qWarning() << phase << "line" << rig.firstLine + l << heard[l];
          return false;
        }
      }
      return true;
    };
    QVERIFY(onlyRings("start", 50));

    rig.form->btApply1->setEnabled(true);
    rig.form->btApply1->click();
    QVERIFY(onlyRings("Aplicar", 60));

    rig.form->BnStop->click();
    QTRY_VERIFY(rig.form->BnStart->isEnabled());
    rig.form->BnStart->click();
    QVERIFY(rig.pair->capture()->IsRecording());
    QVERIFY(onlyRings("restart", 50));

    std::vector<int16_t> lifted = tone(425, 20000, -20);
    append(&lifted, silence(1500));
    append(&lifted, dtmf(QStringLiteral("5"), 100, 100, -10));
    append(&lifted, silence(300));
    rig.play(lifted, lifted);
    QList<QByteArray> heard[2];
    QVERIFY(rig.ringWordsUntilKeys(heard));
    for (int l = 0; l < 2; ++l) {
      heard[l].removeAll(word(rig.firstLine + l, "_STATUS_DIALTONE"));
      QCOMPARE(heard[l], QList<QByteArray>());
    }
    QCOMPARE(rig.form->Track1->value(), 100);
    QVERIFY2(std::abs(rig.inputDb()) < 0.1, qPrintable(QStringLiteral("%1 dB").arg(rig.inputDb())));
    QVERIFY(onlyRings("full volume", 60));
    rig.pair->BnStopClick();
  }
};

FRUMENTO_TEST_MAIN(TstLineInput)
#include "tst_lineinput.moc"
