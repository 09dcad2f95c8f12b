/*
 * Tests ToneDecoder, which turns 16-bit line audio into events: DTMF keys, FSK caller records,
 * custom tones and spectrum frames. The helpers feed sounds built by LineSounds into a decoder in
 * fixed pieces and filter the resulting events by kind. Positions are counted in samples: 20 ms is
 * 160 samples, so the sound runs at 8000 samples a second. The tests check which events come out,
 * their levels, record fields and positions. They also check that parseCallerMessage stays within
 * the bytes it is given, and that reset() drops a half-heard key and restarts the position count.
 */
#include <QtTest>

#include "audio/ToneDecoder.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"

using namespace linesounds;

namespace {
// Feeds the sound in 512-sample pieces, with a shorter last piece, so detection has to span piece
// boundaries. Spectrum conversion is on, so spectrum events are mixed into the output.
std::vector<DecoderEvent> decode(const std::vector<int16_t>& sound, const std::vector<CustomTone>& tones = {}) {
  ToneDecoder d;
  d.setSpectrumConversion(true);
  for (const CustomTone& t : tones) d.addCustomTone(t);
  std::vector<DecoderEvent> out;
  for (size_t at = 0; at < sound.size(); at += 512)
    d.process(sound.data() + at, int(std::min<size_t>(512, sound.size() - at)), 1, &out);
  return out;
}

// Keeps events of one kind, in the order the decoder produced them.
std::vector<DecoderEvent> only(const std::vector<DecoderEvent>& all, DecoderEvent::Kind kind) {
  std::vector<DecoderEvent> out;
  for (const DecoderEvent& e : all)
    if (e.kind == kind) out.push_back(e);
  return out;
}

// Joins the keys of the DTMF events into a string, for comparison with what was sent.
QString keys(const std::vector<DecoderEvent>& all) {
  QString s;
  for (const DecoderEvent& e : only(all, DecoderEvent::Dtmf)) s += QChar(e.key);
  return s;
}

// The tone sets a line-pair window defines.
std::vector<CustomTone> simpleSet() {
  // Going by the rows of customTones, the fields read as: id, least duration in ms, pause needed
  // before a repeat, two frequencies in Hz, and a least level in dB. Tone 1 is 420 Hz for 400 ms
  // at no less than -20 dB. Tones 3 and 4 are the same 20 Hz, placed in one frequency field or the
  // other, with a 200 ms duration.
  return {{1, 400, 0, 420, 420, -20}, {3, 200, 0, 20, 0, -9}, {4, 200, 0, 0, 20, -9}};
}
std::vector<CustomTone> hookSet() {
  // Tone 1 asks for a 40 ms pause before it may count again. Tones 2 and 3 ask for none.
  return {{1, 40, 40, 484, 0, -12}, {2, 100, 0, 2969, 0, -12}, {3, 60, 0, 2656, 0, -12}};
}

std::vector<int16_t> join(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<int16_t> out;
  for (const auto& p : parts) append(&out, p);
  return out;
}
}  // namespace

// Lets these types serve as QTest data columns.
Q_DECLARE_METATYPE(std::vector<int16_t>)
Q_DECLARE_METATYPE(std::vector<CustomTone>)
Q_DECLARE_METATYPE(CallerRecord)

class TstToneDecoder : public QObject {
  Q_OBJECT
 private slots:
  void dtmfKeys_data() {
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("toneMs");
    QTest::addColumn<double>("dbfs");
    // Second and third values are tone and gap lengths in ms. The quick row uses 50 ms of each.
    QTest::newRow("every key") << "0123456789*#ABCD" << 70 << -10.0;
    QTest::newRow("caller-ID adapter, quick") << "A1133334444C" << 50 << -10.0;
    QTest::newRow("quiet line") << "A21987654321C" << 70 << -28.0;
  }
  void dtmfKeys() {
    QFETCH(QString, sent);
    QFETCH(int, toneMs);
    QFETCH(double, dbfs);
    // Silence on both sides lets the first key start cleanly and the last one end.
    const auto events = decode(join({silence(200), dtmf(sent, toneMs, toneMs, dbfs), silence(200)}));
    QCOMPARE(keys(events), sent);
  }

