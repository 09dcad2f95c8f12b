// The recordings of calls that follow one another on a line of each pair
// window, on an input of the test sound server: each is named after the
// caller it holds, and a caller on the privacy list names none.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <thread>

#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/PrivacyList.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/Mp3Length.h"
#include "tests/plugin-repeater/ServerPair.h"

using peer::word;
using namespace linesounds;

class TstRecordingNames : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    initRepeaterTests();
  }

  // Calls one after another on both lines of a pair, with ConfigPriv.ini
  // listing 11987650088 and automatic recording on. The callers: P, that
  // number as a DTMF caller (category 1, area code 11), whose call is never
  // recorded and after whom the next caller comes 2 s later; F, the Bell 202
  // MDMF caller 11987659001, and D, the DTMF caller 111987659002, each with
  // the speech of the call and the dial tone that ends it; d, D's call left
  // unanswered until the line forgets it; O, an outgoing call to 3232-1010;
  // "+" after a call: the next caller comes while its recording is still
  // open, with no dial tone between them. Each recording and every word
  // about it carry the number of the call it holds, the listed number
  // appears in none, and the call after a listed one is recorded. (The
  // other sequences of calls, on every line, are played faster than real
  // time in tst_callsequences.)
  void recordingNamedAfterItsCall_data() {
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<QString>("calls");
    for (const char* calls : {"PF", "PD", "FPD", "dO", "D+F", "PO"})
      for (int index : {0, 1, 2}) {
        // Lines 3-4 share every rule of lines 5-6: one order is enough there.
        if (index == 1 && qstrcmp(calls, "PF") != 0) continue;
        if (index == 2 && qstrcmp(calls, "PO") == 0) continue;
        const int first = pairTraits(index).firstLine;
        QTest::addRow("%s, lines %d-%d", calls, first, first + 1) << index << QString::fromLatin1(calls);
      }
  }
  void recordingNamedAfterItsCall() {
    QFETCH(int, pairIndex);
    QFETCH(QString, calls);
    const auto settings = [](SettingsFile& f, const QString& s) {
      f.writeBool(s, QStringLiteral("CheckAutoRec"), true);
      f.writeInteger(s, QStringLiteral("SpinMin"), 5);
    };
    ServerPair rig(pairIndex, QStringLiteral("Nomes %1").arg(QTest::currentDataTag()), settings);
    QVERIFY(rig.input.loaded());
    const QString priv = rig.dir.filePath(QStringLiteral("ConfigPriv.ini"));
    {
      QFile f(priv);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("[PRIVACIDADE]\r\n11987650088=1\r\n");
    }
    PrivacyList::loadProgramList(priv);
    const auto unlisted = qScopeGuard([] { lineMonitor().ListaPrivacidade.clear(); });
    QCOMPARE(lineMonitor().ListaPrivacidade, QStringList{QStringLiteral("11987650088")});
    QVERIFY(rig.start());

    const bool earlier = pairTraits(pairIndex).earlierDesign;
    // What each call's recording is named after, worked out from the number
    // rules: F is 11 digits with its category first (1, area code 19,
    // 8765-9001); D is shown 1(11)98765-9002, whose shown text without
    // parentheses is the caller number of the earlier windows' names; O is
    // 8 digits in the local area code 11, named on lines 1-2 as shown.
    const QString fName = QStringLiteral("RECEBIDA-(19)8765-9001");
    const QString dName =
        earlier ? QStringLiteral("RECEBIDA-(11)11198765-9002") : QStringLiteral("RECEBIDA-(11)98765-9002");
    const QString oName = earlier ? QStringLiteral("EFETUADA-(11)3232-1010") : QStringLiteral("EFETUADA-3232-1010");
    const auto dtmfD = [] { return dtmfTones(QStringLiteral("A111987659002C"), 100, 100, -10); };
    std::vector<int16_t> sound = silence(300);
    QStringList expected;
    for (qsizetype i = 0; i < calls.size(); ++i) {
      const QChar c = calls[i];
      if (c == u'+') continue;
      if (c == u'P') {
        append(&sound, dtmfTones(QStringLiteral("A111987650088C"), 100, 100, -10));
        append(&sound, silence(2000));
        continue;
      }
      if (c == u'd') {
        append(&sound, dtmfD());
        // More than the 20 s after which an identified call that was never
        // recorded is forgotten.
        append(&sound, silence(23000));
        continue;
      }
      if (c == u'F') {
        const QByteArray number = "11987659001";
        const QByteArray fields = QByteArray("\x01\x08") + "12131000" + '\x02' + char(number.size()) + number;
        append(&sound, fskSent(callerMessage(0x80, fields), 1200, 2200, -10));
        append(&sound, silence(500));
        expected << fName;
      } else if (c == u'D') {
        append(&sound, dtmfD());
        append(&sound, silence(500));
        expected << dName;
      } else {
        // The handset lifted, the number dialled, and the call answered once
        // the number is complete (7 quiet seconds on a second line).
        append(&sound, tone(425, 3000, -3));
        append(&sound, silence(1000));
        append(&sound, dtmfTones(QStringLiteral("32321010"), 100, 100, -10));
        append(&sound, silence(10000));
        expected << oName;
      }
      append(&sound, voice(8000, -10));
      if (i + 1 < calls.size() && calls[i + 1] == u'+') continue;
      append(&sound, silence(2000));
      append(&sound, tone(425, 3000, -3));
      append(&sound, silence(2000));
    }
    // A key on each line marks the end of what it heard.
    append(&sound, silence(1500));
    append(&sound, dtmfTones(QStringLiteral("#"), 100, 100, -10));
    append(&sound, silence(300));
    // The voice starts a recording in half-second ticks of real time.
    rig.play(sound, sound, true);

    // Words come at least every 30 s (the longest quiet is an unanswered call's).
    QList<QByteArray> recordingWords[2];
    bool ended[2] = {false, false};
    while (!(ended[0] && ended[1])) {
      const QByteArray d = rig.client.next(30000);
      if (d.isEmpty()) break;
      for (int l = 0; l < 2; ++l) {
        const QByteArray prefix = "&&L" + QByteArray::number(rig.firstLine + l);
        if (d == word(rig.firstLine + l, "_DMTFKEY->#")) ended[l] = true;
        if (d.startsWith(prefix + "_REC_FILE_")) recordingWords[l] << d;
      }
    }
    QVERIFY2(ended[0] && ended[1], "the end key never came");

    // A recording's name and its time: the time in front on lines 1-2, at
    // the end on the earlier windows.
    const QRegularExpression timed(earlier ? QStringLiteral("^(?<name>.*)-(?<time>\\d\\dh\\d\\dm\\d\\ds)\\.mp3$")
                                           : QStringLiteral("^(?<time>\\d\\dh\\d\\dm\\d\\ds)-(?<name>.*)\\.mp3$"));
    for (int l = 0; l < 2; ++l) {
      const QString lineFolder = QStringLiteral("/Linha%1(Linha %2)/").arg(rig.firstLine + l).arg(l + 1);
      QList<QStringList> made;  // time, name, file
      for (QDirIterator it(rig.dir.filePath(QStringLiteral("MP3")), {QStringLiteral("*.mp3")}, QDir::Files,
                           QDirIterator::Subdirectories);
           it.hasNext();) {
        const QString path = it.next();
        if (!path.contains(lineFolder)) continue;
        const QString file = QFileInfo(path).fileName();
        const QRegularExpressionMatch m = timed.match(file);
        made << QStringList{m.captured(u"time"), m.captured(u"name"), file};
      }
      std::sort(made.begin(), made.end());
      QStringList named, files;
      for (const QStringList& r : std::as_const(made)) {
        named << r[1];
        files << r[2];
      }
      QVERIFY2(named == expected, qPrintable(lineFolder + files.join(QStringLiteral(", "))));
      // Every word about a recording names its file: lines 1-2 announce the
      // start and the end of each, the earlier windows the start.
      QList<QPair<QByteArray, QByteArray>> wanted;  // the word, the file name it ends in
      for (const QString& f : std::as_const(files)) {
        wanted.append({"_REC_FILE_START->", '/' + f.toUtf8() + '#'});
        if (!earlier) wanted.append({"_REC_FILE_STOP->", '/' + f.toUtf8() + '#'});
      }
      QCOMPARE(recordingWords[l].size(), wanted.size());
      for (int i = 0; i < wanted.size(); ++i) {
        const QByteArray& w = recordingWords[l][i];
        QVERIFY2(w.contains(wanted[i].first) && w.contains(wanted[i].second) && !w.contains("0088"), w.constData());
      }
    }
    rig.pair->BnStopClick();
  }

  // Two outgoing calls one after another on both lines of the pair of lines
  // 1-2 at the pace of real sound, beside loops that keep two cores busy:
  // the dial tone after each call is heard, ends its recording, and the
  // next number is announced. (The same calls, with every speech and every
  // way the capture's buffers fall, are played faster than real time in
  // tst_dialtoneafterdialling.)
  void dialToneAfterEachOutgoingCall() {
    ServerPair rig(0, QStringLiteral("Discadas"), [](SettingsFile& f, const QString& s) {
      f.writeBool(s, QStringLiteral("CheckAutoRec"), true);
      f.writeInteger(s, QStringLiteral("SpinMin"), 5);
    });
    QVERIFY(rig.input.loaded());
    QVERIFY(rig.start());
    // The local area code that names a dialled number of 8 digits.
    lineMonitor().LocalAreaCode = QStringLiteral("11");
    std::vector<int16_t> sound = silence(1000);
    append(&sound, dtmfTones(QStringLiteral("A111987650088C"), 70, 70, -10));
    append(&sound, silence(3000));
    for (const char* number : {"32321001", "32322001"}) {
      append(&sound, tone(425, 3000, -10));
      append(&sound, silence(300));
      append(&sound, dtmfTones(QString::fromLatin1(number), 100, 100, -10));
      append(&sound, silence(800));
      append(&sound, voice(8000, -12));
    }
    append(&sound, tone(425, 3000, -10));
    append(&sound, silence(1500));
    append(&sound, dtmfTones(QStringLiteral("A111987650077C"), 70, 70, -10));
    append(&sound, voice(8000, -12));
    append(&sound, silence(1500));
    append(&sound, dtmfTones(QStringLiteral("#"), 100, 100, -10));
    append(&sound, silence(300));
    std::atomic<bool> busy{true};
    std::vector<std::thread> loops;
    for (int i = 0; i < 2; ++i)
      loops.emplace_back([&busy] {
        while (busy.load(std::memory_order_relaxed)) {
        }
      });
    const auto stopLoops = qScopeGuard([&] {
      busy = false;
      for (std::thread& t : loops) t.join();
    });
    rig.play(sound, sound, true);

    QStringList words[2];
    bool ended[2] = {false, false};
    while (!(ended[0] && ended[1])) {
      const QByteArray d = rig.client.next(30000);
      if (d.isEmpty()) break;
      for (int l = 0; l < 2; ++l) {
        const QByteArray prefix = "&&L" + QByteArray::number(l + 1) + "_";
        if (!d.startsWith(prefix)) continue;
        const QString w = QString::fromLatin1(d.mid(prefix.size(), d.indexOf('@') - prefix.size()));
        if (w == QLatin1String("DMTFKEY->#")) ended[l] = true;
        // A dial tone that goes on after its call's recording is finished is
        // reported again; one word is the tone heard.
        if (w == QLatin1String("STATUS_DIALTONE") && !words[l].isEmpty() && words[l].last() == w) continue;
        if (w == QLatin1String("STATUS_DIALTONE") || w.startsWith(QLatin1String("NUMBER_FORMAT"))) words[l] << w;
      }
    }
    QVERIFY2(ended[0] && ended[1], "the end key never came");
    // The last call's recording is finished with the capture.
    rig.pair->finish();
    const QString dialTone = QStringLiteral("STATUS_DIALTONE");
    const QStringList expected{QStringLiteral("NUMBER_FORMAT_DTMF->1(11)98765-0088"), dialTone,
                               QStringLiteral("NUMBER_FORMAT_DTMF->(11)3232-1001"),   dialTone,
                               QStringLiteral("NUMBER_FORMAT_DTMF->(11)3232-2001"),   dialTone,
                               QStringLiteral("NUMBER_FORMAT_DTMF->1(11)98765-0077")};
    for (int l = 0; l < 2; ++l) {
      QVERIFY2(words[l] == expected, qPrintable(words[l].join(u' ')));
      // One file a call, none longer than its call (8 s of speech, the
      // pause before it and the dial tone until it is heard).
      QStringList files;
      for (QDirIterator it(rig.dir.filePath(QStringLiteral("MP3")), {QStringLiteral("*.mp3")}, QDir::Files,
                           QDirIterator::Subdirectories);
           it.hasNext();) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/Linha%1(").arg(l + 1))) files << path;
      }
      QCOMPARE(files.size(), 3);
      for (const QString& f : std::as_const(files)) {
        const double seconds = mp3Seconds(f);
        QVERIFY2(seconds > 6 && seconds < 8 + 0.8 + 1.0 + kMp3Slack, qPrintable(f + u' ' + QString::number(seconds)));
      }
    }
  }
};

FRUMENTO_TEST_MAIN(TstRecordingNames)
#include "tst_recordingnames.moc"
