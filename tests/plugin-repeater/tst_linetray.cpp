// The tray window: its menu, the watchdog driven by a fixed clock to one
// record and one restart, the exception log and the busy-port case, and the
// orderly end through "Sair". The window of lines 1 and 2: the first run.

#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QtTest>

#include "audio/WaveExCtrl.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/ProgramLogs.h"
#include "plugin-repeater/TrayWindow.h"
#include "plugin-repeater/Watchdog.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/Mp3Length.h"

namespace {
const QDateTime kStart(QDate(2026, 12, 13), QTime(8, 0, 0));
const QByteArray kRule = QByteArray(74, '-');

struct TrayRig {
  LinePairRig rig;
  std::unique_ptr<TFormA> form;
  std::unique_ptr<TFormZeltoPlugInFSK> tray;
  int restarts = 0;
  QList<int> ends;

  // The cards play `seconds` of sound.
  explicit TrayRig(int seconds = 60) : rig(10, seconds) {
    Clock::setFixed(kStart);
    LineMonitorGlobals& g = lineMonitor();
    g.programFolder = rig.dir.path() + u'/';
    g.programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    g.NomeSistemaOperacional = QStringLiteral("Sistema de teste Build (xx) 6.1");
    g.WatchDogCountA = g.WatchDogCountB = g.WatchDogCountC = 0;
    g.FuncaoLog.clear();
    form = std::make_unique<TFormA>(rig.pair.get(), rig.options.get());
    tray = std::make_unique<TFormZeltoPlugInFSK>();
    tray->WathDogTimer.stop();
    tray->setPairWindow(0, form.get());
    tray->setSettings(rig.files.get());
    tray->restartProgram = [this] { ++restarts; };
    tray->endProgram = [this](int code) { ends << code; };
  }
  ~TrayRig() { Clock::setFixed(QDateTime()); }

  // Line 1 captures from "Placa A", sends to the test's client and records
  // a call its client names; the sound waits for the pace's go. Returns the
  // recording's file.
  QString startRecording() {
    rig.cards.pace = std::make_shared<SoundPace>();
    LinePair& p = *rig.pair;
    p.settings.EditPasta = rig.dir.filePath(QStringLiteral("MP3")) + u'/';
    p.settings.SpinPause = 100;
    p.settings.SpinStop = 320;
    p.applyRecordingSettings();
    p.lines[0].sending = true;
    rig.choose(QStringLiteral("Placa A"));
    if (p.BnStartClick() != LinePair::StartResult::Started) return {};
    const QByteArray connected = peer::frame("L1_ZELTO_CONNECTED_WITH_SUCESS->");
    if (!rig.takeUntil(connected).endsWith(connected)) return {};
    rig.client.sendText("START_REC->chamada_em_curso.mp3", p.repeater(1)->a5Local_Port());
    if (wordAfter("&&L1_REC_FILE_START->").isEmpty()) return {};
    return p.recorder(1)->writerFile();
  }
  // The first datagram that starts with `prefix`, the ones before it
  // dropped; empty when none comes.
  QByteArray wordAfter(const QByteArray& prefix) {
    for (QByteArray d = rig.client.next(); !d.isEmpty(); d = rig.client.next())
      if (d.startsWith(prefix)) return d;
    return {};
  }
};

// An input that opens and never sends a sound, as a card whose input went
// quiet; the openings are counted.
class QuietCards : public AudioBackend {
 public:
  int opens = 0;
  QList<AudioDeviceInfo> devices() override { return {{QStringLiteral("Placa muda"), true, 2}}; }
  std::unique_ptr<AudioSource> open(int, QString*) override {
    ++opens;
    return std::make_unique<Quiet>();
  }
  bool setFormat(const AudioFormat& format) override {
    m_format = format;
    return true;
  }
  AudioFormat format() const override { return m_format; }