  // A key carries the level of its own sound: two tones at L dBFS each
  // stand at L + 3 dB, whatever the silence around the key.
  void keyLevel_data() {
    QTest::addColumn<double>("dbfs");
    QTest::addColumn<int>("toneMs");
    for (double dbfs : {-6.0, -22.0, -37.0})
      for (int toneMs : {50, 100}) QTest::addRow("%g dBFS a tone, %d ms", dbfs, toneMs) << dbfs << toneMs;
  }
  void keyLevel() {
    QFETCH(double, dbfs);
    QFETCH(int, toneMs);
    const auto found =
        only(decode(join({silence(230), dtmfTones(QStringLiteral("159"), toneMs, toneMs, dbfs), silence(200)})),
             DecoderEvent::Dtmf);
    QCOMPARE(keys(found), QStringLiteral("159"));
    // Two tones of equal power add 10·log10(2) ≈ 3.01 dB. At -22 dBFS each, the key should read
    // about -18.99 dB, within 0.5 dB.
    const double expected = dbfs + 10 * std::log10(2.0);
    for (const DecoderEvent& e : found)
      QVERIFY2(std::abs(e.levelDb - expected) < 0.5, qPrintable(QStringLiteral("%1 dB").arg(e.levelDb)));
  }

  void fskCallerRecords_data() {
    QTest::addColumn<std::vector<int16_t>>("sound");
    QTest::addColumn<CallerRecord>("expected");
    // The decoder turns the date field's month-day-hour-minute order into day/month hour:minute:
    // "03151405" becomes "15/03 14:05".
    CallerRecord full{QStringLiteral("PIZZARIA BELLA"), QStringLiteral("2132321010"), QString(),
                      QStringLiteral("15/03 14:05")};
    QTest::newRow("V.23, ETSI fields") << fsk(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID,
                                              {{CLIP_CALLTYPE, QByteArray("\x01", 1)},
                                               {CLIP_DATETIME, "03151405"},
                                               {CLIP_CALLER_NUMBER, "2132321010"},
                                               {CLIP_CALLER_NAME, "PIZZARIA BELLA"}})
                                       << full;
    QTest::newRow("Bell 202, multiple data") << fsk(ADSI_STANDARD_CLASS, CLASS_MDMF_CALLERID,
                                                    {{MCLASS_DATETIME, "03151405"},
                                                     {MCLASS_CALLER_NUMBER, "2132321010"},
                                                     {MCLASS_CALLER_NAME, "PIZZARIA BELLA"}})
                                             << full;
    QTest::newRow("Bell 202, single data")
        << fsk(ADSI_STANDARD_CLASS, CLASS_SDMF_CALLERID, {{0, "12242359"}, {0, "11987654321"}})
        << CallerRecord{QString(), QStringLiteral("11987654321"), QString(), QStringLiteral("24/12 23:59")};
    // The absence field leaves the caller number empty, while the called number is still reported.
    QTest::newRow("V.23, number withheld, called number")
        << fsk(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID,
               {{CLIP_DATETIME, "01010000"}, {CLIP_ABSENCE1, "P"}, {CLIP_DIALED_NUMBER, "3233"}})
        << CallerRecord{QString(), QString(), QStringLiteral("3233"), QStringLiteral("01/01 00:00")};
    // Made by the test's own modulator, as quiet as the decoder hears a
    // caller sent at -25 dBFS through the default volume (-12 dB).
    const CallerRecord quiet{QString(), QStringLiteral("33334444"), QString(), QStringLiteral("13/12 10:00")};
    // fskSent takes the two signalling frequencies: 1200/2200 Hz for Bell 202 and 1300/2100 Hz for
    // V.23. All four rows built this way expect the same record.
    QTest::newRow("Bell 202, multiple data, at -37 dBFS")
        << fskSent(callerMessage(CLASS_MDMF_CALLERID, QByteArray("\x01\x08"
                                                                 "12131000\x02\x08"
                                                                 "33334444")),
                   1200, 2200, -37)
        << quiet;
    QTest::newRow("V.23, single data, at -37 dBFS")
        << fskSent(callerMessage(CLASS_SDMF_CALLERID, "1213100033334444"), 1300, 2100, -37) << quiet;
    // As loud as an input takes: clipped on its way to the receivers.
    QTest::newRow("Bell 202, multiple data, at -1 dBFS")
        << fskSent(callerMessage(CLASS_MDMF_CALLERID, QByteArray("\x01\x08"
                                                                 "12131000\x02\x08"
                                                                 "33334444")),
                   1200, 2200, -1)
        << quiet;
    QTest::newRow("V.23, single data, at -1 dBFS")
        << fskSent(callerMessage(CLASS_SDMF_CALLERID, "1213100033334444"), 1300, 2100, -1) << quiet;
  }
  void fskCallerRecords() {
    QFETCH(std::vector<int16_t>, sound);
    QFETCH(CallerRecord, expected);
    const auto records = only(decode(join({silence(300), sound, silence(300)})), DecoderEvent::CallerId);
    QCOMPARE(records.size(), size_t(1));
    QCOMPARE(records[0].caller.name, expected.name);
    QCOMPARE(records[0].caller.callerNumber, expected.callerNumber);
    QCOMPARE(records[0].caller.calledNumber, expected.calledNumber);
    QCOMPARE(records[0].caller.dateTime, expected.dateTime);
  }

