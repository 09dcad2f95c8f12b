// Six lines recorded at once from three stereo sound cards (WAV files), one
// per line-pair window, and the recording's words over real UDP.
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "audio/Mixer.h"
#include "audio/SoundOptions.h"
#include "audio/WaveExCtrl.h"
#include "platform/Clock.h"
#include "plugin-repeater/CallRecorder.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/PrivacyList.h"
#include "plugin-repeater/TrayWindow.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/Mp3Length.h"

namespace {

const QDateTime kAt(QDate(2026, 12, 12), QTime(9, 30, 0));

// Stereo cards whose sound flows, as fast as it can be read, only once the
// gate opens: the recordings start on a running capture and still take
// every sample of the call.
class GatedCards : public AudioBackend {
 public:
  std::atomic<bool> gate{false};
  QStringList names;
  std::vector<std::vector<int16_t>> sounds;  // interleaved stereo, 8000 Hz

  // A different tone on each channel, `seconds` long.
  void add(const QString& name, int seconds, double left, double right) {
    std::vector<int16_t> l(size_t(seconds) * 8000), r(l.size());
    for (size_t i = 0; i < l.size(); ++i) {
      l[i] = int16_t(5000 * std::sin(2 * M_PI * left * double(i) / 8000));
      r[i] = int16_t(5000 * std::sin(2 * M_PI * right * double(i) / 8000));
    }
    names << name;
    sounds.push_back(interleave(l, r));
  }
  QList<AudioDeviceInfo> devices() override {
    QList<AudioDeviceInfo> out;
    for (const QString& n : names) out.append({n, true, 2});
    return out;
  }
  std::unique_ptr<AudioSource> open(int id, QString* why) override {
    if (id < 0 || id >= names.size()) {
      *why = QStringLiteral("no such card");
      return nullptr;
    }
    const std::vector<int16_t>* sound = &sounds[size_t(id)];
    auto at = std::make_shared<size_t>(0);
    return std::make_unique<ThreadedSource>(
        [this, sound, at](int16_t* out, qint64 n) -> qint64 {
          while (!gate) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          const size_t take = std::min(size_t(n) / 2 * 2, sound->size() - *at);
          std::copy_n(sound->data() + *at, take, out);
          *at += take;
          return qint64(take);
        },
        0, m_format);
  }
  bool setFormat(const AudioFormat& format) override {
    m_format = format;
    return true;
  }
  AudioFormat format() const override { return m_format; }

 private:
  AudioFormat m_format;
};

// The next recording word that reaches the client (other words of the
// line, such as a repeated handshake, are passed over); empty when none
// comes within two seconds.
QByteArray nextRecordingWord(LinePairRig& rig) {
  for (;;) {
    const QByteArray d = rig.client.next();
    if (d.isEmpty() || d.contains("_REC_FILE_")) return d;
  }
}

}  // namespace

class TstSixLines : public QObject {
  Q_OBJECT
 private slots:
  void init() { Clock::setFixed(kAt); }
  void cleanup() {
    Clock::setFixed(QDateTime());
    lineMonitor().ListaPrivacidade.clear();
  }