 private:
  struct Quiet : AudioSource {
    bool start(DataFn, ErrorFn, QString*) override { return true; }
    void stop() override {}
  };
  AudioFormat m_format;
};

// The pair of lines 3 and 4, with its window, capturing from a quiet input.
struct QuietPair {
  QTemporaryDir dir;
  QuietCards cards;
  FakeMixer mixer;
  std::unique_ptr<SoundOptions> options;
  std::unique_ptr<LineMonitorSettings> files;
  std::unique_ptr<LinePair> pair;
  std::unique_ptr<TFormA> form;

  QuietPair() {
    mixer.devices = {mixerCard(QStringLiteral("Placa muda"))};
    options = std::make_unique<SoundOptions>(&mixer, 10);
    options->create(cards.devices());
    files = std::make_unique<LineMonitorSettings>(dir.path());
    const PairTraits& t = pairTraits(1);
    LinePair::Wiring w;
    w.caption = QString::fromLatin1(t.caption);
    w.firstLine = t.firstLine;
    w.section = QString::fromLatin1(t.section);
    w.earlierDesign = t.earlierDesign;
    w.watchdogCounter = &lineMonitor().WatchDogCountB;
    pair = std::make_unique<LinePair>(&cards, options.get(), 10, w);
    pair->setSettingsFiles(files->IniConfig, files->IniConfigGlobal, files->IniConfigIP);
    pair->devices = options->cbALLDriver;
    pair->deviceText = QStringLiteral("Placa muda");
    pair->deviceIndex = 0;
    pair->adapterIndex = 1;
    form = std::make_unique<TFormA>(pair.get(), options.get(), nullptr, t);
  }
};
// A busy port of another pair, found while the box of the first waits for
// its answer (as the windows' start-ups run inside the box's own loop).
TFormZeltoPlugInFSK* g_trayWhileBoxOpen = nullptr;
QString g_laterBusyPort;
void laterBusyPort(const MessageBox::Shown&) {
  if (TFormZeltoPlugInFSK* t = std::exchange(g_trayWhileBoxOpen, nullptr))
    t->handleException(g_laterBusyPort, QStringLiteral("RepeaterError"));
}

}  // namespace