  // Records whose lengths promise more than they hold: the parser reads
  // only what the receiver handed over (a buffer of that size exactly, so
  // that the sanitizer run sees a byte read past it).
  void callerMessageBounds_data() {
    QTest::addColumn<int>("standard");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("dateTime");
    const auto row = [](const char* name, int standard, const char* bytes, bool taken, const char* number = "",
                        const char* dateTime = "") {
      QTest::newRow(name) << standard << QByteArray(bytes) << taken << QString::fromLatin1(number)
                          << QString::fromLatin1(dateTime);
    };
    const int bell = ADSI_STANDARD_CLASS, etsi = ADSI_STANDARD_CLIP;
    row("type only", bell, "\x80", false);
    // Rows that are not taken expect an empty number and date. "single data, longer than sent" is
    // still taken: its date comes from the first eight digits and its number from the two that
    // follow.
    row("single data, date cut short", bell,
        "\x04\x08"
        "1224",
        false);
    row("single data, longer than sent", bell,
        "\x04\x20"
        "1224235911",
        true, "11", "24/12 23:59");
    row("multiple data, longer than sent", bell,
        "\x80\xff\x02\x04"
        "3233",
        true, "3233");
    row("field longer than the record", etsi,
        "\x80\x0a\x02\x0a"
        "3333",
        false);
    row("field header cut at the end", etsi,
        "\x80\x04\x02\x01"
        "X\x07",
        true, "X");
    row("single data in the European standard", etsi,
        "\x04\x0a"
        "1224235911",
        false);
  }
  void callerMessageBounds() {
    QFETCH(int, standard);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QFETCH(QString, number);
    QFETCH(QString, dateTime);
    // A heap buffer of exactly the message length, with no terminator or slack after the last
    // byte.
    const auto exact = std::make_unique<uint8_t[]>(size_t(bytes.size()));
    std::copy(bytes.cbegin(), bytes.cend(), exact.get());
    CallerRecord record;
    // The return value says whether the record was taken. Its fields are compared even when it was
    // not.
    QCOMPARE(parseCallerMessage(standard, exact.get(), int(bytes.size()), &record), taken);
    QCOMPARE(record.callerNumber, number);
    QCOMPARE(record.dateTime, dateTime);
  }

