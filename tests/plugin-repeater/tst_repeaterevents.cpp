// A peer written from the protocol exchanges every word with the repeater
// over 127.0.0.1 and reads the events it raises, in the host and the client
// role; two components call each other, hang up and release their port.

#include <QtTest>

#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/RepeaterFixture.h"

using peer::frame;

namespace {
// The sentinel ends every exchange; its logged form on the next line is what the log must show
// before the lines ahead of it are read as the result.
const QByteArray kSentinel = "L1_SENTINEL_TEXT";
const QString kSentinelLine = QStringLiteral("text L1_SENTINEL_TEXT");

// Sends the frames and then the sentinel; the log up to the sentinel.
QStringList exchange(peer::Socket& p, TZeltoRepeater& r, EventLog& log, const QList<QByteArray>& texts) {
  // Each text goes to the repeater's own local port, so the repeater treats it as a word from its
  // peer; the sentinel goes after all of them.
  for (const QByteArray& t : texts) p.sendText(t, r.a5Local_Port());
  p.sendText(kSentinel, r.a5Local_Port());
  // If the sentinel never shows up, the result is a single line holding the whole log joined by
  // '/', so a failing QCOMPARE prints what did arrive instead of an empty list.
  if (!log.waitFor(kSentinelLine)) return {"no sentinel: " + log.lines.join(u'/')};
  QStringList lines = log.lines;
  // The sentinel is the last line logged, so dropping it leaves only the events raised by the
  // texts; an expected empty list therefore means "raised nothing" without waiting for a timeout.
  lines.removeLast();
  // Clearing the log lets one test call exchange several times in a row, as callerRecord does,
  // with each call seeing only its own events.
  log.lines.clear();
  return lines;
}
}  // namespace

// Drives the repeater through a test peer socket and through a second repeater, checking the
// events in an EventLog and the connection state after each word.
class TstRepeaterEvents : public QObject {
  Q_OBJECT
 private slots:
  // addressWatch calls this again after installing its own address reader.
  void initTestCase() { initRepeaterTests(); }

