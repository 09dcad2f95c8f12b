// The recording of a telephone line: names, folders, lengths, the
// finishing step, the automatic decisions and the privacy list.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "platform/Clock.h"
#include "plugin-repeater/CallRecorder.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/PrivacyList.h"
#include "tests/common/TestBase.h"
#include "tests/common/Umask.h"
#include "tests/plugin-repeater/Mp3Length.h"

namespace {

const QDateTime kAt(QDate(2026, 12, 12), QTime(14, 5, 33));

// One line's recorder over a recordings folder of its own; sound is handed
// over as the pair's capture would, 8000 Hz stereo.
struct Rig {
  QTemporaryDir dir;
  RecordingOptions options;
  std::unique_ptr<CallRecorder> rec;
  std::unique_ptr<QSignalSpy> words;

  explicit Rig(int line = 1, int lineNumber = 1, bool earlier = false) {
    options.BaseFolder = dir.path() + u'/';
    options.earlierDesign = earlier;
    rec = std::make_unique<CallRecorder>(line, lineNumber, &options);
    words = std::make_unique<QSignalSpy>(rec.get(), &CallRecorder::word);
    rec->captureStarting({8000, 2});
  }
  QString day() const { return dir.path() + QStringLiteral("/Linha%1(Linha %2)/12-12-2026/"); }
  void feed(double seconds) {
    std::vector<int16_t> frames(size_t(seconds * 8000) * 2);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(4000 * std::sin(double(i / 2) * 0.3));
    rec->captureBuffer(frames.data(), int(frames.size() / 2), {8000, 2}, 0);
  }
  QStringList sent() const {
    QStringList out;
    for (const QList<QVariant>& w : *words) out << w.at(0).toString();
    return out;
  }
  // Stop and the finishing step a second later.
  void stopAndFinish(const QString& reason = QString()) {
    rec->StopL(reason);
    QVERIFY(rec->TimerSalveDeleteFile.isActive());
    rec->TimerSalveDeleteFileTimer();
  }
};

}  // namespace

class TstCallRecording : public QObject {
  Q_OBJECT
 private slots:
  void init() { Clock::setFixed(kAt); }
  void cleanup() {
    Clock::setFixed(QDateTime());
    lineMonitor().ListaPrivacidade.clear();
  }