  // A record spoilt on the line is not reported.
  void damagedFskIsDropped() {
    auto sound = fsk(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID, {{CLIP_CALLER_NUMBER, "2132321010"}});
    // Overwrites 200 samples, from 600 to 400 before the end of the FSK burst, with a fixed
    // pattern spread between -10000 and 9999.
    for (size_t i = sound.size() - 600; i < sound.size() - 400; ++i) sound[i] = int16_t(i * 7919 % 20000 - 10000);
    QVERIFY(only(decode(join({silence(300), sound, silence(300)})), DecoderEvent::CallerId).empty());
  }

  void customTones_data() {
    QTest::addColumn<std::vector<CustomTone>>("tones");
    QTest::addColumn<std::vector<int16_t>>("sound");
    QTest::addColumn<QList<int>>("expected");
    // A tone that needs no pause counts again each 400 ms it goes on.
    QTest::newRow("dial tone") << simpleSet() << join({silence(100), tone(425, 1000, -10)}) << QList<int>{1, 1};
    QTest::newRow("steady dial tone") << simpleSet() << tone(420, 3000, -12) << QList<int>(7, 1);
    QTest::newRow("dial tone too quiet") << simpleSet() << tone(425, 1000, -30) << QList<int>{};
    QTest::newRow("dial tone too short") << simpleSet() << tone(425, 300, -10) << QList<int>{};
    // The 500 ms gap lets the second tone count anew. Each 600 ms tone counts once.
    QTest::newRow("two dial tones") << simpleSet() << join({tone(425, 600, -10), silence(500), tone(425, 600, -10)})
                                    << QList<int>{1, 1};
    // A 22 Hz ring meets both tone 3 and tone 4 every 200 ms, which gives five alternating pairs
    // in 1000 ms.
    QTest::newRow("ring") << simpleSet() << tone(22, 1000, -3) << QList<int>{3, 4, 3, 4, 3, 4, 3, 4, 3, 4};
    // Ring generators run at 16 2/3 to 25 Hz; 50 Hz rings are told by the spectrum.
    for (double hz : {16.0, 25.0})
      QTest::newRow(qPrintable(QStringLiteral("ring at %1 Hz").arg(hz)))
          << simpleSet() << tone(hz, 1000, -6) << QList<int>{3, 4, 3, 4, 3, 4, 3, 4, 3, 4};
    // -12 dB is quieter than the -9 dB floor of the ring tones.
    QTest::newRow("ring too quiet") << simpleSet() << tone(25, 1000, -12) << QList<int>{};
    QTest::newRow("50 Hz is no ring tone") << simpleSet() << tone(50, 1000, -3) << QList<int>{};
    QTest::newRow("keys are no dial tone")
        << simpleSet() << dtmf(QStringLiteral("0123456789"), 100, 50) << QList<int>{};
    // A 1336 Hz component added under the dial tone suppresses it.
    QTest::newRow("dial tone under a key") << simpleSet() << join({tone(425, 500, -10, 1336)}) << QList<int>{};
    QTest::newRow("hook beeps, apart") << hookSet()
                                       << join({tone(484, 60, -6), silence(100), tone(484, 60, -6), silence(100),
                                                tone(484, 60, -6), silence(100)})
                                       << QList<int>{1, 1, 1};
    // A tone that needs a pause is not heard again while it lasts.
    QTest::newRow("hook beep held") << hookSet() << join({tone(484, 500, -6), silence(100)}) << QList<int>{1};
    // A 10 ms gap is shorter than the 40 ms pause tone 1 needs, so the second beep is not counted.
    QTest::newRow("hook beeps, too close")
        << hookSet() << join({tone(484, 60, -6), silence(10), tone(484, 60, -6), silence(100)}) << QList<int>{1};
    // Tone 2 and tone 3 need no pause, so each is reported once in sequence.
    QTest::newRow("hook down") << hookSet() << join({tone(2969, 150, -6), tone(2656, 100, -6), silence(100)})
                               << QList<int>{2, 3};
  }
  void customTones() {
    QFETCH(std::vector<CustomTone>, tones);
    QFETCH(std::vector<int16_t>, sound);
    QFETCH(QList<int>, expected);
    QList<int> heard;
    for (const DecoderEvent& e : only(decode(sound, tones), DecoderEvent::Tone)) heard << e.toneId;
    QCOMPARE(heard, expected);
  }

