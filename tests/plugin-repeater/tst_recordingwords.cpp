// The start and stop words of a line's recordings reach its client over
// 127.0.0.1 in one datagram whatever the length of the recordings folder or
// of a client's file name; a word that cannot go out never keeps the line
// from finishing its recording and taking the next one; a recording that
// cannot be written is not announced as made.

#include <QtTest>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/Clock.h"
#include "plugin-repeater/CallRecorder.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "tests/common/DiscoPequeno.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"

namespace {

const QDateTime kAt(QDate(2026, 12, 12), QTime(14, 5, 33));

// Line 1 of a pair sending to the test's client, recording into `folder`
// (made of the test's folder and 'p's up to `folderLength` characters).
struct WordRig : LinePairRig {
  CallRecorder* rec = nullptr;
  QString folder;
  int localPort1 = 0;

  bool start(int folderLength) {
    const QString base = dir.path() + u'/';
    return startIn(base + QString(std::max<qsizetype>(1, folderLength - base.size()), u'p'));
  }
  bool startIn(const QString& recordings) {
    lineMonitor().programFile = dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    folder = recordings;
    if (!QDir().mkpath(folder)) return false;
    pair->settings.EditPasta = folder + u'/';
    pair->applyRecordingSettings();
    RepeaterCommands* cmd = pair->commands();
    QObject::disconnect(&cmd->TimerTCPInit, &QTimer::timeout, cmd, nullptr);
    pair->lines[0].sending = true;
    if (!pair->ChBoxTCPClick(1)) return false;
    localPort1 = pair->repeater(1)->a5Local_Port();
    const QByteArray last = peer::frame("L1_ZELTO_CONNECTED_WITH_SUCESS->");
    if (!takeUntil(last).endsWith(last)) return false;
    rec = pair->recorder(1);
    rec->captureStarting({8000, 2});
    return true;
  }
  QString day() const { return folder + QStringLiteral("/Linha1(Linha 1)/12-12-2026/"); }
  void feed(int seconds) {
    std::vector<int16_t> frames(size_t(seconds) * 8000 * 2);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(4000 * std::sin(double(i / 2) * 0.3));
    rec->captureBuffer(frames.data(), int(frames.size() / 2), {8000, 2}, 0);
  }
  // The recording has stopped and its finishing step has run.
  bool finished() {
    return QTest::qWaitFor([this] { return !rec->Recording && !rec->TimerSalveDeleteFile.isActive(); }, 10000);
  }
  // The words that reached the client since the last call, up to a last
  // word the test sends itself.
  QList<QByteArray> words() {
    pair->SendDataIP(1, QStringLiteral("L1_FIM"));
    QList<QByteArray> out;
    for (const QByteArray& d : takeUntil(peer::frame("L1_FIM"))) {
      if (d.size() != peer::kSize) return {"wrong size"};
      out << d.mid(2, d.indexOf('@') - 2);
    }
    if (!out.endsWith("L1_FIM")) return {"no last word"};
    out.removeLast();
    return out;
  }
  QByteArray log() const { return bytesOf(dir.filePath(QStringLiteral("PlugInZeltoRepeater.log"))); }
  int loggedRecords() const { return log().count("Mensagem: "); }
};

}  // namespace