  void words_data() {
    QTest::addColumn<bool>("host");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("connectedAfter");
    // connectedAfter defaults to true; only the hang-up rows pass false.
    auto row = [](const char* name, bool host, const QByteArray& text, const QStringList& expected,
                  bool connectedAfter = true) { QTest::newRow(name) << host << text << expected << connectedAfter; };
    // Words of the line monitor, decoded by a client of line 1.
    row("caller FSK", false, "L1_CALLER_FSK->", {"status 1 CALLER_ID_FSK"});
    row("caller DTMF", false, "L1_CALLER_DTMF->", {"status 1 BINA_DTMF"});
    // The number word raises a format event followed by a status of the other method: FSK gives
    // BREAK_DTMF and DTMF gives BREAK_FSK.
    row("number FSK", false, "L1_NUMBER_FORMAT_FSK->1(11)3333-4444",
        {"format 1 1(11)3333-4444 dtmf=0 fsk=1", "status 1 BREAK_DTMF"});
    row("number DTMF", false, "L1_NUMBER_FORMAT_DTMF->2(21)98765-4321",
        {"format 1 2(21)98765-4321 dtmf=1 fsk=0", "status 1 BREAK_FSK"});
    row("index phone", false, "L1_INDEX_PHONE->1133334444", {"index 1 1133334444"});
    // The digits are split after the first and the third: "111987654321" becomes 1, 11 and
    // 987654321.
    row("detect phone", false, "L1_DETECT_PHONE->111987654321", {"detect 1 1 11 987654321"});
    row("first DTMF key", false, "L1_DMTFKEY_INIT->5", {"key 1 5"});
    row("DTMF key", false, "L1_DMTFKEY->#", {"key 1 #"});
    // A key that is only a blank is not a key; the word comes out as a text without its trailing
    // blank.
    row("blank DTMF key", false, "L1_DMTFKEY-> ", {"text L1_DMTFKEY->"});
    row("identification cancelled", false, "L1_ID_CANCELED->", {"text L1_ID_CANCELED->"});
    row("dial tone", false, "L1_STATUS_DIALTONE", {"status 1 DIALTONE"});
    row("dialling", false, "L1_STATUS_DIALLING->", {"status 1 DIALLING"});
    row("off hook", false, "L1_STATUS_OFF_HOOK", {"status 1 OFF_HOOK"});
    row("off hook of another line", false, "L2_STATUS_OFF_HOOK", {"status 1 OFF_HOOK"});
    row("on hook", false, "L1_STATUS_ON_HOOK", {"text L1_STATUS_ON_HOOK"});
    row("ring count", false, "L1_RING_COUNT->3", {"ring 1 3", "status 1 RING_COUNT"});
    // Two-digit counts are read whole, 12 and not 1.
    row("ring count of ten and more", false, "L1_RING_COUNT->12", {"ring 1 12", "status 1 RING_COUNT"});
    row("ring count of another line", false, "L2_RING_COUNT->3", {"text L2_RING_COUNT->3"});
    // The literal is split because 'e' is a hex digit and would otherwise extend the \xf5 escape;
    // the bytes are Latin-1 and are logged as "ções", and '#' separates the file from the time.
    row("recording started", false,
        "L1_REC_FILE_START->C:\\Grava\xe7\xf5"
        "es\\L1\\a.mp3#10:20:30",
        {"file 1 C:\\Gravações\\L1\\a.mp3 10:20:30", "status 1 RECORD_START"});
    // Only ten characters of the time are kept: "00:01:05123456" becomes "00:01:0512".
    row("recording stopped", false, "L1_REC_FILE_STOP->a.mp3#00:01:05123456",
        {"file 1 a.mp3 00:01:0512", "status 1 RECORD_STOP"});
    row("sound board", false, "L1_SOUND_BOARD->Placa de som", {"text L1_SOUND_BOARD->Placa de som"});
    row("handshake word", false, "L1_HANDSHAKE_I127.0.0.1P4321", {"handshake 127.0.0.1 4321"});
    row("client inserted", false, "L1_ZELTO_IP_INSERTED->127.0.0.1:5000",
        {"text L1_ZELTO_IP_INSERTED->127.0.0.1:5000"});
    // A '|' ends the call and is logged as a blank; a '~' ends it with no event at all.
    row("bar hangs up and becomes a blank", false, "L1_CANCELA|AGORA", {"text L1_CANCELA AGORA"}, false);
    row("tilde hangs up silently", false, "L1_FIM~", {}, false);
    // Commands of client programs reach a host as texts only.
    row("host: off hook is a text", true, "L1_STATUS_OFF_HOOK", {"text L1_STATUS_OFF_HOOK"});
    row("host: ring count is a text", true, "L1_RING_COUNT->3", {"text L1_RING_COUNT->3"});
    row("host: insert", true, "L1_INSERT_IP->127.0.0.1:5000", {"text L1_INSERT_IP->127.0.0.1:5000"});
    row("host: remove", true, "L1_REMOVE_IP->127.0.0.1:5000", {"text L1_REMOVE_IP->127.0.0.1:5000"});
    row("host: plugged", true, "L1_APP_PLUGED->Cliente.exe", {"text L1_APP_PLUGED->Cliente.exe"});
    row("host: start recording", true, "START_REC->ligacao", {"text START_REC->ligacao"});
    row("host: stop program", true, "_STOP_APP->", {"text _STOP_APP->"});
    row("host: ping answer", true, "L1_IP_127.0.0.1_PR_5000", {"text L1_IP_127.0.0.1_PR_5000"});
    row("host: handshake word of a client", true, "L1_HANDSHAKE_I127.0.0.1P5000", {"handshake 127.0.0.1 5000"});
  }
  void words() {
    QFETCH(bool, host);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(bool, connectedAfter);
    peer::Socket p;
    auto r = makeRepeater(host, p.port());
    // SetConnected puts the repeater straight into the connected state, so the word is handled as
    // coming from an established peer.
    r->SetConnected(1);
    EventLog log(r.get());
    QCOMPARE(exchange(p, *r, log, {text}), expected);
    QCOMPARE(r->connected(), connectedAfter);
  }