class TstLineTray : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    initRepeaterTests();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  }
  void init() { MessageBox::clear(); }

  void menu() {
    TrayRig t;
    QCOMPARE(t.tray->TrayIcon1->toolTip(), QStringLiteral("Zelto for Repeaters"));
    QCOMPARE(t.tray->TrayIcon1->contextMenu(), t.tray->PopupMenu1);
    QStringList top;
    for (QAction* a : t.tray->PopupMenu1->actions()) top << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(top, (QStringList{"Configurações", "-", "Sair"}));
    QStringList pairs;
    for (QAction* a : t.tray->mnuConfiguracoes->menu()->actions()) pairs << a->text() + (a->isEnabled() ? "" : " x");
    // The windows of lines 3 to 6 are not there to open.
    QCOMPARE(pairs, (QStringList{"Linhas 1 e 2", "Linhas 3 e 4 x", "Linhas 5 e 6 x"}));
  }

  void startArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("reboot");
    QTest::addColumn<bool>("diagnostics");
    QTest::newRow("none") << QStringList{"p"} << false << false;
    QTest::newRow("restart") << QStringList{"p", "-REBOOT"} << true << false;
    QTest::newRow("restart with diagnostics") << QStringList{"p", "-REBOOT", "-D"} << true << true;
    QTest::newRow("diagnostics only as second") << QStringList{"p", "x", "-D"} << false << true;
    QTest::newRow("-D first has no effect") << QStringList{"p", "-D"} << false << false;
    QTest::newRow("-REBOOT second is no restart") << QStringList{"p", "-D", "-REBOOT"} << false << false;
  }
  void startArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, reboot);
    QFETCH(bool, diagnostics);
    const StartArguments a = parseStartArguments(arguments);
    QCOMPARE(a.reboot, reboot);
    QCOMPARE(a.diagnostics, diagnostics);
  }

  void watchdogCounts_data() {
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QList<bool>>("active");
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QList<int>>("after");
    using A = Watchdog::Action;
    const QList<bool> none{false, false, false};
    QTest::newRow("no device is never counted")
        << QStringList{"", "", ""} << QList<bool>{true, true, true} << none << QList<int>{30, 30, 30} << int(A::None)
        << "" << QList<int>{30, 30, 30};
    QTest::newRow("a stopped detector is never counted")
        << QStringList{"Placa A", "", ""} << none << none << QList<int>{30, 0, 0} << int(A::None) << ""
        << QList<int>{30, 0, 0};
    QTest::newRow("past thirty") << QStringList{"Placa A", "", ""} << QList<bool>{true, false, false} << none
                                 << QList<int>{30, 0, 0} << int(A::RestartProgram)
                                 << "Falha no detector [Linhas 1 e 2] -> Placa A" << QList<int>{31, 0, 0};
    QTest::newRow("the first pair past twenty is named")
        << QStringList{"Placa A", "Placa B", ""} << QList<bool>{true, true, false} << none << QList<int>{24, 30, 0}
        << int(A::RestartProgram) << "Falha no detector [Linhas 1 e 2] -> Placa A" << QList<int>{25, 31, 0};
    QTest::newRow("pair 5-6") << QStringList{"Placa A", "", "Placa C"} << QList<bool>{true, false, true} << none
                              << QList<int>{3, 0, 30} << int(A::RestartProgram)
                              << "Falha no detector [Linhas 5 e 6] -> Placa C" << QList<int>{4, 0, 31};
    // A call on another pair is never cut: only the silent pair's capture
    // starts again, and counting goes on.
    QTest::newRow("a call on another pair")
        << QStringList{"Placa A", "Placa B", ""} << QList<bool>{true, true, false} << QList<bool>{true, false, false}
        << QList<int>{0, 30, 0} << int(A::RestartCapture) << "" << QList<int>{1, 0, 0};
    QTest::newRow("a call on a pair without sound")
        << QStringList{"Placa A", "Placa B", "Placa C"} << QList<bool>{true, true, false}
        << QList<bool>{false, false, true} << QList<int>{30, 30, 0} << int(A::RestartCapture) << ""
        << QList<int>{0, 0, 0};
    QTest::newRow("the silent pair's own call")
        << QStringList{"Placa A", "Placa B", ""} << QList<bool>{true, true, false} << QList<bool>{false, true, false}
        << QList<int>{0, 30, 0} << int(A::RestartProgram) << "Falha no detector [Linhas 3 e 4] -> Placa B"
        << QList<int>{1, 31, 0};
  }
  void watchdogCounts() {
    QFETCH(QStringList, devices);
    QFETCH(QList<bool>, active);
    QFETCH(QList<bool>, calls);
    QFETCH(QList<int>, start);
    QFETCH(int, action);
    QFETCH(QString, failure);
    QFETCH(QList<int>, after);
    int counts[3] = {start[0], start[1], start[2]};
    Watchdog w({&counts[0], &counts[1], &counts[2]});
    std::array<Watchdog::Pair, 3> pairs;
    for (int i = 0; i < 3; ++i) pairs[i] = {devices[i], active[i], calls[i]};
    QString text;
    std::array<bool, 3> silent{};
    QCOMPARE(int(w.tick(pairs, &text, &silent)), action);
    QCOMPARE(text, failure);
    QCOMPARE((QList<int>{counts[0], counts[1], counts[2]}), after);
    QCOMPARE(w.stopped(), action == int(Watchdog::Action::RestartProgram));
    for (int i = 0; i < 3; ++i)
      QCOMPARE(silent[i], action == int(Watchdog::Action::RestartCapture) && start[i] >= Watchdog::kLimit);
  }

  // Thirty-one seconds without detector data: one record, the ports
  // closed, one restart and the end of this process.
  void watchdogRestartsOnce() {
    TrayRig t;
    LinePair& p = *t.rig.pair;
    p.deviceText = QStringLiteral("Placa A");
    p.DetectorAtivo = true;
    p.lines[0].sending = true;
    QVERIFY(p.ChBoxTCPClick(1));
    QVERIFY(p.repeater(1)->portOpen());
    for (int s = 1; s <= 30; ++s) {
      Clock::setFixed(kStart.addSecs(s));
      t.tray->WathDogTimerTimer();
    }
    QCOMPARE(t.restarts, 0);
    QCOMPARE(lineMonitor().WatchDogCountA, 30);
    Clock::setFixed(kStart.addSecs(31));
    t.tray->WathDogTimerTimer();
    Clock::setFixed(kStart.addSecs(32));
    t.tray->WathDogTimerTimer();
    QCOMPARE(t.restarts, 1);
    QCOMPARE(t.ends, QList<int>{0});
    QVERIFY(!t.tray->WathDogTimer.isActive());
    // The line's port is free for the instance that takes over.
    QCOMPARE(p.repeater(1)->a5Local_Port(), 0);
    QVERIFY(!p.repeater(1)->connected());
    QUdpSocket next;
    QVERIFY(next.bind(QHostAddress::LocalHost, quint16(p.lines[0].localPort.toInt())));
    QCOMPARE(bytesOf(t.rig.dir.filePath(QStringLiteral("FalhaDetector.log"))),
             QByteArray("\r\nAplicativo: PlugIn Zelto Repeaters - FSK / DTMF [Versão 2.0.1.4]\r\n"
                        "Aplicativo iniciado em: 13/12/2026 08:00:00\r\n"
                        "Data e hora do erro: 13/12/2026 08:00:31\r\n"
                        "Sistemna operacional: Sistema de teste Build (xx) 6.1\r\n"
                        "Mensagem: Falha no detector [Linhas 1 e 2] -> Placa A\r\n"
                        "Classe do erro: \r\n\r\n") +
                 kRule + "\r\n");
  }

  // Lines 3-4 go quiet while line 1 records a call: only their capture is
  // opened again, the call goes on being recorded and the program stays.
  void watchdogSparesACallOnAnotherPair() {
    TrayRig t;
    LineMonitorGlobals& g = lineMonitor();
    LinePair& p = *t.rig.pair;
    const QString file = t.startRecording();
    QVERIFY(!file.isEmpty());
    QuietPair quiet;
    t.tray->setPairWindow(1, quiet.form.get());
    QCOMPARE(quiet.pair->BnStartClick(), LinePair::StartResult::Started);
    QCOMPARE(quiet.cards.opens, 1);
    // Its detector ran before its input went quiet.
    quiet.pair->DetectorAtivo = true;
    t.rig.cards.pace->realTimeFrom = 0;
    t.rig.cards.pace->go();
    QElapsedTimer call;
    call.start();
    for (int s = 1; s <= Watchdog::kLimit + 1; ++s) {
      Clock::setFixed(kStart.addSecs(s));
      t.tray->WathDogTimerTimer();
      // Line 1's sound keeps its own pair's counter down.
      QTRY_COMPARE(g.WatchDogCountA, 0);
    }
    QCOMPARE(t.restarts, 0);
    QVERIFY(t.ends.isEmpty());
    QTRY_COMPARE(quiet.cards.opens, 2);
    QVERIFY(quiet.pair->capture()->IsRecording());
    const QByteArray log = bytesOf(t.rig.dir.filePath(QStringLiteral("FalhaDetector.log")));
    QCOMPARE(log.count("Mensagem: "), 1);
    QVERIFY(log.contains("Mensagem: Falha no detector [Linhas 3 e 4] -> Placa muda\r\n"));
    // The watchdog goes on.
    QCOMPARE(g.WatchDogCountB, 0);
    t.tray->WathDogTimerTimer();
    QCOMPARE(g.WatchDogCountB, 1);

    // The call was never cut: its file holds it from the first sound to the stop.
    QVERIFY(p.recorder(1)->Recording);
    QVERIFY(p.repeater(1)->portOpen());
    // More than a second of the call after the restart reaches the file.
    const qint64 atRestart = QFileInfo(file).size();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > atRestart + 2000, 10000);
    t.rig.client.sendText("STOP_REC->", p.repeater(1)->a5Local_Port());
    QTRY_VERIFY(p.recorder(1)->TimerSalveDeleteFile.isActive());
    const double seconds = call.elapsed() / 1000.0;
    const QByteArray stop = t.wordAfter("&&L1_REC_FILE_STOP->");
    QVERIFY2(stop.contains("chamada_em_curso.mp3#"), stop.constData());
    const double length = mp3Seconds(file);
    QVERIFY2(length > seconds - 1 && length < seconds + 0.5,
             qPrintable(QStringLiteral("%1 s recorded of %2 s").arg(length).arg(seconds)));
    p.BnStopClick();
  }

  // The pair that records goes quiet itself and no other pair has a call:
  // the program restarts, and first the recording is finished and its stop
  // word sent, while the line's port is still open.
  void watchdogRestartFinishesTheRecording() {
    TrayRig t(4);
    LinePair& p = *t.rig.pair;
    const QString file = t.startRecording();
    QVERIFY(!file.isEmpty());
    t.rig.cards.pace->go();
    // All four seconds reached the recording and the card has gone quiet.
    QTRY_VERIFY(!p.capture()->IsRecording());
    QVERIFY(p.DetectorAtivo);
    for (int s = 1; s <= Watchdog::kLimit + 1; ++s) {
      Clock::setFixed(kStart.addSecs(s));
      t.tray->WathDogTimerTimer();
    }
    QCOMPARE(t.restarts, 1);
    QCOMPARE(t.ends, QList<int>{0});
    const QByteArray stop = t.wordAfter("&&L1_REC_FILE_STOP->");
    QVERIFY2(stop.contains("chamada_em_curso.mp3#"), stop.constData());
    QVERIFY(!p.recorder(1)->Recording);
    const double length = mp3Seconds(file);
    QVERIFY2(length >= 4 && length <= 4 + kMp3Slack, qPrintable(QString::number(length)));
    QCOMPARE(p.repeater(1)->a5Local_Port(), 0);
  }

  // A step in progress is written once; the next record has none.
  void exceptionLog() {
    TrayRig t;
    lineMonitor().FuncaoLog = QStringLiteral("TimerRecordStart1");
    t.tray->handleException(QStringLiteral("Falha ao gravar"), QStringLiteral("EInOutError"));
    Clock::setFixed(kStart.addSecs(5));
    t.tray->handleException(QStringLiteral("Erro #3820 : TZeltoRepeater.SendData()"), QStringLiteral("RepeaterError"));
    QCOMPARE(bytesOf(t.rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater.log"))),
             QByteArray("Versão: 2.0.1.4\r\nData e hora: 13/12/2026 08:00:00\r\nMensagem: Falha ao gravar\r\n"
                        "Classe do erro: EInOutError\r\nFunction: TimerRecordStart1\r\n\r\n") +
                 kRule +
                 "\r\nVersão: 2.0.1.4\r\nData e hora: 13/12/2026 08:00:05\r\n"
                 "Mensagem: Erro #3820 : TZeltoRepeater.SendData()\r\nClasse do erro: RepeaterError\r\n"
                 "Function: \r\n\r\n" +
                 kRule + "\r\n");
    QVERIFY(MessageBox::takeShown().isEmpty());
  }

  // The ports are free ones: the window opens the port in line 1's box, and
  // a line monitor running on this computer holds 3821 to 3826.
  void busyPort_data() {
    QTest::addColumn<QString>("port1");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("line1Off");
    // A free port whose first digits are a free port too.
    int port = 0;
    for (int i = 0; i < 100 && !port; ++i) {
      const int p = peer::freePort();
      QUdpSocket a, b;
      if (p >= 10000 && a.bind(QHostAddress::Any, quint16(p)) && b.bind(QHostAddress::Any, quint16(p / 10))) port = p;
    }
    QVERIFY(port);
    const QString own = QString::number(port);
    QTest::newRow("port of line 1") << own << QStringLiteral("#3815 Porta local %1 em uso").arg(own) << true;
    QTest::newRow("a prefix also matches")
        << QString::number(port / 10) << QStringLiteral("#3815 Porta local %1 em uso").arg(own) << true;
    QTest::newRow("a port of other lines")
        << own << QStringLiteral("#3815 Porta local %1 em uso").arg(port / 10) << false;
  }
  // Shown, never logged; the line whose port box matches stops sending and
  // the window shows its network page.
  void busyPort() {
    QFETCH(QString, port1);
    QFETCH(QString, message);
    QFETCH(bool, line1Off);
    TrayRig t;
    t.form->line[0].edPortLocal->setText(port1);
    t.form->line[1].edPortLocal->setText(QString::number(peer::freePort()));
    t.rig.pair->lines[0].sending = true;
    t.rig.pair->lines[1].sending = true;
    t.tray->handleException(message, QStringLiteral("RepeaterError"));
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, message);
    QCOMPARE(t.rig.pair->lines[0].sending, !line1Off);
    QVERIFY(t.rig.pair->lines[1].sending);
    QCOMPARE(t.form->isVisible(), line1Off);
    if (line1Off) QCOMPARE(t.form->PageControl1->currentWidget(), t.form->TabREPEATER);
    QVERIFY(!QFile::exists(t.rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater.log"))));
    t.form->hide();
  }

  // Ports found taken while the busy-port box is up join it: one box names
  // them all, in order.
  void busyPortsJoinTheOpenBox() {
    TrayRig t;
    const int own = peer::freePort();
    const int other = own > 1 ? own - 1 : own + 1;
    t.form->line[0].edPortLocal->setText(QString::number(own));
    t.rig.pair->lines[0].sending = true;
    g_trayWhileBoxOpen = t.tray.get();
    g_laterBusyPort = TZeltoRepeater::busyPortMessage({other});
    MessageBox::setHook(laterBusyPort);
    const auto unhook = qScopeGuard([] { MessageBox::setHook(nullptr); });
    t.tray->handleException(TZeltoRepeater::busyPortMessage({own}), QStringLiteral("RepeaterError"));
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("#3815\r\nErro ao se conectar ás portas: %1, %2\r\nElas podem estar sendo "
                                           "usadas por outro aplicativo!")
                                .arg(std::min(own, other))
                                .arg(std::max(own, other)));
    QVERIFY(!t.rig.pair->lines[0].sending);
    // The box answered, the next port found taken has a box of its own.
    t.tray->handleException(TZeltoRepeater::busyPortMessage({other}), QStringLiteral("RepeaterError"));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{TZeltoRepeater::busyPortMessage({other})});
    t.form->hide();
  }

  // The busy-port box is wide enough for its title, the program's long
  // name, in the title bar's bold letters beside the bar's buttons.
  void busyPortBoxShowsItsWholeTitle() {
    TrayRig t;
    // As the program starts.
    const QString before = MessageBox::programTitle();
    MessageBox::setProgramTitle(lineMonitor().NomeProduto);
    MessageBox::setScripted(false);
    const auto restore = qScopeGuard([&before] {
      MessageBox::setScripted(true);
      MessageBox::setProgramTitle(before);
    });
    QPointer<QMessageBox> box;
    int width = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
      if (!box) return;
      poll.stop();
      width = box->width();
      box->accept();
    });
    poll.start(10);
    t.tray->handleException(TZeltoRepeater::busyPortMessage({3821, 3822}), QStringLiteral("RepeaterError"));
    QVERIFY(box.isNull() || !box->isVisible());
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QString title = MessageBox::programTitle();
    QVERIFY(title.size() > 40);
    // The bar's icon and its three buttons take about a line's height each.
    const QFontMetrics letters(bold);
    const int needed = letters.horizontalAdvance(title) + 4 * letters.height();
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    t.form->hide();
  }

  // "Sair": the window's place kept, each sending line announced as
  // disabled, empty recording folders removed and the others kept, capture
  // stopped before the process ends.
  void sair() {
    TrayRig t;
    LinePair& p = *t.rig.pair;
    p.lines[0].sending = true;
    t.rig.choose(QStringLiteral("Placa A"));
    QCOMPARE(p.BnStartClick(), LinePair::StartResult::Started);
    t.rig.takeUntil(peer::frame("L1_ZELTO_CONNECTED_WITH_SUCESS->"));
    const QString empty = p.settings.lineFolder(1) + QStringLiteral("/13-12-2026");
    const QString kept = p.settings.lineFolder(2) + QStringLiteral("/13-12-2026");
    QVERIFY(QDir().mkpath(empty));
    QVERIFY(QDir().mkpath(kept));
    writeFile(kept + QStringLiteral("/chamada.mp3"), "ID3");

    t.tray->Sair();
    QCOMPARE(t.ends, QList<int>{0});
    QVERIFY(!p.capture()->IsRecording());
    QCOMPARE(t.rig.takeUntil(peer::frame("L1_DISABLED: SoundBoard - Placa A")),
             QList<QByteArray>{peer::frame("L1_DISABLED: SoundBoard - Placa A")});
    QVERIFY(!QFileInfo::exists(empty));
    QVERIFY(!QFileInfo::exists(p.settings.lineFolder(1)));
    QVERIFY(QFileInfo::exists(kept + QStringLiteral("/chamada.mp3")));
    const SettingsFile& ini = t.rig.files->IniConfig;
    QCOMPARE(ini.readString("LINHAS_1e2", "TOP"), QStringLiteral("0"));
    QVERIFY(!ini.readString("GERAL", "Main_Width").isEmpty());
    QVERIFY(!ini.readString("GERAL", "MainTop").isEmpty());
    // The end runs once.
    t.tray->Sair();
    QCOMPARE(t.ends.size(), 1);
  }

  // A pair whose stored adapter type selects nothing asks to be set up and
  // stays on screen; a known type hides and starts two seconds later.
  void firstRun_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("asks");
    QTest::newRow("fresh installation") << 1 << false;
    QTest::newRow("no adapter type") << -1 << true;
  }
  void firstRun() {
    QFETCH(int, stored);
    QFETCH(bool, asks);
    TrayRig t;
    lineMonitor().firstRunMark = false;
    if (stored != 1) t.rig.files->IniConfigGlobal.writeInteger("LINHAS_1e2", "CBTipoAdp", stored);
    t.form->FormCreate(t.rig.dir.path() + u'/');
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), asks ? 1 : 0);
    if (asks) {
      QCOMPARE(boxes[0].text, QStringLiteral("Pressione em OK para configurar a placa de som agora"));
      QCOMPARE(boxes[0].title, QStringLiteral("Configurações da placa de som"));
    }
    QCOMPARE(t.form->isVisible(), asks);
    QCOMPARE(t.form->TimerFecha.isActive(), !asks);
    QCOMPARE(t.form->windowTitle(), lineMonitor().NomeProduto + QStringLiteral(" [Linhas 1 e 2]"));
    QVERIFY(!t.form->PageControl1->isTabVisible(2));
    t.form->hide();
    QVERIFY(!lineMonitor().firstRunMark);
  }
};

FRUMENTO_TEST_MAIN(TstLineTray)
#include "tst_linetray.moc"