  // --- names ---------------------------------------------------------------
  void fileNames_data() {
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<int>("line");
    // CallerDdd, CallerNumber, SeqForName, DialledDdd, DialledNumber, EdSeq, and where
    // given EdFskFone, ReservedNumber, ReservedDdd.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kindPart");
    QTest::newRow("received, shown formatted")
        << false << 1 << QStringList{"21", "32321010", "", "", "", "1(21)3232-1010"}
        << "14h05m33s-RECEBIDA-(21)3232-1010.mp3"
        << "RECEBIDA-(21)32321010";
    // An FSK caller is named after its own box, whatever the keys' box shows.
    QTest::newRow("FSK after a reset") << false << 1 << QStringList{"21", "3232-1010", "", "", "", "", "1(21)3232-1010"}
                                       << "14h05m33s-RECEBIDA-(21)3232-1010.mp3"
                                       << "RECEBIDA-(21)3232-1010";
    QTest::newRow("FSK on the second line")
        << false << 2 << QStringList{"21", "3232-1010", "", "", "", "A", "1(21)3232-1010"}
        << "14h05m33s-RECEBIDA-(21)3232-1010.mp3"
        << "RECEBIDA-(21)3232-1010";
    QTest::newRow("FSK after a DTMF caller")
        << false << 1 << QStringList{"19", "8765-9001", "", "", "", "1(11)98765-0088", "1(19)8765-9001"}
        << "14h05m33s-RECEBIDA-(19)8765-9001.mp3"
        << "RECEBIDA-(19)8765-9001";
    // The same call recorded again after a reset: the caller kept for it.
    QTest::newRow("the same call again") << false << 1 << QStringList{"", "", "", "", "", "", "", "3232-1010", "21"}
                                         << "14h05m33s-RECEBIDA-(21)3232-1010.mp3"
                                         << "RECEBIDA-(21)3232-1010";
    QTest::newRow("nothing known") << false << 1 << QStringList{"", "", "", "", "", ""}
                                   << "14h05m33s-NãoIdentificado-.mp3"
                                   << "NãoIdentificado";
    QTest::newRow("keys on the line only")
        << false << 1 << QStringList{"", "", "", "", "", "*12#"} << "14h05m33s-EFETUADA-*12#.mp3"
        << "EFETUADA-()12-";
    QTest::newRow("earlier, FSK") << true << 1 << QStringList{"21", "3232-1010", "", "", "", ""}
                                  << "RECEBIDA-(21)3232-1010-14h05m33s.mp3"
                                  << "RECEBIDA-(21)3232-1010";
    QTest::newRow("earlier, DTMF shown") << true << 1 << QStringList{"21", "", "1(21)3232-1010", "", "", ""}
                                         << "RECEBIDA-(21)1213232-1010-14h05m33s.mp3"
                                         << "RECEBIDA-(21)1213232-1010";
    QTest::newRow("earlier, the same call again")
        << true << 1 << QStringList{"", "", "", "", "", "", "", "3232-1010", "21"}
        << "RECEBIDA-(21)3232-1010-14h05m33s.mp3"
        << "RECEBIDA-(21)3232-1010";
    QTest::newRow("earlier, dialled") << true << 2 << QStringList{"", "", "", "21", "32321010", ""}
                                      << "EFETUADA-(21)3232-1010-14h05m33s.mp3"
                                      << "EFETUADA-(21)3232-1010";
  }
  // The file of a start lies in the line's day folder and is named after
  // the call, as the pair design of its window writes names.
  void fileNames() {
    QFETCH(bool, earlier);
    QFETCH(int, line);
    QFETCH(QStringList, fields);
    QFETCH(QString, name);
    QFETCH(QString, kindPart);
    const int lineNumber = earlier ? 2 + line : line;
    Rig r(line, lineNumber, earlier);
    Call& c = r.rec->call;
    c.CallerDdd = fields[0];
    c.CallerNumber = fields[1];
    c.SeqForName = fields[2];
    c.DialledDdd = fields[3];
    c.DialledNumber = fields[4];
    c.EdSeq = fields[5];
    c.EdFskFone = fields.value(6);
    c.ReservedNumber = fields.value(7);
    c.ReservedDdd = fields.value(8);
    QVERIFY(r.rec->StartL());
    const QString folder = r.day().arg(lineNumber).arg(line);
    QCOMPARE(r.rec->writerFile(), folder + name);
    QCOMPARE(r.rec->kindPart, kindPart);
    QVERIFY(QFileInfo::exists(folder + name));
    QVERIFY(c.SeqForName.isEmpty());
    QCOMPARE(r.sent(), QStringList{"_REC_FILE_START->" + folder + name + "#00:00:00"});
  }

  // A client's name names the file in the line's day folder (a folder in
  // it is not followed); such a recording is never deleted as too short,
  // and its stop word names it.
  void clientNamedRecording() {
    Rig r;
    const QString name = r.day().arg(1).arg(1) + QStringLiteral("cliente 42.mp3");
    r.rec->clientStartRec(QStringLiteral("../../fora\\cliente 42.mp3"));
    QCOMPARE(r.rec->writerFile(), name);
    r.feed(3);
    Clock::setFixed(kAt.addSecs(3));
    r.rec->clientStopRec();
    r.rec->TimerSalveDeleteFileTimer();
    QVERIFY(QFileInfo::exists(name));
    QCOMPARE(r.sent().last(), "_REC_FILE_STOP->" + name + "#00:00:03");
    QVERIFY(!r.rec->Recording);
    QVERIFY(!r.rec->ClientNamed);

    // The same name again keeps the first file and writes beside it.
    const QByteArray first = bytesOf(name);
    r.rec->clientStartRec(QStringLiteral("cliente 42.mp3"));
    const QString second = r.day().arg(1).arg(1) + QStringLiteral("cliente 42-2.mp3");
    QCOMPARE(r.rec->writerFile(), second);
    QCOMPARE(r.sent().last(), "_REC_FILE_START->" + second + "#00:00:00");
    r.rec->clientStopRec();
    r.rec->TimerSalveDeleteFileTimer();
    QCOMPARE(bytesOf(name), first);
    QVERIFY(QFileInfo::exists(second));
  }