  void announceEnds_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("displayEnabled");
    QTest::newRow("acknowledged") << QByteArray("L1_ZELTO_CONNECTED_WITH_SUCESS->") << true;
    QTest::newRow("inserted") << QByteArray("L1_IP_INSERTED->127.0.0.1:5000") << false;
  }
  void announceEnds() {
    QFETCH(QByteArray, text);
    QFETCH(bool, displayEnabled);
    peer::Socket p;
    // Connect sets the destination to the peer's port and starts announcing; either text below
    // ends the announcing.
    auto r = makeRepeater(false, 1);
    QVERIFY(r->Connect(QStringLiteral("127.0.0.1:%1").arg(p.port()), 1));
    QVERIFY(r->announcing());
    EventLog log(r.get());
    p.sendText(text, r->a5Local_Port());
    QVERIFY(QTest::qWaitFor([&] { return !r->announcing(); }, kTestWaitMs));
    // Only the acknowledgement enables the display; the inserted reply ends the announcing without
    // enabling it.
    QCOMPARE(r->displayEnabled(), displayEnabled);
    // With no texts of its own, exchange returns just the announce word's text, raised before the
    // sentinel.
    QCOMPARE(exchange(p, *r, log, {}), QStringList{"text " + QString::fromLatin1(text)});
    QVERIFY(!r->displayEnabled());  // any text disables it again
  }

  void callerRecord() {
    peer::Socket p;
    auto r = makeRepeater(false, p.port());
    r->SetConnected(1);
    EventLog log(r.get());
    const QList<QByteArray> unnamed = {"DATA_FILTER_ID_INIT->R",
                                       "DATA_CHANNEL->123",
                                       "DATA_DATE->13/12/2026",
                                       "DATA_OPR->00",
                                       "DATA_CODAREA->11",
                                       "DATA_PHONE->33334444",
                                       "DATA_NAME->",
                                       "DATA_CITY->S\xe3o Paulo",
                                       "DATA_COUNTRY->Brasil",
                                       "DATA_TIME_INIT->10:20",
                                       "DATA_TIME_END->10:25",
                                       "DATA_EMAIL->a@b.com",
                                       "DATA_FILTER_ID_END->Recebida"};
    QStringList expected;
    // The closing DATA_FILTER_ID_END word is skipped here, because it raises the record and not a
    // text.
    for (qsizetype i = 0; i + 1 < unnamed.size(); ++i) {
      // A text is cut at its first '@', as every receiver reads it.
      expected << "text " + QString::fromLatin1(unnamed[i]).section(u'@', 0, 0);
    }
    // The channel keeps two characters ("123" becomes "12"), DATA_TIME_END and the cut e-mail stay
    // out of the record, and the letter R gives the status Recebida.
    expected << "record|R|12|13/12/2026|00|11|33334444||São Paulo|Brasil|10:20|Recebida"
             << "change (11) 33334444";
    QCOMPARE(exchange(p, *r, log, unnamed), expected);
    QCOMPARE(r->caption(), QStringLiteral("(11) 33334444"));

    // A named record keeps the status of its first letter; slots start empty.
    const QList<QByteArray> named = {"DATA_FILTER_ID_INIT->E", "DATA_NAME->Maria", "DATA_FILTER_ID_END->Recebida"};
    // The two texts of INIT and NAME are skipped; the status comes from the letter E even though
    // the end word says Recebida, and the phone and caption fall back to "(00) 0000-0000".
    QCOMPARE(exchange(p, *r, log, named).mid(2),
             (QStringList{"record|E||||||Maria||||Efetuada", "change (00) 0000-0000"}));
    QCOMPARE(r->caption(), QStringLiteral("(00) 0000-0000"));

    // A name holding "PING" is a name, not a ping to answer.
    const QList<QByteArray> pingo = {"DATA_FILTER_ID_INIT->R", "DATA_NAME->PINGO DA SILVA", "DATA_FILTER_ID_END->"};
    QCOMPARE(exchange(p, *r, log, pingo).at(2), QStringLiteral("record|R||||||PINGO DA SILVA||||Recebida"));
    // The name was not answered: nothing is waiting at the peer.
    QVERIFY(!p.pending());

    const QList<QByteArray> letters = {"DATA_FILTER_ID_INIT->I", "DATA_NAME->X", "DATA_FILTER_ID_END->",
                                       "DATA_FILTER_ID_INIT->D", "DATA_NAME->X", "DATA_FILTER_ID_END->"};
    const QStringList got = exchange(p, *r, log, letters);
    QCOMPARE(got.filter(QStringLiteral("record")),
             (QStringList{"record|I||||||X||||Não identificada", "record|D||||||X||||Discando..."}));
  }

  // A client component and a host component call each other, exchange a
  // word and hang up; the hang-up is answered once.
  void twoComponentsCallAndHangUp() {
    auto host = makeRepeater(true, 1);
    auto client = makeRepeater(false, 1);
    EventLog hostLog(host.get()), clientLog(client.get());
    // The client calls the host's own local port; the host learns the client's port and address
    // from the handshake checked below.
    QVERIFY(client->Connect(QStringLiteral("127.0.0.1:%1").arg(host->a5Local_Port()), 1));
    QVERIFY(QTest::qWaitFor([&] { return host->connected(); }, kTestWaitMs));
    QCOMPARE(host->a4Remote_Port(), client->a5Local_Port());
    QCOMPARE(host->a3Remote_IP(), QStringLiteral("127.0.0.1"));
    QVERIFY(hostLog.lines.isEmpty());  // a handshake datagram raises nothing

    host->SendData(QStringLiteral("L1_RING_COUNT->2"));
    QVERIFY(clientLog.waitFor("status 1 RING_COUNT"));
    // On connecting, the client first logs the text L1_AWAITING_FOR_ZELTO, then decodes the ring
    // word from the host.
    QCOMPARE(clientLog.lines, (QStringList{"text L1_AWAITING_FOR_ZELTO", "ring 1 2", "status 1 RING_COUNT"}));
    client->SendData(QStringLiteral("L1_INSERT_IP->127.0.0.1:%1").arg(client->a5Local_Port()));
    QVERIFY(hostLog.waitFor(QStringLiteral("text L1_INSERT_IP->127.0.0.1:%1").arg(client->a5Local_Port())));

    // Clearing the calling flag drops the client at once, and the host follows when the hang-up
    // datagram reaches it.
    client->setA7Calling(false);
    QVERIFY(!client->connected());
    QVERIFY(QTest::qWaitFor([&] { return !host->connected(); }, kTestWaitMs));
    QVERIFY(!host->a7Calling());
    // The client got the host's answer and did not answer it again.
    host->SetConnected(1);
    host->SendData(QStringLiteral("L1_AFTER"));
    QVERIFY(clientLog.waitFor("text L1_AFTER"));
    QVERIFY(!client->connected());
    // The host's one line is the INSERT_IP text, so the hang-up exchange raised no event on it.
    QCOMPARE(hostLog.lines.size(), 1);
  }

  void handshakeWhileConnectedKeepsDestination() {
    peer::Socket p;
    auto r = makeRepeater(false, 4444);
    r->SetConnected(1);
    EventLog log(r.get());
    // A handshake that arrives while connected raises nothing and leaves the destination port at
    // 4444, but it does restart the announcing.
    p.send(peer::handshake("127.0.0.1", 5555, 'T'), r->a5Local_Port());
    QVERIFY(exchange(p, *r, log, {}).isEmpty());
    QCOMPARE(r->a4Remote_Port(), 4444);
    QVERIFY(!r->handshakeFlag());
    QVERIFY(r->announcing());  // a client announces itself after any handshake
  }

  void caretCallsBack() {
    peer::Socket p;
    auto r = makeRepeater(true, p.port());
    EventLog log(r.get());
    p.sendText("L1_CHAMA^", r->a5Local_Port());
    // The host answers the caret word with a handshake marked 'F' that carries its own address and
    // port, and it counts itself connected and calling.
    QCOMPARE(p.next(), peer::handshake(r->a6Local_IP().toLatin1(), r->a5Local_Port(), 'F'));
    QVERIFY(r->connected());
    QVERIFY(r->a7Calling());
    QVERIFY(exchange(p, *r, log, {}).isEmpty());  // never raised as a text
  }

  void hangUpDatagramIsAnswered() {
    peer::Socket p;
    auto r = makeRepeater(true, p.port());
    EventLog log(r.get());
    r->SetConnected(1);
    p.send(peer::hangUp(), r->a5Local_Port());
    // The hang-up is echoed back to the peer, and the repeater disconnects.
    QCOMPARE(p.next(), peer::hangUp());
    QVERIFY(!r->connected());
    QVERIFY(exchange(p, *r, log, {}).isEmpty());
  }

  void removedClientReleasesItsPort() {
    peer::Socket p;
    auto r = makeRepeater(false, p.port());
    r->SetConnected(1);
    const int port = r->a5Local_Port();
    EventLog log(r.get());
    p.sendText("L1_IP_REMOVED->127.0.0.1:" + QByteArray::number(port), port);
    // A client that reads its own address as removed releases its port, so the local port drops to
    // 0.
    QVERIFY(QTest::qWaitFor([&] { return r->a5Local_Port() == 0; }, kTestWaitMs));
    QCOMPARE(log.lines, (QStringList{QStringLiteral("text L1_IP_REMOVED->127.0.0.1:%1").arg(port),
                                     "text L1_REPEATER_DISCONNECTED !", "close 0", "open 0"}));
    QVERIFY(!r->connected());
    QVERIFY(r->portOpen());
  }

  void datagramsOfAnotherSizeRaiseNothing_data() {
    QTest::addColumn<QByteArray>("datagram");
    // Each row differs from a whole frame in size: one byte short, one byte extra, a 151-byte
    // text, nothing, or a frame followed by 850 bytes.
    QTest::newRow("149 bytes") << frame("L1_RING_COUNT->3").left(149);
    QTest::newRow("151 bytes") << frame("L1_RING_COUNT->3") + 'K';
    QTest::newRow("148-character text") << QByteArray("&&") + QByteArray(148, 'x') + "@";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("1000 bytes") << frame("L1_RING_COUNT->3") + QByteArray(850, 'K');
  }
  void datagramsOfAnotherSizeRaiseNothing() {
    QFETCH(QByteArray, datagram);
    peer::Socket p;
    auto r = makeRepeater(false, p.port());
    r->SetConnected(1);
    EventLog log(r.get());
    p.send(datagram, r->a5Local_Port());
    // Only the sentinel is logged, so each of these datagrams was dropped without an event.
    QVERIFY(exchange(p, *r, log, {}).isEmpty());
  }

  void addressWatch() {
    // The reader replaces the platform lookup, so the watch sees a fixed host name and address.
    TZeltoRepeater::setAddressReader([](QString* host, QString* address) {
      *host = QStringLiteral("pizzaria");
      *address = QStringLiteral("10.1.2.3");
      return true;
    });
    TZeltoRepeater r;  // a host, not connected: the watch sends nothing
    // The timer is stopped so that only the two direct ticks run.
    r.setMonitorTimerActive(false);
    r.setA9HostZelto(true);
    r.setA3Remote_IP(QStringLiteral("127.0.0.1"));
    EventLog log(&r);
    r.monitorTick();
    r.monitorTick();
    initRepeaterTests();
    // Two ticks that read the same address raise a single ipmonitor event, and both the remote and
    // the local address take the new value.
    QCOMPARE(log.lines, QStringList{"ipmonitor 10.1.2.3"});
    QCOMPARE(r.a3Remote_IP(), QStringLiteral("10.1.2.3"));
    QCOMPARE(r.a6Local_IP(), QStringLiteral("10.1.2.3"));
  }

  void datagramsOnlyFromKnownAddresses_data() {
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("loopback, mapped") << "::ffff:127.0.0.1" << true;
    QTest::newRow("other loopback") << "127.9.8.7" << false;
    QTest::newRow("configured peer") << "192.0.2.7" << true;
    QTest::newRow("configured peer, mapped") << "::ffff:192.0.2.7" << true;
    QTest::newRow("destination") << "198.51.100.9" << true;
    QTest::newRow("host called, destination moved since") << "192.0.2.50" << true;
    QTest::newRow("stranger") << "203.0.113.1" << false;
    QTest::newRow("stranger, IPv6") << "2001:db8::1" << false;
  }
  void datagramsOnlyFromKnownAddresses() {
    QFETCH(QString, sender);
    QFETCH(bool, accepted);
    TZeltoRepeater r;
    r.setMonitorTimerActive(false);
    r.setPeers({QStringLiteral("192.0.2.7"), QStringLiteral(" not an address")});
    // The port is closed: the call sends nothing.
    r.Connect(QStringLiteral("192.0.2.50:7000"), 1);
    // The destination now differs from the host that was called, yet both addresses are accepted.
    r.setA3Remote_IP(QStringLiteral("198.51.100.9"));
    QCOMPARE(r.acceptsFrom(QHostAddress(sender)), accepted);
  }
};

// FRUMENTO_TEST_MAIN provides the program's entry point that runs this test class.
FRUMENTO_TEST_MAIN(TstRepeaterEvents)
#include "tst_repeaterevents.moc"
