// A client written from the protocol alone commands lines 1 and 2 over
// 127.0.0.1: destinations inserted and removed, the words that answer them,
// the ping, the handshake repetition, sending to the destination list, and
// which commands are taken from whom and when.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include "plugin-repeater/FormA.h"
#include "plugin-repeater/FormAvancIP.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/Flood.h"
#include "tests/plugin-repeater/LinePairFixture.h"

using peer::frame;

namespace {

const QHostAddress kLocal(QHostAddress::LocalHost);

// A line pair whose line 1 sends to the test's client.
struct CommandRig : LinePairRig {
  RepeaterCommands* cmd = nullptr;
  int localPort1 = 0;

  // Line 1's set-up has run and its announcement reached the client.
  bool start() {
    cmd = pair->commands();
    // The repetition is tested on its own; here it would interleave words.
    QObject::disconnect(&cmd->TimerTCPInit, &QTimer::timeout, cmd, nullptr);
    pair->lines[0].sending = true;
    if (!pair->ChBoxTCPClick(1)) return false;
    localPort1 = pair->repeater(1)->a5Local_Port();
    const QList<QByteArray> got = takeUntil(frame("L1_ZELTO_CONNECTED_WITH_SUCESS->"));
    return !got.isEmpty() && got.last() == frame("L1_ZELTO_CONNECTED_WITH_SUCESS->");
  }
  QByteArray handshakeWord() const { return frame("L1_HANDSHAKE_I127.0.0.1P" + QByteArray::number(localPort1)); }
  // What reaches the client up to `last`, as texts between "&&" and '@'.
  QList<QByteArray> wordsUntil(const QByteArray& last) {
    QList<QByteArray> out;
    for (const QByteArray& d : takeUntil(frame(last))) {
      const qsizetype at = d.indexOf('@');
      out << (d.startsWith("&&") && at > 0 ? d.mid(2, at - 2) : d);
    }
    return out;
  }
  QStringList listKeys(int line = 1) const {
    return files->IniConfigIP.keys(QStringLiteral("LISTAGEM_IP_LINHA_") + QString::number(line));
  }
};

}  // namespace