  // Each window records its two lines from the two channels of its card;
  // a caller on the privacy list is not recorded until the next caller;
  // the program ends in the middle of the calls and every file is whole.
  void sixLinesAtOnce() {
    QTemporaryDir dir;
    const int seconds[3] = {12, 14, 16};
    GatedCards backend;
    for (int i = 0; i < 3; ++i)
      backend.add(QStringLiteral("Placa %1").arg(i), seconds[i], 440 + 100 * i, 1200 + 100 * i);
    const QStringList& cards = backend.names;
    FakeMixer mixer;
    for (const QString& c : cards) mixer.devices.append(mixerCard(c));
    SoundOptions options(&mixer, 10);
    options.create(backend.devices());
    LineMonitorSettings files(dir.path());
    const QString mp3 = dir.filePath(QStringLiteral("MP3")) + u'/';
    LineMonitorGlobals& g = lineMonitor();
    lineMonitor().ListaPrivacidade = {QStringLiteral("2199990000")};

    std::array<std::unique_ptr<LinePair>, 3> pairs;
    for (int i = 0; i < 3; ++i) {
      const PairTraits& t = pairTraits(i);
      const QString section = QString::fromLatin1(t.section);
      files.IniConfig.writeString(section, QStringLiteral("QTDLinha"), QStringLiteral("2"));
      files.IniConfigGlobal.writeString(section, QStringLiteral("EditPasta"), mp3);
      files.IniConfigGlobal.writeInteger(section, QStringLiteral("SpinMin"), 5);
      LinePair::Wiring w;
      w.caption = QString::fromLatin1(t.caption);
      w.firstLine = t.firstLine;
      w.section = section;
      w.watchdogCounter = &(g.*t.watchdogCounter);
      w.earlierDesign = t.earlierDesign;
      pairs[i] = std::make_unique<LinePair>(&backend, &options, 10, w);
      LinePair& p = *pairs[i];
      p.setSettingsFiles(files.IniConfig, files.IniConfigGlobal, files.IniConfigIP);
      p.devices = options.cbALLDriver;
      p.readSettings(dir.path() + u'/', nullptr);
      QCOMPARE(p.adapterIndex, 1);
      p.deviceIndex = i;
      p.deviceText = cards[i];
    }

    std::vector<std::unique_ptr<QSignalSpy>> ends;
    for (auto& p : pairs) {
      ends.push_back(std::make_unique<QSignalSpy>(p->capture(), &WaveExCtrl::OnRecordDone));
      QCOMPARE(p->BnStartClick(), LinePair::StartResult::Started);
    }
    // The callers: line 6 first has a caller on the privacy list.
    for (int i = 0; i < 3; ++i)
      for (int line = 1; line <= 2; ++line) {
        CallRecorder* r = pairs[i]->recorder(line);
        const int n = pairs[i]->lineNumber(line);
        r->call.CallerDdd = QStringLiteral("21");
        r->call.CallerNumber = QStringLiteral("3232-10%1").arg(n, 2, 10, QChar('0'));
        r->call.EdSeq = QStringLiteral("1(21)3232-10%1").arg(n, 2, 10, QChar('0'));
      }
    CallRecorder* six = pairs[2]->recorder(2);
    six->setPrivateMark(PrivacyList::contains(QStringLiteral("21") + QStringLiteral("99990000")));
    QVERIFY(!six->StartL());
    QVERIFY(!six->Recording);
    // The next caller of the line.
    six->setPrivateMark(PrivacyList::contains(QStringLiteral("2132321006")));

    for (auto& p : pairs)
      for (int line = 1; line <= 2; ++line) QVERIFY(p->recorder(line)->StartL());
    backend.gate = true;
    for (auto& e : ends)
      if (e->isEmpty()) QVERIFY(e->wait(20000));

    // The end of the program: the window of lines 1-2 finishes its pair,
    // the other two are destroyed with it.
    Clock::setFixed(kAt.addSecs(20));
    pairs[0]->finish();
    pairs[1].reset();
    pairs[2].reset();

    const QString day = QStringLiteral("/12-12-2026/");
    const QStringList expected{
        mp3 + "Linha1(Linha 1)" + day + "09h30m00s-RECEBIDA-(21)3232-1001.mp3",
        mp3 + "Linha2(Linha 2)" + day + "09h30m00s-RECEBIDA-(21)3232-1002.mp3",
        mp3 + "Linha3(Linha 1)" + day + "RECEBIDA-(21)3232-1003-09h30m00s.mp3",
        mp3 + "Linha4(Linha 2)" + day + "RECEBIDA-(21)3232-1004-09h30m00s.mp3",
        mp3 + "Linha5(Linha 1)" + day + "RECEBIDA-(21)3232-1005-09h30m00s.mp3",
        mp3 + "Linha6(Linha 2)" + day + "RECEBIDA-(21)3232-1006-09h30m00s.mp3",
    };
    for (int i = 0; i < 6; ++i) {
      const QString& file = expected[i];
      const QStringList inFolder = QDir(QFileInfo(file).path()).entryList(QDir::Files);
      QCOMPARE(inFolder, QStringList{QFileInfo(file).fileName()});
      const double length = mp3Seconds(file);
      const int wanted = seconds[i / 2];
      QVERIFY2(length >= wanted && length <= wanted + kMp3Slack,
               qPrintable(file + QStringLiteral(": %1 s").arg(length)));
    }
  }