  // --- lengths and the finishing step ------------------------------------
  void shortOnesDeleted_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("kept");
    QTest::newRow("15 s, SpinMin 15") << 15.0 << false << false;
    QTest::newRow("15.9 s counts as 15") << 15.9 << false << false;
    QTest::newRow("16 s") << 16.0 << false << true;
    QTest::newRow("15 s, lines 3-6") << 15.0 << true << false;
    QTest::newRow("16 s, lines 3-6") << 16.0 << true << true;
  }
  void shortOnesDeleted() {
    QFETCH(double, seconds);
    QFETCH(bool, earlier);
    QFETCH(bool, kept);
    Rig r(1, earlier ? 3 : 1, earlier);
    QSignalSpy resets(r.rec.get(), &CallRecorder::lineReset);
    QVERIFY(r.rec->StartL());
    const QString file = r.rec->writerFile();
    r.feed(seconds);
    Clock::setFixed(kAt.addSecs(qint64(seconds) + 1));
    r.stopAndFinish();
    QCOMPARE(QFileInfo::exists(file), kept);
    QCOMPARE(resets.count(), 1);
    QVERIFY(!r.rec->Recording);
    QVERIFY(r.rec->writerFile().isEmpty());
    if (kept) {
      const double length = mp3Seconds(file);
      QVERIFY2(length >= seconds && length <= seconds + kMp3Slack, qPrintable(QString::number(length)));
      // Lines 3-6 send no stop word; the window of lines 1-2 sends the wall-clock length.
      QCOMPARE(r.sent().size(), earlier ? 1 : 2);
      if (!earlier)
        QCOMPARE(r.sent().last(),
                 "_REC_FILE_STOP->" + file + QStringLiteral("#00:00:%1").arg(qint64(seconds) + 1, 2, 10, QChar('0')));
    } else {
      QCOMPARE(r.rec->lbInfFinal,
               QStringLiteral("Linha %1 - Arquivo finalizado: DELETADO (15) sgs").arg(earlier ? 3 : 1));
      QCOMPARE(r.sent().size(), 1);
    }
  }

  // A dialled number completed during a recording names the finished file
  // at the moment of the completion; a too-short one is deleted under the
  // name it was started with.
  void dialledNumberRenames_data() {
    QTest::addColumn<double>("seconds");
    QTest::newRow("kept") << 30.0;
    QTest::newRow("too short") << 6.0;
  }
  void dialledNumberRenames() {
    QFETCH(double, seconds);
    Rig r;
    QVERIFY(r.rec->StartL());
    const QString first = r.rec->writerFile();
    r.feed(seconds);
    Clock::setFixed(kAt.addSecs(29));
    r.rec->call.DialledDdd = QStringLiteral("21");
    r.rec->call.DialledNumber = QStringLiteral("3232-1010");
    r.rec->dialledNumberComplete();
    QVERIFY(r.rec->Recording);
    const QString renamed = r.day().arg(1).arg(1) + QStringLiteral("14h06m02s-EFETUADA-(21)3232-1010.mp3");
    QCOMPARE(r.rec->RenameTarget, renamed);
    Clock::setFixed(kAt.addSecs(40));
    r.stopAndFinish();
    QVERIFY(!QFileInfo::exists(first));
    if (seconds > 15) {
      QVERIFY(QFileInfo::exists(renamed));
      QCOMPARE(r.sent().last(), "_REC_FILE_STOP->" + renamed + "#00:00:40");
    } else {
      QVERIFY(!QFileInfo::exists(renamed));
    }
  }

  // A dialled number completed with no recording open starts one at once,
  // whatever the mode, named as a dialled call.
  void dialledNumberStarts() {
    Rig r;
    r.rec->call.DialledDdd = QStringLiteral("21");
    r.rec->call.DialledNumber = QStringLiteral("32321010");
    r.rec->call.EdSeq = QStringLiteral("3232-1010");
    r.rec->dialledNumberComplete();
    QVERIFY(r.rec->Recording);
    QCOMPARE(r.rec->kindPart, QStringLiteral("EFETUADA-(21)3232-1010"));
  }

  // A start in the second between a stop and its finishing step is refused
  // and the stopped file is still finished; the line records again after.
  void startDuringFinishing() {
    Rig r;
    QVERIFY(r.rec->StartL());
    const QString first = r.rec->writerFile();
    r.feed(20);
    r.rec->StopL();
    Clock::setFixed(kAt.addSecs(21));
    QVERIFY(!r.rec->StartL());
    r.options.CheckOffHook = true;
    r.rec->handsetLifted(false);
    QVERIFY(r.rec->TimerSalveDeleteFile.isActive());
    QSignalSpy finished(r.rec.get(), &CallRecorder::lineReset);
    QVERIFY(finished.wait(kTestWaitMs));
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(r.sent().contains("_REC_FILE_STOP->" + first + "#00:00:21"));
    QVERIFY(r.rec->StartL());
    QVERIFY(r.rec->writerFile() != first);
  }

  // The line reset in the middle of a recording finishes its file first.
  void resetFinishesTheOpenFile() {
    Rig r;
    QVERIFY(r.rec->StartL());
    const QString file = r.rec->writerFile();
    r.feed(18);
    r.rec->LimpaTudo();
    QVERIFY(!r.rec->Recording);
    QVERIFY(!r.rec->TimerSalveDeleteFile.isActive());
    const double length = mp3Seconds(file);
    QVERIFY2(length >= 18 && length <= 18 + kMp3Slack, qPrintable(QString::number(length)));
  }

  void recordingsForTheirOwnerOnly_data() {
    QTest::addColumn<int>("mascara");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 077") << 077;
  }
  // Recorded calls are the clients' data: the file and the line and day
  // folders made for it are the owner's alone, whatever the umask.
  void recordingsForTheirOwnerOnly() {
    QFETCH(int, mascara);
    Rig r;
    const QString line = r.dir.filePath(QStringLiteral("Linha1(Linha 1)"));
    {
      const UmaskScope scope{mode_t(mascara)};
      QVERIFY(r.rec->StartL());
    }
    const QString file = r.rec->writerFile();
    r.feed(18);
    r.stopAndFinish();
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(modoDe(file), 0600);
    QCOMPARE(modoDe(line), 0700);
    QCOMPARE(modoDe(line + QStringLiteral("/12-12-2026")), 0700);
  }

  // A writer that cannot make its file starts nothing and announces nothing.
  void writerThatCannotStart() {
    Rig r;
    // A file where the day folder should be.
    QDir().mkpath(r.dir.filePath(QStringLiteral("Linha1(Linha 1)")));
    writeFile(r.dir.filePath(QStringLiteral("Linha1(Linha 1)/12-12-2026")), "x");
    QVERIFY(!r.rec->StartL());
    QVERIFY(!r.rec->Recording);
    QVERIFY(r.sent().isEmpty());
  }

  // --- automatic decisions -------------------------------------------------
  // Silence pauses the recording; a voice peak resumes it; the stop comes
  // SpinStop seconds after the last voice peak, paused or not. Sound that
  // comes while paused is not in the file.
  void silencePausesAndStops() {
    Rig r;
    r.options.SpinPause = 5;
    r.options.SpinStop = 120;
    r.options.SpinMin = 5;
    QVERIFY(r.rec->StartL());
    const QString file = r.rec->writerFile();
    r.feed(10);
    for (int i = 0; i < 4; ++i) r.rec->silenceSecond();
    QVERIFY(!r.rec->Paused);
    r.rec->silenceSecond();
    QVERIFY(r.rec->Paused);
    r.feed(7);  // dropped
    r.rec->voicePeak(-20.4, 800, 0);
    QVERIFY(!r.rec->Paused);
    QCOMPARE(r.rec->SilenceSeconds, 0);
    r.feed(2);
    for (int i = 0; i < 119; ++i) r.rec->silenceSecond();
    QVERIFY(r.rec->Paused);
    QVERIFY(!r.rec->TimerSalveDeleteFile.isActive());
    r.rec->silenceSecond();
    QVERIFY(r.rec->TimerSalveDeleteFile.isActive());
    QCOMPARE(r.rec->lbStopModo, QStringLiteral("Fim do tempo"));
    QCOMPARE(r.rec->lastSeconds, 12);
    r.rec->TimerSalveDeleteFileTimer();
    const double length = mp3Seconds(file);
    QVERIFY2(length >= 12 && length <= 12 + kMp3Slack, qPrintable(QString::number(length)));
  }

  // Voice peaks start a recording only in automatic mode, only from the
  // second tick after the first peak with at least two peaks in the last
  // tick, never while the recordings page is selected; after ten ticks the
  // decision gives up until the next peak.
  void voiceStartDecision_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QList<int>>("peaksPerTick");
    QTest::addColumn<int>("startedAtTick");  // -1: never
    QTest::newRow("two peaks, second tick") << true << false << QList<int>{2, 2} << 2;
    QTest::newRow("one peak per tick") << true << false << QList<int>{2, 1, 1, 1} << -1;
    QTest::newRow("first tick is too early") << true << false << QList<int>{3} << -1;
    QTest::newRow("manual mode") << false << false << QList<int>{2, 2, 2} << -1;
    QTest::newRow("recordings page selected") << true << true << QList<int>{2, 2, 2} << -1;
  }
  void voiceStartDecision() {
    QFETCH(bool, automatic);
    QFETCH(bool, block);
    QFETCH(QList<int>, peaksPerTick);
    QFETCH(int, startedAtTick);
    Rig r;
    r.options.CheckAutoRec = automatic;
    r.options.RecordBlock = block;
    int started = -1;
    for (int tick = 0; tick < peaksPerTick.size(); ++tick) {
      for (int p = 0; p < peaksPerTick[tick]; ++p) r.rec->voicePeak(-30, 420, 0);
      QVERIFY(r.rec->TimerRecordStart.isActive());
      r.rec->TimerRecordStartTimer();
      if (r.rec->Recording && started < 0) started = tick + 1;
    }
    QCOMPARE(started, startedAtTick);
    if (block) QVERIFY(!r.rec->StartL());
  }
  void voiceDecisionGivesUp() {
    Rig r;
    r.options.CheckAutoRec = true;
    r.rec->voicePeak(-30, 420, 0);
    for (int i = 0; i < 10; ++i) r.rec->TimerRecordStartTimer();
    QVERIFY(r.rec->TimerRecordStart.isActive());
    r.rec->TimerRecordStartTimer();
    QVERIFY(!r.rec->TimerRecordStart.isActive());
    QCOMPARE(r.rec->VoiceTicks, 0);
    QVERIFY(!r.rec->Recording);
  }

  // Quiet or low sounds are not voice; the second peak frequency counts
  // for simple adapters only in automatic mode.
  void whatIsVoice_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("f1");
    QTest::addColumn<int>("f2");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("voice");
    QTest::newRow("-34 dB at 351 Hz") << -34.0 << 351 << 0 << false << true;
    QTest::newRow("-34.6 dB rounds to -35") << -34.6 << 900 << 0 << false << false;
    QTest::newRow("350 Hz is not above") << -20.0 << 350 << 0 << false << false;
    QTest::newRow("second frequency, manual") << -20.0 << 100 << 900 << false << false;
    QTest::newRow("second frequency, automatic") << -20.0 << 100 << 900 << true << true;
  }
  void whatIsVoice() {
    QFETCH(double, level);
    QFETCH(int, f1);
    QFETCH(int, f2);
    QFETCH(bool, automatic);
    QFETCH(bool, voice);
    Rig r;
    r.options.CheckAutoRec = automatic;
    r.rec->voicePeak(level, f1, f2);
    QCOMPARE(r.rec->VoicePeaks, voice ? 1 : 0);
    QCOMPARE(r.rec->VoiceArmed, voice);
  }

  // Line events that end a recording, with the reason shown.
  void lineEventsStop_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<QString>("reason");
    QTest::newRow("dial tone") << "dialTone" << true << "DialTom (1)";
    QTest::newRow("ring of an unidentified call") << "ring" << true << "Ring";
    QTest::newRow("ring of an identified call") << "ringIdentified" << false << "...";
    QTest::newRow("caller identified") << "callerIdentified" << true << "Binagem";
  }
  void lineEventsStop() {
    QFETCH(QString, event);
    QFETCH(bool, stops);
    QFETCH(QString, reason);
    Rig r;
    r.options.CheckAutoRec = true;
    r.options.CheckOffRing = true;
    r.options.CheckOffTom = true;
    QVERIFY(r.rec->StartL());
    if (event == "dialTone") r.rec->dialTone();
    if (event == "ring") r.rec->ring(false);
    if (event == "ringIdentified") r.rec->ring(true);
    if (event == "callerIdentified") r.rec->callerIdentified();
    QCOMPARE(r.rec->TimerSalveDeleteFile.isActive(), stops);
    QCOMPARE(r.rec->lbStopModo, reason);
  }

  // --- privacy ---------------------------------------------------------------
  // Only keys whose value is true are on the list, in file order; a
  // missing file gives an empty list.
  void privacyList() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZELTO-AUTO_BACKUP/ConfigPriv.ini"));
    QCOMPARE(PrivacyList::load(path), QStringList{});
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path,
              "[OUTRA]\r\n2132321010=1\r\n[PRIVACIDADE]\r\n2132321010=1\r\n1140041234=0\r\n"
              "32329999=1\r\nabc=x\r\n");
    QCOMPARE(PrivacyList::load(path), (QStringList{"2132321010", "32329999"}));
    PrivacyList::loadProgramList(path);
    QVERIFY(PrivacyList::contains(QStringLiteral("2132321010")));
    QVERIFY(!PrivacyList::contains(QStringLiteral("1140041234")));
    QVERIFY(!PrivacyList::contains(QStringLiteral("213232101")));
    QVERIFY(!PrivacyList::contains(QString()));
  }
  void privacyListFolder() {
    QCOMPARE(PrivacyList::defaultPath(), QDir::homePath() + QStringLiteral("/ZELTO-AUTO_BACKUP/ConfigPriv.ini"));
  }

  // A marked caller is never recorded, automatically or by hand; a
  // recording already open goes on; the next caller is recorded again.
  void privateCallerNotRecorded() {
    Rig r;
    r.options.CheckAutoRec = true;
    lineMonitor().ListaPrivacidade = {QStringLiteral("2132321010")};
    r.rec->setPrivateMark(PrivacyList::contains(QStringLiteral("21") + QStringLiteral("32321010")));
    for (int tick = 0; tick < 4; ++tick) {
      r.rec->voicePeak(-20, 800, 0);
      r.rec->voicePeak(-20, 800, 0);
      r.rec->TimerRecordStartTimer();
    }
    QVERIFY(!r.rec->StartL());
    r.rec->call.DialledNumber = QStringLiteral("32321010");
    r.rec->dialledNumberComplete();
    QVERIFY(!r.rec->Recording);
    QVERIFY(!QFileInfo::exists(r.day().arg(1).arg(1)) || QDir(r.day().arg(1).arg(1)).isEmpty());

    r.rec->setPrivateMark(PrivacyList::contains(QStringLiteral("2140041234")));
    QVERIFY(r.rec->StartL());
    r.rec->setPrivateMark(true);
    QVERIFY(r.rec->Recording);
    r.rec->silenceSecond();
    QVERIFY(r.rec->Recording);
  }

  // --- test recording (windows of lines 3-6) -------------------------------
  // A test recording blocks the window's other starts until "Parar", is
  // named after the line of its window and is never deleted by "Parar".
  void testRecording() {
    QTemporaryDir dir;
    RecordingOptions o;
    o.BaseFolder = dir.path() + u'/';
    o.earlierDesign = true;
    o.CheckAutoRec = true;
    CallRecorder line3(1, 3, &o), line4(2, 4, &o);
    int reloads = 0;
    line4.reloadAmplifier = [&reloads](CallRecorder* r) {
      ++reloads;
      r->amplifier = true;
    };
    QVERIFY(line4.btRecTestClick());
    QCOMPARE(reloads, 1);
    QVERIFY(line4.amplifier);
    const QString file = dir.path() + QStringLiteral("/Linha4(Linha 2)/12-12-2026/TEST-LINHA2-14h05h33.mp3");
    QCOMPARE(line4.writerFile(), file);
    QVERIFY(!line3.StartL());
    line3.voicePeak(-20, 800, 0);
    line3.voicePeak(-20, 800, 0);
    line3.TimerRecordStartTimer();
    line3.TimerRecordStartTimer();
    QVERIFY(!line3.Recording);
    QSignalSpy ready(&line4, &CallRecorder::testFileReady);
    QCOMPARE(line4.bsStopTestRecClick(), file);
    QCOMPARE(ready.count(), 1);
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!line4.Recording);
    QVERIFY(line3.StartL());
  }

  // --- exit ----------------------------------------------------------------
  // The program ends in the middle of a call: the file is closed with all
  // its sound and announced as finished.
  void exitInTheMiddleOfACall() {
    Rig r;
    QVERIFY(r.rec->StartL());
    const QString file = r.rec->writerFile();
    r.feed(25);
    Clock::setFixed(kAt.addSecs(25));
    r.rec->finishNow();
    QVERIFY(!r.rec->Recording);
    const double length = mp3Seconds(file);
    QVERIFY2(length >= 25 && length <= 25 + kMp3Slack, qPrintable(QString::number(length)));
    QCOMPARE(r.sent().last(), "_REC_FILE_STOP->" + file + "#00:00:25");
  }
};

FRUMENTO_TEST_MAIN(TstCallRecording)
#include "tst_callrecording.moc"