class TstRepeaterCommands : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initRepeaterTests(); }
  void init() { lineMonitor().DeviceLines12.clear(); }

  // The set-up announces the host: handshake datagram, handshake word and
  // acknowledgement, and registers the first destination in the list.
  void setUpAnnouncesTheHost() {
    CommandRig rig;
    rig.cmd = rig.pair->commands();
    QObject::disconnect(&rig.cmd->TimerTCPInit, &QTimer::timeout, rig.cmd, nullptr);
    rig.pair->lines[0].sending = true;
    QVERIFY(rig.pair->ChBoxTCPClick(1));
    const QByteArray port = QByteArray::number(rig.pair->repeater(1)->a5Local_Port());
    QCOMPARE(rig.takeUntil(frame("L1_ZELTO_CONNECTED_WITH_SUCESS->")),
             (QList<QByteArray>{peer::handshake("127.0.0.1", port.toInt(), 'F'),
                                frame("L1_HANDSHAKE_I127.0.0.1P" + port), frame("L1_ZELTO_CONNECTED_WITH_SUCESS->")}));
    const QString key = QStringLiteral("127.0.0.1:%1").arg(rig.client.port());
    QCOMPARE(rig.listKeys(), QStringList{key});
    QCOMPARE(rig.files->IniConfigIP.readString("LISTAGEM_IP_LINHA_1", key), QStringLiteral("1"));
    QCOMPARE(rig.files->IniConfigIP.readString("REPEATER_LINHA_1", "Zelto-PORTA"), QString::fromLatin1(port));
  }

  // A client's insert word adds its destination once and is answered with
  // the insertion, the line data words and a fresh announcement; the same
  // request again is only acknowledged.
  void insertOnceThenAcknowledge() {
    CommandRig rig;
    QVERIFY(rig.start());
    rig.client.sendText("L1_INSERT_IP->127.0.0.1:5000", rig.localPort1);
    const QByteArray deviceId = QByteArray::number(rig.options->DeviceIndex - 1);
    const QByteArray handshake = rig.handshakeWord().mid(2, rig.handshakeWord().indexOf('@') - 2);
    QCOMPARE(rig.wordsUntil("L1_ZELTO_CONNECTED_WITH_SUCESS->"),
             (QList<QByteArray>{"L1_ZELTO_IP_INSERTED->127.0.0.1:5000", "L1_IN_MODE_MANUAL_RECORDING->",
                                "L1_SOUND_BOARD->", "L1_DEVICE_ID->" + deviceId, "L1_CHANNEL->Left Channel",
                                "L1_SOURCE->", handshake, "L1_ZELTO_CONNECTED_WITH_SUCESS->"}));
    QCOMPARE(rig.cmd->lines[0].received, QStringLiteral("Inserir: 127.0.0.1:5000"));
    QVERIFY(rig.listKeys().contains(QStringLiteral("127.0.0.1:5000")));
    QCOMPARE(rig.files->IniConfigIP.readString("LISTAGEM_IP_LINHA_1", "127.0.0.1:5000"), QStringLiteral("1"));
    QCOMPARE(rig.files->IniConfigGlobal.readString("LINHAS_1e2", "TCP/IP_L1"), QStringLiteral("1"));

    rig.client.sendText("L1_INSERT_IP->127.0.0.1:5000", rig.localPort1);
    const QList<QByteArray> again = rig.wordsUntil("L1_SOURCE->");
    QVERIFY(!again.isEmpty());
    QCOMPARE(again.first(), QByteArray("L1_ZELTO_CONNECTED_WITH_SUCESS->"));
    QCOMPARE(rig.listKeys().count(QStringLiteral("127.0.0.1:5000")), 1);
  }

  // A remove word answers with the removal, listed or not, and the key goes.
  void removeAnswersAndForgets() {
    CommandRig rig;
    QVERIFY(rig.start());
    rig.files->IniConfigIP.writeBool("LISTAGEM_IP_LINHA_1", "127.0.0.1:5000", true);
    rig.client.sendText("L1_REMOVE_IP->127.0.0.1:5000", rig.localPort1);
    QCOMPARE(rig.wordsUntil("L1_ZELTO_IP_REMOVED->127.0.0.1:5000").last(),
             QByteArray("L1_ZELTO_IP_REMOVED->127.0.0.1:5000"));
    QVERIFY(!rig.listKeys().contains(QStringLiteral("127.0.0.1:5000")));
    QCOMPARE(rig.cmd->lines[0].received, QStringLiteral("Remover: 127.0.0.1:5000"));
    QCOMPARE(rig.cmd->lines[0].manager, QStringLiteral("Desconectado"));

    rig.client.sendText("L1_REMOVE_IP->127.0.0.1:7777", rig.localPort1);
    QCOMPARE(rig.wordsUntil("L1_ZELTO_IP_REMOVED->127.0.0.1:7777").last(),
             QByteArray("L1_ZELTO_IP_REMOVED->127.0.0.1:7777"));
  }

  // Insert and remove words from a client that do not name one computer's
  // address and a port change nothing and are not answered.
  void invalidDestinationsRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("address out of range") << QByteArray("L1_INSERT_IP->300.0.0.1:5000");
    QTest::newRow("host name") << QByteArray("L1_INSERT_IP->example.org:5000");
    QTest::newRow("port zero") << QByteArray("L1_INSERT_IP->127.0.0.1:0");
    QTest::newRow("port too large") << QByteArray("L1_INSERT_IP->127.0.0.1:70000");
    QTest::newRow("no port") << QByteArray("L1_INSERT_IP->127.0.0.1");
    QTest::newRow("section breaker") << QByteArray("L1_INSERT_IP->]\r\n[GLOBAL:5000");
    QTest::newRow("broadcast") << QByteArray("L1_INSERT_IP->255.255.255.255:5000");
    QTest::newRow("unspecified") << QByteArray("L1_INSERT_IP->0.0.0.0:5000");
    QTest::newRow("multicast") << QByteArray("L1_INSERT_IP->224.0.0.1:5000");
    QTest::newRow("loopback broadcast") << QByteArray("L1_INSERT_IP->127.255.255.255:5000");
    for (const QString& b : peer::localBroadcasts())
      if (b != QLatin1String("127.255.255.255"))
        QTest::newRow(qPrintable("broadcast of this network " + b)) << "L1_INSERT_IP->" + b.toLatin1() + ":5000";
    QTest::newRow("remove of a name") << QByteArray("L1_REMOVE_IP->example.org:5000");
    QTest::newRow("remove of a broadcast") << QByteArray("L1_REMOVE_IP->255.255.255.255:5000");
  }
  void invalidDestinationsRefused() {
    QFETCH(QByteArray, text);
    CommandRig rig;
    QVERIFY(rig.start());
    const QStringList before = rig.listKeys();
    rig.client.sendText(text, rig.localPort1);
    // Taken after the word: once it shows, the word has been handled.
    rig.client.sendText("L1_APP_PLUGED->Fim", rig.localPort1);
    QVERIFY(QTest::qWaitFor(
        [&] { return rig.cmd->lines[0].manager == QStringLiteral("Plugado: Fim") && !rig.cmd->TimerCMD.isActive(); }));
    QCOMPARE(rig.listKeys(), before);
    rig.pair->SendDataIP(1, QStringLiteral("L1_FIM"));
    QCOMPARE(rig.wordsUntil("L1_FIM"), QList<QByteArray>{"L1_FIM"});
  }

  // Which texts become requests: the window hidden, receiving permitted and
  // a sender on this computer or in the line's list.
  void commandsTakenOnlyWhenAllowed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const char* text, bool shown, bool permitted, const char* sender,
                  const char* expected) {
      QTest::newRow(name) << QString::fromUtf8(text) << shown << permitted << QString::fromLatin1(sender)
                          << QString::fromLatin1(expected);
    };
    row("open config", "L1_OPEN_CONFIG->", false, true, "127.0.0.1", "open");
    row("open config while shown", "L1_OPEN_CONFIG->", true, true, "127.0.0.1", "");
    row("open config not permitted", "L1_OPEN_CONFIG->", false, false, "127.0.0.1", "");
    row("open config of line 2", "L2_OPEN_CONFIG->", false, true, "127.0.0.1", "");
    row("stop app", "_STOP_APP->", false, true, "127.0.0.1", "stop app");
    row("stop app from a stranger", "_STOP_APP->", false, true, "192.0.2.9", "");
    row("stop app from a listed client", "_STOP_APP->", false, true, "192.0.2.7", "stop app");
    row("start recording", "START_REC->chamada.mp3", true, true, "127.0.0.1", "rec 1 chamada.mp3");
    row("start recording not permitted", "START_REC->chamada.mp3", false, false, "127.0.0.1", "");
    row("start recording from a stranger", "START_REC->chamada.mp3", false, true, "192.0.2.9", "");
    row("recording name with folders", "START_REC->..\\..\\Windows/system32/x.mp3", false, true, "127.0.0.1",
        "rec 1 x.mp3");
    row("recording name of a drive", "START_REC->C:x.mp3", false, true, "127.0.0.1", "rec 1 Cx.mp3");
    row("recording name of nothing", "START_REC->../..", false, true, "127.0.0.1", "");
    row("stop recording", "STOP_REC->", true, true, "127.0.0.1", "stop rec 1");
    row("hide icon", "L1_ICON_VISIBLE->0", true, true, "127.0.0.1", "icon 0");
    row("show icon", "L1_ICON_VISIBLE->1", false, true, "127.0.0.1", "icon 1");
    row("show icon not permitted", "L1_ICON_VISIBLE->1", false, false, "127.0.0.1", "");
  }
  void commandsTakenOnlyWhenAllowed() {
    QFETCH(QString, text);
    QFETCH(bool, windowShown);
    QFETCH(bool, permitted);
    QFETCH(QString, sender);
    QFETCH(QString, expected);
    CommandRig rig;
    RepeaterCommands* cmd = rig.pair->commands();
    rig.files->IniConfigIP.writeBool("LISTAGEM_IP_LINHA_1", "192.0.2.7:4000", false);
    rig.pair->WindowShown = windowShown;
    cmd->lines[0].permitReceive = permitted;
    QStringList seen;
    connect(cmd, &RepeaterCommands::openConfigRequested, this, [&] { seen << "open"; });
    connect(cmd, &RepeaterCommands::stopAppRequested, this, [&] { seen << "stop app"; });
    connect(cmd, &RepeaterCommands::iconVisibilityRequested, this,
            [&](bool on) { seen << QStringLiteral("icon %1").arg(int(on)); });
    connect(cmd, &RepeaterCommands::startRecordingRequested, this,
            [&](int line) { seen << QStringLiteral("rec %1 ").arg(line) + cmd->lines[line - 1].manualName; });
    connect(cmd, &RepeaterCommands::stopRecordingRequested, this,
            [&](int line) { seen << QStringLiteral("stop rec %1").arg(line); });
    cmd->OnAllEvents(1, text, QHostAddress(sender));
    QCOMPARE(cmd->TimerCMD.isActive(), !expected.isEmpty());
    if (cmd->TimerCMD.isActive()) cmd->TimerCMDTimer();
    QCOMPARE(seen, expected.isEmpty() ? QStringList() : QStringList{expected});
    if (expected.startsWith(QLatin1String("icon")))
      QCOMPARE(rig.files->IniConfigGlobal.readString("GLOBAL", "IconVisible"), expected.right(1));
  }

  // One request per tick, in their order; device and program requests that
  // were not carried out are dropped, the others wait for the next text.
  void oneRequestPerTick() {
    CommandRig rig;
    RepeaterCommands* cmd = rig.pair->commands();
    QStringList seen;
    connect(cmd, &RepeaterCommands::openConfigRequested, this, [&] { seen << "open"; });
    connect(cmd, &RepeaterCommands::stopAppRequested, this, [&] { seen << "stop app"; });
    connect(cmd, &RepeaterCommands::iconVisibilityRequested, this,
            [&](bool on) { seen << QStringLiteral("icon %1").arg(int(on)); });
    cmd->OnAllEvents(1, "L1_ICON_VISIBLE->0", kLocal);
    cmd->OnAllEvents(1, "_STOP_APP->", kLocal);
    cmd->OnAllEvents(1, "L1_OPEN_CONFIG->", kLocal);
    cmd->TimerCMDTimer();
    QCOMPARE(seen, QStringList{"open"});
    QVERIFY(cmd->HideIconRequest);
    QVERIFY(!cmd->StopAppRequest);
    cmd->TimerCMDTimer();
    QCOMPARE(seen, (QStringList{"open", "icon 0"}));
    // A later show request leaves the icon shown.
    cmd->OnAllEvents(1, "L1_ICON_VISIBLE->1", kLocal);
    cmd->TimerCMDTimer();
    QCOMPARE(seen, (QStringList{"open", "icon 0", "icon 1"}));
    QCOMPARE(rig.files->IniConfigGlobal.readString("GLOBAL", "IconVisible"), QStringLiteral("1"));
  }

  // The line data words tell the recording mode; manual mode switches the
  // off-hook recording off. Line 2 speaks of the right channel.
  void lineDataWords_data() {
    QTest::addColumn<bool>("autoRec");
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("automatic") << true << QByteArray("L2_IN_MODE_AUTO_RECORDING->");
    QTest::newRow("manual") << false << QByteArray("L2_IN_MODE_MANUAL_RECORDING->");
  }
  void lineDataWords() {
    QFETCH(bool, autoRec);
    QFETCH(QByteArray, mode);
    CommandRig rig;
    RepeaterCommands* cmd = rig.pair->commands();
    QObject::disconnect(&cmd->TimerTCPInit, &QTimer::timeout, cmd, nullptr);
    rig.pair->lines[1].sending = true;
    QVERIFY(rig.pair->ChBoxTCPClick(2));
    rig.takeUntil(frame("L2_ZELTO_CONNECTED_WITH_SUCESS->"));
    rig.pair->settings.CheckAutoRec = autoRec;
    rig.pair->settings.CheckOffHook = true;
    rig.pair->deviceText = "Placa A";
    QSignalSpy offHook(cmd, &RepeaterCommands::offHookSwitchedOff);
    cmd->SendLineDadosRep();
    QCOMPARE(rig.wordsUntil("L2_SOURCE->"),
             (QList<QByteArray>{mode, "L2_SOUND_BOARD->Placa A",
                                "L2_DEVICE_ID->" + QByteArray::number(rig.options->DeviceIndex - 1),
                                "L2_CHANNEL->Right Channel", "L2_SOURCE->"}));
    QCOMPARE(rig.pair->settings.CheckOffHook, autoRec);
    QCOMPARE(offHook.count(), autoRec ? 0 : 1);
  }

  // The ping waits for the client's answer; without one the buttons stay
  // disabled, with one the line announces itself again.
  void ping() {
    CommandRig rig;
    QVERIFY(rig.start());
    RepeaterCommands* cmd = rig.cmd;
    cmd->btPingClick(1);
    QVERIFY(!cmd->pingEnabled);
    QCOMPARE(cmd->lines[0].ping, QStringLiteral("Aguarde..."));
    const QByteArray ping = "L1_PING:127.0.0.1P" + QByteArray::number(rig.localPort1);
    QCOMPARE(rig.wordsUntil(ping).last(), ping);
    QVERIFY(!cmd->pingEnabled);

    rig.client.sendText("L1_IP_127.0.0.1_PR_" + QByteArray::number(rig.client.port()), rig.localPort1);
    const QByteArray handshake = rig.handshakeWord().mid(2, rig.handshakeWord().indexOf('@') - 2);
    QCOMPARE(rig.wordsUntil(handshake).last(), handshake);
    QVERIFY(cmd->pingEnabled);
    QCOMPARE(cmd->lines[0].ping, QStringLiteral("OK: OnLine!"));
    QVERIFY(!cmd->lines[0].pingWaiting);
  }

  // The windows of lines 3-6 say the ping again at each of nine ticks; at
  // the tenth without an answer they give up and enable the buttons; an
  // answer ends the repetition.
  void pingRepeated_data() {
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<int>("answerAfter");  // ticks; -1 never
    QTest::addColumn<int>("pings");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lines 3-6, no answer") << true << -1 << 10 << "Sem respostas...";
    QTest::newRow("lines 3-6, answer after 3 ticks") << true << 3 << 4 << "OK: OnLine!";
    QTest::newRow("lines 1-2 say it once") << false << -1 << 1 << "Aguarde...";
  }
  void pingRepeated() {
    QFETCH(bool, earlier);
    QFETCH(int, answerAfter);
    QFETCH(int, pings);
    QFETCH(QString, shown);
    CommandRig rig;
    rig.pair->settings.earlierDesign = earlier;
    QVERIFY(rig.start());
    RepeaterCommands* cmd = rig.cmd;
    // The ticks are driven here, not by the clock.
    cmd->TimerPing.setInterval(3600 * 1000);
    cmd->btPingClick(1);
    QCOMPARE(cmd->TimerPing.isActive(), earlier);
    const QByteArray ping = frame("L1_PING:127.0.0.1P" + QByteArray::number(rig.localPort1));
    for (int tick = 1; tick <= 10; ++tick) {
      if (tick == answerAfter + 1) {
        rig.client.sendText("L1_IP_127.0.0.1_PR_" + QByteArray::number(rig.client.port()), rig.localPort1);
        QTRY_VERIFY(cmd->pingEnabled);
      }
      if (earlier && cmd->TimerPing.isActive()) cmd->TimerPingTimer();
      QCOMPARE(cmd->pingEnabled, answerAfter >= 0 ? tick > answerAfter : (earlier && tick == 10));
    }
    QVERIFY(!cmd->TimerPing.isActive());
    int seen = 0;
    for (QByteArray d = rig.client.next(300); !d.isEmpty(); d = rig.client.next(300)) seen += d == ping;
    QCOMPARE(seen, pings);
    QCOMPARE(cmd->lines[0].ping, shown);
  }

  // An address change sets the line up: once when its sending was off;
  // the windows of lines 3-6 once more in any case.
  void addressChangeSetUp_data() {
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("wasSending");
    QTest::addColumn<int>("setUps");
    QTest::newRow("lines 1-2, sending") << false << true << 0;
    QTest::newRow("lines 1-2, not sending") << false << false << 1;
    QTest::newRow("lines 3-6, sending") << true << true << 1;
    QTest::newRow("lines 3-6, not sending") << true << false << 2;
  }
  void addressChangeSetUp() {
    QFETCH(bool, earlier);
    QFETCH(bool, wasSending);
    QFETCH(int, setUps);
    CommandRig rig;
    rig.pair->settings.earlierDesign = earlier;
    QVERIFY(rig.start());
    rig.pair->deviceIndex = 0;
    rig.pair->lines[0].sending = wasSending;
    rig.cmd->OnIPMonitor(1, QStringLiteral("192.0.2.7"));
    QVERIFY(rig.pair->lines[0].sending);
    int seen = 0;
    for (QByteArray d = rig.client.next(300); !d.isEmpty(); d = rig.client.next(300))
      seen += d == frame("L1_ZELTO_CONNECTED_WITH_SUCESS->");
    QCOMPARE(seen, setUps);
  }

  // The client's program name shows on the line's panel.
  void pluggedClientShown() {
    CommandRig rig;
    QVERIFY(rig.start());
    rig.client.sendText("L1_APP_PLUGED->Caixa.exe", rig.localPort1);
    QVERIFY(QTest::qWaitFor([&] { return rig.cmd->lines[0].manager == QStringLiteral("Plugado: Caixa.exe"); }));
  }

  // Off the local-only mode every word goes to each ticked destination in
  // file order; an empty list sends nothing, and a failed send leaves the
  // line's destination and its receiving as they were.
  void sendingToTheList() {
    CommandRig rig;
    QVERIFY(rig.start());
    LinePair& p = *rig.pair;
    p.lines[0].sameIp = false;
    peer::Socket second, unticked;
    const SettingsFile& ip = rig.files->IniConfigIP;
    ip.deleteSection("LISTAGEM_IP_LINHA_1");
    p.SendDataIP(1, "L1_NOTHING");
    ip.writeBool("LISTAGEM_IP_LINHA_1", QStringLiteral("127.0.0.1:%1").arg(second.port()), true);
    ip.writeBool("LISTAGEM_IP_LINHA_1", QStringLiteral("127.0.0.1:%1").arg(unticked.port()), false);
    ip.writeBool("LISTAGEM_IP_LINHA_1", "localhost:1", true);
    ip.writeBool("LISTAGEM_IP_LINHA_1", QStringLiteral("127.0.0.1:%1").arg(rig.client.port()), true);
    TZeltoRepeater* r = p.repeater(1);
    r->setA3Remote_IP("127.0.0.1");
    r->setA4Remote_Port(9);
    p.SendDataIP(1, "L1_RING_COUNT->3");
    QCOMPARE(rig.client.next(), frame("L1_RING_COUNT->3"));
    QCOMPARE(second.next(), frame("L1_RING_COUNT->3"));
    QVERIFY(!second.pending());
    QVERIFY(!unticked.pending());
    QCOMPARE(r->a4Remote_Port(), 9);

    // Too long for one datagram: every send fails, and is written down once
    // per destination however many such words follow.
    lineMonitor().programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    const auto forget = qScopeGuard([] { lineMonitor().programFile.clear(); });
    p.SendDataIP(1, "L1_" + QString(160, u'x'));
    p.SendDataIP(1, "L1_" + QString(170, u'y'));
    QCOMPARE(bytesOf(rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater.log"))).count("Mensagem: "), 2);
    QVERIFY(!p.lines[0].sendBusy);
    QCOMPARE(r->a3Remote_IP(), QStringLiteral("127.0.0.1"));
    QCOMPARE(r->a4Remote_Port(), 9);
    rig.cmd->OnAllEvents(1, "L1_APP_PLUGED->Caixa.exe", kLocal);
    QCOMPARE(rig.cmd->lines[0].manager, QStringLiteral("Plugado: Caixa.exe"));
    // The word sent before the list was filled went nowhere.
    QVERIFY(!unticked.pending());
  }

  // The network page shows what clients say and takes the user's choices:
  // receiving switched off refuses commands, the hidden window announces
  // its line data, the list button opens the line's destination list.
  void networkPage() {
    CommandRig rig;
    auto form = std::make_unique<TFormA>(rig.pair.get(), rig.options.get());
    form->FormCreate(rig.dir.path() + u'/');
    form->TimerFecha.stop();
    form->TimerRearma.stop();
    RepeaterCommands* cmd = rig.pair->commands();
    QObject::disconnect(&cmd->TimerTCPInit, &QTimer::timeout, cmd, nullptr);
    TFormA::LineControls& l = form->line[0];

    form->show();
    l.ChBoxTCP->click();
    QVERIFY(rig.pair->lines[0].sending);
    const int port = rig.pair->repeater(1)->a5Local_Port();
    rig.takeUntil(frame("L1_ZELTO_CONNECTED_WITH_SUCESS->"));
    // The stored sending state takes over when the window hides.
    rig.files->IniConfigGlobal.writeBool("LINHAS_1e2", "TCP/IP_L1", true);
    form->hide();
    const QList<QByteArray> data = rig.takeUntil(frame("L1_SOURCE->"));
    QVERIFY(data.size() >= 5);
    QCOMPARE(data.mid(data.size() - 5, 3),
             (QList<QByteArray>{frame("L1_IN_MODE_MANUAL_RECORDING->"), frame("L1_SOUND_BOARD->"),
                                frame("L1_DEVICE_ID->" + QByteArray::number(rig.options->DeviceIndex - 1))}));

    rig.client.sendText("L1_APP_PLUGED->Caixa.exe", port);
    QVERIFY(QTest::qWaitFor([&] { return l.PanelGerenciador->text() == QStringLiteral("Plugado: Caixa.exe"); }));
    QSignalSpy open(cmd, &RepeaterCommands::openConfigRequested);
    QVERIFY(l.chkPermiteReceive->isChecked());
    l.chkPermiteReceive->click();
    rig.client.sendText("L1_OPEN_CONFIG->", port);
    QVERIFY(QTest::qWaitFor([&] { return l.EditReceived->text() == QStringLiteral("L1_OPEN_CONFIG->"); }));
    QVERIFY(!cmd->TimerCMD.isActive());
    QCOMPARE(open.count(), 0);
    l.chkPermiteReceive->click();
    rig.client.sendText("L1_OPEN_CONFIG->", port);
    QVERIFY(open.wait(2000));

    QString caption;
    QTimer::singleShot(0, form.get(), [&] {
      caption = form->formAvancIP()->windowTitle();
      form->formAvancIP()->btCancelar->click();
    });
    l.btIPAvanc->click();
    QCOMPARE(caption, QStringLiteral("Configurações de IP's Linha 1"));

    l.btPing->click();
    QVERIFY(!l.btPing->isEnabled());
    QVERIFY(!form->line[1].btPing->isEnabled());
    QCOMPARE(l.edPing->text(), QStringLiteral("Aguarde..."));
  }

  // The handshake repeats every 100 ms until each line in use sent it.
  void handshakeRepetition() {
    CommandRig rig;
    RepeaterCommands* cmd = rig.pair->commands();
    rig.pair->LinesInUse = 1;
    rig.pair->lines[0].sending = true;
    QVERIFY(rig.pair->ChBoxTCPClick(1));
    QVERIFY(cmd->TimerTCPInit.isActive());
    QVERIFY(!rig.pair->lines[0].handshakeSent);
    const QByteArray port = QByteArray::number(rig.pair->repeater(1)->a5Local_Port());
    const QByteArray handshake = frame("L1_HANDSHAKE_I127.0.0.1P" + port);
    const QList<QByteArray> got = rig.takeUntil(frame("L1_ZELTO_CONNECTED_WITH_SUCESS->"));
    QCOMPARE(got.size(), 3);
    QCOMPARE(rig.client.next(), handshake);
    QVERIFY(QTest::qWaitFor([&] { return !cmd->TimerTCPInit.isActive(); }));
    QVERIFY(rig.pair->lines[0].handshakeSent);
    QVERIFY(rig.pair->lines[1].handshakeSent);
  }

  // On a machine whose only interface is the loopback, a line that sends
  // to its list (none) cannot call anyone: the repetition ends all the
  // same, and the other line's handshake goes out once a set-up, not ten
  // times a second.
  void handshakeRepetitionEndsWithALineThatCannotCall() {
    TZeltoRepeater::setAddressReader([](QString*, QString*) { return false; });
    const auto restore = qScopeGuard([] { initRepeaterTests(); });
    CommandRig rig;
    RepeaterCommands* cmd = rig.pair->commands();
    LinePair& p = *rig.pair;
    p.lines[0].sameIp = false;
    p.lines[0].remoteIp.clear();
    p.lines[0].localIp.clear();
    for (int line : {2, 1}) {
      p.lines[line - 1].sending = true;
      QVERIFY(p.ChBoxTCPClick(line));
    }
    QVERIFY(cmd->TimerTCPInit.isActive());
    // Ten ticks would be a second of repeated handshakes.
    QVERIFY2(QTest::qWaitFor([&] { return !cmd->TimerTCPInit.isActive(); }, 5000), "the repetition never ends");
    QVERIFY(!p.repeater(1)->connected());
    const QByteArray port2 = QByteArray::number(p.repeater(2)->a5Local_Port());
    const QByteArray handshake2 = frame("L2_HANDSHAKE_IP" + port2);
    int handshakes = 0;
    for (QByteArray d = rig.client.next(500); !d.isEmpty(); d = rig.client.next(500))
      if (d == handshake2) ++handshakes;
    // The set-up's own and, at most, the repetition's.
    QVERIFY2(handshakes >= 1 && handshakes <= 2, qPrintable(QString::number(handshakes)));
  }

  // A change of this computer's address takes the local address of the
  // lines that send to their lists, stops their sending until the next
  // set-up and lists a line's remote destination when its list is empty.
  void addressWatch() {
    CommandRig rig;
    QVERIFY(rig.start());
    LinePair& p = *rig.pair;
    for (LinePair::Line& l : p.lines) l.sameIp = false;
    p.lines[1].remoteIp = "192.0.2.30";
    p.lines[1].remotePort = "6512";
    TZeltoRepeater::setAddressReader([](QString* host, QString* address) {
      *host = "caixa";
      *address = "192.0.2.44";
      return true;
    });
    rig.cmd->watchAddress();
    initRepeaterTests();
    QCOMPARE(p.lines[0].localIp, QStringLiteral("192.0.2.44"));
    QCOMPARE(p.lines[1].localIp, QStringLiteral("192.0.2.44"));
    QVERIFY(!p.repeater(1)->connected());
    QCOMPARE(rig.listKeys(2), QStringList{"192.0.2.30:6512"});
    QCOMPARE(rig.listKeys(1).size(), 1);
  }

  // While another address of this computer floods the line's port, every
  // insert from 127.0.0.1 is served.
  void localCommandsDuringAFlood() {
    CommandRig rig;
    QVERIFY(rig.start());
    Flood flood;
    QVERIFY(flood.start(rig.localPort1, 1000, 30000));
    // A second of it: more than a line could take one text at a time.
    QVERIFY(QTest::qWaitFor([&] { return flood.sent() > 1000; }));
    for (int i = 0; i < 10; ++i) {
      const QString key = QStringLiteral("127.0.0.1:%1").arg(5000 + i);
      rig.client.sendText("L1_INSERT_IP->" + key.toLatin1(), rig.localPort1);
      QVERIFY2(QTest::qWaitFor([&] { return rig.listKeys().contains(key); }, 3000), qPrintable(key));
    }
    // Every insert went in while the flood ran.
    QVERIFY(flood.running());
  }

  // A flood from 127.0.0.1 itself (every text is taken and raised) fills the
  // system's buffer for line 1's port while the program is busy elsewhere.
  // The commands a client sends as soon as the line takes its first text
  // after it are all carried out, in order, before a text sent after them is
  // raised.
  void insertRightAfterALocalFlood_data() {
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("three inserts") << QList<QByteArray>{"L1_INSERT_IP->127.0.0.1:5000", "L1_INSERT_IP->127.0.0.1:5001",
                                                        "L1_INSERT_IP->127.0.0.1:5002"}
                                   << QList<QByteArray>{"L1_ZELTO_IP_INSERTED->127.0.0.1:5000",
                                                        "L1_ZELTO_IP_INSERTED->127.0.0.1:5001",
                                                        "L1_ZELTO_IP_INSERTED->127.0.0.1:5002"}
                                   << QStringList{"127.0.0.1:5000", "127.0.0.1:5001", "127.0.0.1:5002"};
    QTest::newRow("insert then its removal")
        << QList<QByteArray>{"L1_INSERT_IP->127.0.0.1:5000", "L1_REMOVE_IP->127.0.0.1:5000"}
        << QList<QByteArray>{"L1_ZELTO_IP_INSERTED->127.0.0.1:5000", "L1_ZELTO_IP_REMOVED->127.0.0.1:5000"}
        << QStringList{};
  }
  void insertRightAfterALocalFlood() {
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QStringList, listed);
    CommandRig rig;
    QVERIFY(rig.start());
    const QString floodText = QStringLiteral("L1_RING_COUNT->3");
    const QString lastText = QStringLiteral("L1_RING_COUNT->4");
    long floodTaken = 0;
    bool lastTaken = false;
    QEventLoop loop;
    // Connected after the line's own handling: a text seen here has been
    // dealt with by the line.
    QObject::connect(rig.pair->repeater(1), &TZeltoRepeater::a7OnAllEvents, &loop, [&](const QString& text) {
      if (text == floodText && ++floodTaken == 1) {
        // The line has just taken its first text of the backlog.
        for (const QByteArray& c : commands) rig.client.sendText(c, rig.localPort1);
        rig.client.sendText(lastText.toLatin1(), rig.localPort1);
      } else if (text == lastText) {
        lastTaken = true;
        loop.quit();
      }
    });
    // Sent while the event loop does not run: far more than the system keeps
    // for the port (a 2 MiB buffer holds about 2,500 of these).
    peer::Socket flood;
    for (int i = 0; i < 20000; ++i) flood.sendText(floodText.toLatin1(), rig.localPort1);
    // The upper bound only: a lost text never comes.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY2(floodTaken > 0, "the line took nothing of the flood");
    // Every answer was sent before the last text was dealt with.
    QList<QByteArray> got;
    for (const QByteArray& w : rig.wordsUntil(answers.last()))
      if (w.startsWith("L1_ZELTO_IP_")) got << w;
    QVERIFY2(lastTaken, qPrintable(QStringLiteral("the text sent after the commands was lost (%1 flood texts taken; "
                                                  "answered: %2)")
                                       .arg(floodTaken)
                                       .arg(QString::fromLatin1(got.join(' ')))));
    QCOMPARE(got, answers);
    const QStringList keys = rig.listKeys();
    const QStringList asked{"127.0.0.1:5000", "127.0.0.1:5001", "127.0.0.1:5002"};
    for (const QString& key : asked) QVERIFY2(keys.contains(key) == listed.contains(key), qPrintable(key));
  }

  // Each line sends by its own local-only box while the window's address
  // watch and the components' monitor ticks run, in every combination.
  void eachLineByItsOwnBox_data() {
    QTest::addColumn<bool>("local1");
    QTest::addColumn<bool>("local2");
    QTest::newRow("both local") << true << true;
    QTest::newRow("line 1 to its list, line 2 local") << false << true;
    QTest::newRow("line 1 local, line 2 to its list") << true << false;
    QTest::newRow("both to their lists") << false << false;
  }
  void eachLineByItsOwnBox() {
    QFETCH(bool, local1);
    QFETCH(bool, local2);
    CommandRig rig;
    LinePair& p = *rig.pair;
    rig.cmd = p.commands();
    QObject::disconnect(&rig.cmd->TimerTCPInit, &QTimer::timeout, rig.cmd, nullptr);
    const QString host = QStringLiteral("192.0.2.44");
    TZeltoRepeater::setAddressReader([host](QString* name, QString* address) {
      *name = "caixa";
      *address = host;
      return true;
    });
    const auto restore = qScopeGuard([] { initRepeaterTests(); });
    p.hostAddress = host;
    p.deviceIndex = 0;
    peer::Socket second;
    peer::Socket* clients[2] = {&rig.client, &second};
    const bool local[2] = {local1, local2};
    for (int line = 1; line <= 2; ++line) {
      LinePair::Line& l = p.lines[line - 1];
      l.sameIp = local[line - 1];
      // As the window holds them: the local-only box shows 127.0.0.1.
      l.localIp = l.sameIp ? QStringLiteral("127.0.0.1") : host;
      l.remoteIp = QStringLiteral("127.0.0.1");
      l.remotePort = QString::number(clients[line - 1]->port());
      l.sending = true;
      QVERIFY(p.ChBoxTCPClick(line));
      const QByteArray ack = frame("L" + QByteArray::number(line) + "_ZELTO_CONNECTED_WITH_SUCESS->");
      QByteArray d;
      do d = clients[line - 1]->next();
      while (!d.isEmpty() && d != ack);
      QCOMPARE(d, ack);
    }
    for (int tick = 0; tick < 3; ++tick) {
      rig.cmd->watchAddress();
      for (int line = 1; line <= 2; ++line) p.repeater(line)->monitorTick();
    }
    for (int line = 1; line <= 2; ++line) {
      const QByteArray word = "L" + QByteArray::number(line) + "_RING_COUNT->3";
      p.SendDataIP(line, QString::fromLatin1(word));
      QCOMPARE(clients[line - 1]->next(), frame(word));
      QCOMPARE(p.lines[line - 1].localIp, local[line - 1] ? QStringLiteral("127.0.0.1") : host);
    }
  }
};

FRUMENTO_TEST_MAIN(TstRepeaterCommands)
#include "tst_repeatercommands.moc"