class TstRecordingWords : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initRepeaterTests(); }
  void init() {
    Clock::setFixed(kAt);
    lineMonitor().DeviceLines12.clear();
  }
  void cleanup() {
    Clock::setFixed(QDateTime());
    lineMonitor().programFile.clear();
  }

  // A 26-second recording is kept and announced in the longest form that
  // fits; a 5-second one after it is deleted, and the first stays.
  void longNames_data() {
    QTest::addColumn<int>("folderLength");
    QTest::addColumn<QString>("clientName");  // empty: named by the call
    QTest::addColumn<QString>("form");        // full, folder, name or none
    const QString automatic;
    QTest::newRow("short folder") << 30 << automatic << "full";
    QTest::newRow("folder of 60") << 60 << automatic << "folder";
    QTest::newRow("folder of 120") << 120 << automatic << "folder";
    QTest::newRow("client name of 64") << 60 << QString(60, u'c') + ".mp3"
                                       << "folder";
    QTest::newRow("client name of 110") << 60 << QString(106, u'c') + ".mp3"
                                        << "name";
    QTest::newRow("client name of 125") << 60 << QString(121, u'c') + ".mp3"
                                        << "none";
  }
  void longNames() {
    QFETCH(int, folderLength);
    QFETCH(QString, clientName);
    QFETCH(QString, form);
    WordRig rig;
    QVERIFY(rig.start(folderLength));
    CallRecorder* rec = rig.rec;

    QString name;
    if (clientName.isEmpty()) {
      rec->call.EdSeq = QStringLiteral("1(21)99232-1010");
      QVERIFY(rec->StartL());
      name = QStringLiteral("14h05m33s-EFETUADA-(21)99232-1010.mp3");
    } else {
      rig.client.sendText("START_REC->" + clientName.toLatin1(), rig.localPort1);
      QVERIFY(QTest::qWaitFor([&] { return rec->Recording; }, kTestWaitMs));
      name = clientName;
    }
    const QString file = rig.day() + name;
    QCOMPARE(rec->writerFile(), file);
    const QString shown = form == "full"     ? file
                          : form == "folder" ? QStringLiteral("Linha1(Linha 1)/12-12-2026/") + name
                          : form == "name"   ? name
                                             : QString();
    const auto expected = [&](const char* word, const char* time) {
      const QByteArray text = "L1" + QByteArray(word) + shown.toLatin1() + '#' + time;
      // Read as the client: one datagram of 150 bytes.
      return text.size() + 3 <= peer::kSize ? QList<QByteArray>{text} : QList<QByteArray>{"does not fit"};
    };
    const QList<QByteArray> none;
    QCOMPARE(rig.words(), form == "none" ? none : expected("_REC_FILE_START->", "00:00:00"));

    rig.feed(26);
    Clock::setFixed(kAt.addSecs(26));
    if (clientName.isEmpty())
      rec->StopL();
    else
      rig.client.sendText("STOP_REC->", rig.localPort1);
    QVERIFY(rig.finished());
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(rig.words(), form == "none" ? none : expected("_REC_FILE_STOP->", "00:00:26"));
    // A word left out is written down once for its recording.
    QCOMPARE(rig.loggedRecords(), form == "none" ? 1 : 0);
    const QByteArray kept = bytesOf(file);

    // The line takes the next call; too short, it goes and the first stays.
    Clock::setFixed(kAt.addSecs(60));
    rec->call.EdSeq = QStringLiteral("1(21)3232-1010");
    QVERIFY(rec->StartL());
    const QString shortFile = rec->writerFile();
    QVERIFY(shortFile != file);
    rig.feed(5);
    rec->StopL();
    QVERIFY(rig.finished());
    QVERIFY(!QFileInfo::exists(shortFile));
    QCOMPARE(bytesOf(file), kept);
    QVERIFY(rec->PendingFile.isEmpty());
  }

  // A recordings folder where no file can be made: on a full disk (a small
  // memory disk of the test's own, filled up) or where a file stands in the
  // place of the line's folder. A 25-second call and a client's
  // "START_REC->" each try once; no start word announces a file that is not
  // there, and each failure is logged once with the system's own cause.
  void recordingThatCannotBeMade_data() {
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("cause");
    QTest::newRow("full disk") << true << ENOSPC;
    QTest::newRow("a file in place of the folder") << false << ENOTDIR;
  }
  void recordingThatCannotBeMade() {
    QFETCH(bool, fullDisk);
    QFETCH(int, cause);
    WordRig rig;
    SmallDisk small(rig.dir.filePath(QStringLiteral("disco")), fullDisk);
    QVERIFY2(small.ready, qPrintable(small.why));
    const QString& disk = small.path;
    QVERIFY(rig.startIn(disk));
    if (fullDisk) {
      QVERIFY(QDir().mkpath(rig.day()));
      QVERIFY(SmallDisk::fill(disk + QStringLiteral("/enche")));
    } else {
      writeFile(disk + QStringLiteral("/Linha1(Linha 1)"), "not a folder");
    }
    CallRecorder* rec = rig.rec;
    rig.pair->recordingOptions.CheckAutoRec = true;
    // 25 seconds of voice, ticked as the start decision's timer would.
    rec->call.EdSeq = QStringLiteral("1(21)3232-1010");
    for (int tick = 0; tick < 50; ++tick) {
      Clock::setFixed(kAt.addMSecs(500 * tick));
      rec->voicePeak(-20, 900, 0);
      rec->voicePeak(-20, 900, 0);
      rec->TimerRecordStartTimer();
    }
    rec->TimerRecordStart.stop();
    QVERIFY(!rec->Recording);
    QCOMPARE(rig.words(), QList<QByteArray>());
    const QByteArray why = QByteArray(std::strerror(cause));
    QCOMPARE(rig.loggedRecords(), 1);
    QVERIFY2(rig.log().contains(": " + why), rig.log().constData());
    QVERIFY(rig.log().contains(QFile::encodeName(rig.day())));

    rig.client.sendText("START_REC->cliente.mp3", rig.localPort1);
    QTRY_COMPARE(rig.loggedRecords(), 2);
    QVERIFY(!rec->Recording);
    QCOMPARE(rig.words(), QList<QByteArray>());
    QCOMPARE(rig.log().count(": " + why), 2);
    QVERIFY(!QFileInfo::exists(rig.day() + QStringLiteral("cliente.mp3")));
  }

  // The disk fills up during a recording: the recording stops itself, the
  // cause is logged, and what reached the file before is kept.
  void diskFillsDuringARecording() {
    WordRig rig;
    SmallDisk small(rig.dir.filePath(QStringLiteral("disco")), true);
    QVERIFY2(small.ready, qPrintable(small.why));
    const QString& disk = small.path;
    QVERIFY(rig.startIn(disk));
    rig.rec->call.EdSeq = QStringLiteral("1(21)3232-1010");
    QVERIFY(rig.rec->StartL());
    const QString file = rig.rec->writerFile();
    QCOMPARE(rig.words().size(), 1);
    QVERIFY(SmallDisk::fill(disk + QStringLiteral("/enche")));

    rig.feed(26);
    QVERIFY(rig.finished());
    QCOMPARE(rig.loggedRecords(), 1);
    QVERIFY(rig.log().contains(QFile::encodeName(file) + ": " + std::strerror(ENOSPC)));
    QVERIFY(QFileInfo(file).size() > 0);
    QVERIFY(rig.rec->PendingFile.isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstRecordingWords)
#include "tst_recordingwords.moc"
