// The recordings of calls that follow one another on a line of each pair
// window, on an input of the test sound server: each is named after the
// caller it holds, and a caller on the privacy list names none.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>

#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/PrivacyList.h"
#include "tests/audio/LineSounds.h"
#include "tests/common/TestBase.h"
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
};

FRUMENTO_TEST_MAIN(TstRecordingNames)
#include "tst_recordingnames.moc"