  void toneWithoutFrequencyIsRefused() {
    ToneDecoder d;
    // Two zero frequencies are refused, and so is a 4500 Hz frequency. A single frequency in the
    // second slot is accepted.
    QVERIFY(!d.addCustomTone({9, 100, 0, 0, 0, -20}));
    QVERIFY(!d.addCustomTone({9, 100, 0, 4500, 0, -20}));
    QVERIFY(d.addCustomTone({9, 100, 0, 0, 350, -20}));
  }

  void spectrumPeaksAndLevel_data() {
    QTest::addColumn<std::vector<int16_t>>("sound");
    QTest::addColumn<double>("peak1");
    QTest::addColumn<double>("peak2");
    QTest::addColumn<double>("level");
    // Each row gives expected peaks in Hz (0 when there is no second peak) and the level in dB.
    // Two tones at -10 dB each read about -7 dB. Silence reads the -100 dB floor.
    QTest::newRow("dial tone") << tone(425, 128, -10) << 425.0 << 0.0 << -10.0;
    QTest::newRow("two tones") << tone(700, 128, -10, 1200) << 700.0 << 1200.0 << -7.0;
    QTest::newRow("ring band") << tone(50, 128, -3) << 50.0 << 0.0 << -3.0;
    QTest::newRow("Brazilian ring") << tone(25, 128, -3) << 25.0 << 0.0 << -3.0;
    QTest::newRow("full scale") << tone(1000, 128, 0) << 1000.0 << 0.0 << 0.0;
    QTest::newRow("silence") << silence(128) << 0.0 << 0.0 << -100.0;
  }
  void spectrumPeaksAndLevel() {
    QFETCH(std::vector<int16_t>, sound);
    QFETCH(double, peak1);
    QFETCH(double, peak2);
    QFETCH(double, level);
    // 128 ms: six frames of 20 ms, the last over the whole sound.
    const auto frames = only(decode(sound), DecoderEvent::Spectrum);
    // 128 ms is 1024 samples, which yields six frames of 160 samples (1024 / 160 = 6.4).
    QCOMPARE(frames.size(), size_t(6));
    const DecoderEvent& f = frames.back();
    // Two tones of the same level may come in either order.
    const double a = std::abs(f.peak1 - peak1) + std::abs(f.peak2 - peak2);
    const double b = std::abs(f.peak1 - peak2) + std::abs(f.peak2 - peak1);
    QVERIFY2(std::min(a, b) <= 8, qPrintable(QStringLiteral("%1 %2").arg(f.peak1).arg(f.peak2)));
    QVERIFY2(std::abs(f.levelDb - level) <= 0.3, qPrintable(QString::number(f.levelDb)));
    // The level never exceeds 0 dB, even for a full-scale tone.
    QVERIFY(f.levelDb <= 0);
  }

  // Fifty spectrum frames a second, whatever the pieces the capture hands
  // over (its buffer choices), each placed at the end of its 20 ms.
  void spectrumFramesEvery20ms_data() {
    QTest::addColumn<int>("piece");
    QTest::newRow("1024-byte stereo buffers") << 256;
    QTest::newRow("2048-byte stereo buffers") << 512;
    QTest::newRow("4096-byte stereo buffers") << 1024;
    QTest::newRow("odd pieces") << 333;
  }
  void spectrumFramesEvery20ms() {
    QFETCH(int, piece);
    // 2000 ms is 16000 samples, or 100 frames of 160 samples.
    const std::vector<int16_t> sound = tone(50, 2000, -3);
    ToneDecoder d;
    d.setSpectrumConversion(true);
    std::vector<DecoderEvent> out;
    // Feeds the sound in pieces of the row's size. The 333-sample pieces do not line up with the
    // 160-sample frames.
    for (size_t at = 0; at < sound.size(); at += size_t(piece))
      d.process(sound.data() + at, int(std::min<size_t>(size_t(piece), sound.size() - at)), 1, &out);
    const auto frames = only(out, DecoderEvent::Spectrum);
    QCOMPARE(frames.size(), size_t(100));
    // Frame i is placed at the end of its 20 ms: 160, 320, and so on up to 16000.
    for (size_t i = 0; i < frames.size(); ++i) QCOMPARE(frames[i].position, qint64(160 * (i + 1)));
  }

