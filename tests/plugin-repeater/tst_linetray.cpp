// The tray window: its menu, the watchdog driven by a fixed clock to one
// record and one restart, the exception log and the busy-port case, and the
// orderly end through "Sair". The window of lines 1 and 2: the first run.

#include <QMenu>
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

namespace {
const QDateTime kStart(QDate(2026, 12, 13), QTime(8, 0, 0));
const QByteArray kRule = QByteArray(74, '-');

struct TrayRig {
  LinePairRig rig;
  std::unique_ptr<TFormA> form;
  std::unique_ptr<TFormZeltoPlugInFSK> tray;
  int restarts = 0;
  QList<int> ends;

  TrayRig() {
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
};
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
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("failure");
    QTest::newRow("no device is never counted")
        << QStringList{"", "", ""} << QList<bool>{true, true, true} << QList<int>{30, 30, 30} << false << "";
    QTest::newRow("a stopped detector is never counted")
        << QStringList{"Placa A", "", ""} << QList<bool>{false, false, false} << QList<int>{30, 0, 0} << false << "";
    QTest::newRow("past thirty") << QStringList{"Placa A", "", ""} << QList<bool>{true, false, false}
                                 << QList<int>{30, 0, 0} << true << "Falha no detector [Linhas 1 e 2] -> Placa A";
    QTest::newRow("the first pair past twenty is named")
        << QStringList{"Placa A", "Placa B", ""} << QList<bool>{true, true, false} << QList<int>{24, 30, 0} << true
        << "Falha no detector [Linhas 1 e 2] -> Placa A";
    QTest::newRow("pair 5-6") << QStringList{"Placa A", "", "Placa C"} << QList<bool>{true, false, true}
                              << QList<int>{3, 0, 30} << true << "Falha no detector [Linhas 5 e 6] -> Placa C";
  }
  void watchdogCounts() {
    QFETCH(QStringList, devices);
    QFETCH(QList<bool>, active);
    QFETCH(QList<int>, start);
    QFETCH(bool, restart);
    QFETCH(QString, failure);
    int counts[3] = {start[0], start[1], start[2]};
    Watchdog w({&counts[0], &counts[1], &counts[2]});
    std::array<Watchdog::Pair, 3> pairs;
    for (int i = 0; i < 3; ++i) pairs[i] = {devices[i], active[i]};
    QString text;
    QCOMPARE(w.tick(pairs, &text), restart);
    QCOMPARE(text, failure);
    QCOMPARE(w.stopped(), restart);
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

  void busyPort_data() {
    QTest::addColumn<QString>("port1");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("line1Off");
    QTest::newRow("port of line 1") << "3821"
                                    << "#3815 Porta local 3821 em uso" << true;
    QTest::newRow("80 also matches 800") << "80"
                                         << "#3815 Porta local 800 em uso" << true;
    QTest::newRow("a port of other lines") << "3821"
                                           << "#3815 Porta local 3825 em uso" << false;
  }
  // Shown, never logged; the line whose port box matches stops sending and
  // the window shows its network page.
  void busyPort() {
    QFETCH(QString, port1);
    QFETCH(QString, message);
    QFETCH(bool, line1Off);
    TrayRig t;
    t.form->line[0].edPortLocal->setText(port1);
    t.form->line[1].edPortLocal->setText(QStringLiteral("3822"));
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