  // The recording's words reach the line's destination only after the
  // writer has started, with the file name and the length at the end.
  void wordsOverUdp() {
    LinePairRig rig;
    LinePair& p = *rig.pair;
    p.lines[0].sending = true;
    QVERIFY(p.ChBoxTCPClick(1));
    rig.takeUntil(peer::frame("L1_ZELTO_CONNECTED_WITH_SUCESS->"));
    CallRecorder* r = p.recorder(1);
    r->call.CallerDdd = QStringLiteral("21");
    r->call.CallerNumber = QStringLiteral("32321010");
    r->call.EdSeq = QStringLiteral("1(21)3232-1010");
    QVERIFY(r->StartL());
    const QString file = r->writerFile();
    QVERIFY(file.endsWith(QStringLiteral("/Linha1(Linha 1)/12-12-2026/09h30m00s-RECEBIDA-(21)3232-1010.mp3")));
    QCOMPARE(nextRecordingWord(rig), peer::frame("L1_REC_FILE_START->" + file.toLatin1() + "#00:00:00"));
    std::vector<int16_t> sound(size_t(8000) * 2 * 17, 1000);
    r->captureBuffer(sound.data(), int(sound.size() / 2), {8000, 2}, 0);
    Clock::setFixed(kAt.addSecs(75));
    r->StopL();
    r->TimerSalveDeleteFileTimer();
    QCOMPARE(nextRecordingWord(rig), peer::frame("L1_REC_FILE_STOP->" + file.toLatin1() + "#00:01:15"));

    // With "chkNameFile" off nothing is announced.
    p.settings.chkNameFile = false;
    QVERIFY(r->StartL());
    r->StopL();
    r->TimerSalveDeleteFileTimer();
    QCOMPARE(nextRecordingWord(rig), QByteArray());
  }

  // "Sair" in the middle of two calls: the long one is kept whole, the one
  // too short is deleted, and no empty folder of it is left behind.
  void exitThroughTheTray() {
    LinePairRig rig;
    TFormA form(rig.pair.get(), rig.options.get());
    TFormZeltoPlugInFSK tray;
    tray.WathDogTimer.stop();
    tray.setPairWindow(0, &form);
    tray.setSettings(rig.files.get());
    QList<int> ends;
    tray.endProgram = [&ends](int code) { ends << code; };
    CallRecorder* one = rig.pair->recorder(1);
    CallRecorder* two = rig.pair->recorder(2);
    QVERIFY(one->StartL());
    QVERIFY(two->StartL());
    const QString kept = one->writerFile();
    const QString shortOne = two->writerFile();
    std::vector<int16_t> sound(size_t(8000) * 2 * 20, 1500);
    one->captureBuffer(sound.data(), 8000 * 20, {8000, 2}, 0);
    two->captureBuffer(sound.data(), 8000 * 3, {8000, 2}, 0);
    tray.Sair();
    QCOMPARE(ends, QList<int>{0});
    const double length = mp3Seconds(kept);
    QVERIFY2(length >= 20 && length <= 20 + kMp3Slack, qPrintable(QString::number(length)));
    QVERIFY(!QFileInfo::exists(shortOne));
    QVERIFY(!QFileInfo::exists(rig.pair->settings.lineFolder(2)));
    QVERIFY(!one->Recording);
  }
};

FRUMENTO_TEST_MAIN(TstSixLines)
#include "tst_sixlines.moc"