  // Keys, a caller record, a tone and keys again come out in the order of
  // the line, each placed where its signal was.
  void eventsInLineOrder() {
    std::vector<int16_t> sound = silence(200);
    const size_t keysAt = sound.size();
    append(&sound, dtmf(QStringLiteral("A12C")));
    const size_t fskAt = sound.size();
    append(&sound, fsk(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID, {{CLIP_CALLER_NUMBER, "3232"}}));
    const size_t toneAt = sound.size();
    append(&sound, tone(425, 800, -10));
    const size_t lastAt = sound.size();
    append(&sound, join({silence(200), dtmf(QStringLiteral("5")), silence(200)}));
    const size_t end = sound.size();

    std::vector<DecoderEvent> events;
    for (const DecoderEvent& e : decode(sound, simpleSet()))
      if (e.kind != DecoderEvent::Spectrum) events.push_back(e);
    // Seven events: the four keys "A12C", one caller record, one tone, and the final "5".
    QCOMPARE(events.size(), size_t(7));
    const std::vector<std::pair<DecoderEvent::Kind, std::pair<size_t, size_t>>> expected{
        {DecoderEvent::Dtmf, {keysAt, fskAt}},     {DecoderEvent::Dtmf, {keysAt, fskAt}},
        {DecoderEvent::Dtmf, {keysAt, fskAt}},     {DecoderEvent::Dtmf, {keysAt, fskAt}},
        {DecoderEvent::CallerId, {fskAt, toneAt}}, {DecoderEvent::Tone, {toneAt, lastAt}},
        {DecoderEvent::Dtmf, {lastAt, end}}};
    for (size_t i = 0; i < events.size(); ++i) {
      QCOMPARE(events[i].kind, expected[i].first);
      // Each event must fall after the start of its segment and no more than 800 samples (100 ms)
      // after its end. Positions must also never go back.
      QVERIFY2(events[i].position > qint64(expected[i].second.first) &&
                   events[i].position <= qint64(expected[i].second.second) + 800,
               qPrintable(QStringLiteral("event %1 at %2").arg(i).arg(events[i].position)));
      if (i > 0) QVERIFY(events[i].position >= events[i - 1].position);
    }
    QCOMPARE(keys(events), QStringLiteral("A12C5"));
    QCOMPARE(events[4].caller.callerNumber, QStringLiteral("3232"));
  }

  // A fresh start forgets a half-heard key and counts positions from zero.
  void resetStartsOver_data() {
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no reset: one key") << false << "1";
    QTest::newRow("reset between the halves") << true << "";
  }
  void resetStartsOver() {
    QFETCH(bool, reset);
    QFETCH(QString, expected);
    ToneDecoder d;
    std::vector<DecoderEvent> out;
    // A key long enough to be taken, but not its second half alone.
    const auto key = join({tone(697, 30, -10, 1209), silence(100)});
    // 15 ms of samples (120 samples), half of the key tone.
    const int half = int(tone(697, 15, -10).size());
    d.process(key.data(), half, 1, &out);
    if (reset) {
      // Resetting between the halves leaves only 15 ms of tone after the reset, which is too short
      // to be taken as a key.
      d.reset();
      QCOMPARE(d.position(), qint64(0));
    }
    d.process(key.data() + half, int(key.size()) - half, 1, &out);
    QCOMPARE(keys(out), expected);
  }
};

FRUMENTO_TEST_MAIN(TstToneDecoder)
#include "tst_tonedecoder.moc"
