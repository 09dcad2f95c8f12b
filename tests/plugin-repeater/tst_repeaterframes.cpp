// The bytes the repeater puts on the wire, compared with datagrams written
// out from the protocol: framing, handshake, hang-up, announce, answers, and
// the refusals (too long, not connected, failed handshake, busy port).

#include <QtTest>

#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/RepeaterFixture.h"

using peer::frame;

class TstRepeaterFrames : public QObject {
  Q_OBJECT
 private slots:
  // initTestCase runs once before the first test function of this class.
  void initTestCase() { initRepeaterTests(); }

  // Each row's expected datagram is 150 bytes, the fixed size sendData checks for whatever the
  // text length.
  void sendData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ring count 3 on line 1")
        << QStringLiteral("L1_RING_COUNT->3") << QByteArray("&&L1_RING_COUNT->3@") + QByteArray(131, 'K');
    QTest::newRow("blanks around the text are cut")
        << QStringLiteral("  L2_STATUS_ON_HOOK \t") << frame("L2_STATUS_ON_HOOK");
    QTest::newRow("one Windows-1252 byte per character") << QStringLiteral("L1_REC_FILE_START->gravação#10:20:30")
                                                         << frame("L1_REC_FILE_START->grava\xe7\xe3o#10:20:30");
    QTest::newRow("caller name") << QStringLiteral("DATA_NAME->José Conceição")
                                 << frame("DATA_NAME->Jos\xe9 Concei\xe7\xe3o");
    // 147 is the longest body that fits: 2 + 147 + 1 = 150, which leaves no room for filler.
    QTest::newRow("147 characters fill the datagram without filler")
        << QString(147, u'x') << QByteArray("&&") + QByteArray(147, 'x') + "@";
  }
  void sendData() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    peer::Socket p;
    auto r = makeRepeater(true, p.port());
    // SendData puts nothing on the wire while not connected (see notConnectedSendsNothing), so the
    // repeater is marked connected first.
    r->SetConnected(1);
    r->SendData(text);
    const QByteArray got = p.next();
    // Every datagram is 150 bytes long, whatever the text; the size is compared on its own before
    // the whole content.
    QCOMPARE(got.size(), 150);
    QCOMPARE(got, expected);
  }

  // At 148 characters the 150-byte limit is passed: SendData throws RepeaterError, and its message
  // carries error number 3820.
  void tooLongIsRefusedAtTheSender() {
    peer::Socket p;
    auto r = makeRepeater(true, p.port());
    r->SetConnected(1);
    QString message;
    try {
      r->SendData(QString(148, u'x'));
    } catch (const RepeaterError& e) {
      message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Erro #3820 : TZeltoRepeater.SendData()"));
    // The next datagram the peer reads must be this one; any bytes from the refused call would
    // have come first.
    r->SendData(QStringLiteral("L1_AFTER"));
    QCOMPARE(p.next(), frame("L1_AFTER"));  // nothing went out before it
  }

  // Texts sent while disconnected (BEFORE, LATE) are dropped, not queued: after each reconnect the
  // first datagram read is the new text.
  void notConnectedSendsNothing() {
    peer::Socket p;
    auto r = makeRepeater(true, p.port());
    r->SendData(QStringLiteral("L1_BEFORE"));
    r->SetConnected(1);
    r->SendData(QStringLiteral("L1_AFTER"));
    QCOMPARE(p.next(), frame("L1_AFTER"));
    r->SetConnected(0);
    r->SendData(QStringLiteral("L1_LATE"));
    r->SetConnected(1);
    r->SendData(QStringLiteral("L1_LAST"));
    QCOMPARE(p.next(), frame("L1_LAST"));
  }

  // With a local IP set, setA7Calling(true) sends a handshake with flag 'F' and connects.
  // setA7Calling(false) sends "~Finalizada@" padded with 138 'K' to 150 bytes and disconnects. A
  // call that repeats the current state sends nothing.
  void handshakeAndHangUp() {
    peer::Socket p;
    auto r = makeRepeater(true, p.port());
    r->setA6Local_IP(QStringLiteral("127.0.0.1"));
    r->setA7Calling(true);
    QVERIFY(r->connected());
    QVERIFY(r->a7Calling());
    QCOMPARE(p.next(), peer::handshake("127.0.0.1", r->a5Local_Port(), 'F'));
    r->setA7Calling(true);  // already connected: nothing goes out
    r->setA7Calling(false);
    QVERIFY(!r->connected());
    QVERIFY(!r->a7Calling());
    QCOMPARE(p.next(), QByteArray("~Finalizada@") + QByteArray(138, 'K'));
    r->setA7Calling(false);  // not connected: nothing goes out
    r->SetConnected(1);
    r->SendData(QStringLiteral("L1_AFTER"));
    // This frame being the next datagram proves that the two no-op setA7Calling calls sent
    // nothing.
    QCOMPARE(p.next(), frame("L1_AFTER"));
  }

  // The flag of an adopted handshake comes back in the component's own.
  void handshakeFlagIsEchoed() {
    peer::Socket p;
    // The remote port starts as 1; the adopted handshake replaces it with the peer's port, as
    // checked below.
    auto r = makeRepeater(true, 1);
    // The peer's handshake carries flag 'T' and names the peer's own port as the place to answer.
    p.send(peer::handshake("127.0.0.1", p.port(), 'T'), r->a5Local_Port());
    // qWaitFor keeps running the event loop, so the datagram is delivered, until connected() holds
    // or kTestWaitMs passes.
    QVERIFY(QTest::qWaitFor([&] { return r->connected(); }, kTestWaitMs));
    QVERIFY(r->handshakeFlag());
    QCOMPARE(r->a4Remote_Port(), p.port());
    // After disconnecting, a new call sends the component's own handshake, and it still carries
    // the adopted 'T' flag instead of the default 'F'.
    r->SetConnected(0);
    r->setA7Calling(true);
    QCOMPARE(p.next(), peer::handshake("127.0.0.1", r->a5Local_Port(), 'T'));
  }

  // A client's Connect sends only its handshake and logs the awaiting text. Each monitorTick then
  // sends the plugged and insert-IP frames. On the tenth tick it logs the error text and stops
  // announcing.
  void clientAnnouncesTenTimes() {
    peer::Socket p;
    auto r = makeRepeater(false, 1);
    EventLog log(r.get());
    QVERIFY(r->Connect(QStringLiteral("127.0.0.1:%1").arg(p.port()), 1));
    QCOMPARE(log.lines, QStringList{"text L1_AWAITING_FOR_ZELTO"});
    // The first call of a client sends only its handshake.
    QCOMPARE(p.next(), peer::handshake("127.0.0.1", r->a5Local_Port(), 'F'));
    const QByteArray plugged = frame("L1_APP_PLUGED->" + peer::programName());
    const QByteArray insert = frame("L1_INSERT_IP->127.0.0.1:" + QByteArray::number(r->a5Local_Port()));
    for (int tick = 1; tick <= 10; ++tick) {
      r->monitorTick();
      QCOMPARE(p.next(), plugged);
      QCOMPARE(p.next(), insert);
      // The log keeps its one awaiting line through ticks 1 to 9 and gains the error line only on
      // tick 10.
      QCOMPARE(log.lines.size(), tick < 10 ? 1 : 2);
    }
    QCOMPARE(log.lines.last(), QStringLiteral("text ERROR_ZELTO_NOT_SENDING_FOR_L1"));
    QVERIFY(!r->announcing());
    // Once announcing has stopped, a tick sends nothing, so the next datagram is L1_AFTER and no
    // log line is added.
    r->monitorTick();  // given up: nothing more
    r->SendData(QStringLiteral("L1_AFTER"));
    QCOMPARE(p.next(), frame("L1_AFTER"));
    QCOMPARE(log.lines.size(), 2);
  }

  // A send that fails inside the component's own timer is reported, not lost.
  void announceFailureIsReported() {
    auto r = makeRepeater(false, 0);  // port 0 cannot be sent to
    // The failed handshake send makes Connect return false, yet the client is left in the
    // announcing state.
    QVERIFY(!r->Connect(QStringLiteral("127.0.0.1"), 1));
    QVERIFY(r->announcing());
    // Marking it connected lets the tick's announce reach SendData, which fails on port 0.
    r->SetConnected(1);
    EventLog log(r.get());
    // The failure inside the tick comes out as one "failure" event line with the same error text
    // that SendData throws.
    r->monitorTick();
    QCOMPARE(log.lines, QStringList{"failure Erro #3820 : TZeltoRepeater.SendData()"});
  }

  // The repeater is destroyed at the end of the inner scope; that destruction alone sends the
  // hang-up datagram.
  void destructionHangsUp() {
    peer::Socket p;
    {
      auto r = makeRepeater(true, p.port());
      r->setA7Calling(true);
      QCOMPARE(p.next(), peer::handshake(r->a6Local_IP().toLatin1(), r->a5Local_Port(), 'F'));
    }
    QCOMPARE(p.next(), peer::hangUp());
  }

  // A ping "L1_PING:<ip>P<port>" is answered with a frame of the repeater's own address,
  // "L1_IP_<ip>_PR_<local port>". The ping text is also logged as a text event.
  void clientAnswersPing() {
    peer::Socket p;
    auto r = makeRepeater(false, p.port());
    EventLog log(r.get());
    r->SetConnected(1);
    const QByteArray ping = "L1_PING:127.0.0.1P" + QByteArray::number(p.port());
    p.sendText(ping, r->a5Local_Port());
    QCOMPARE(p.next(), frame("L1_IP_127.0.0.1_PR_" + QByteArray::number(r->a5Local_Port())));
    QVERIFY(log.waitFor("text " + ping));
  }

  // A host that receives the connected-with-success text answers with its plugged frame, which
  // carries the program name.
  void hostAnswersConnectedWithSuccess() {
    peer::Socket p;
    auto r = makeRepeater(true, p.port());
    r->SetConnected(1);
    p.sendText("L1_ZELTO_CONNECTED_WITH_SUCESS->", r->a5Local_Port());
    QCOMPARE(p.next(), frame("L1_APP_PLUGED->" + peer::programName()));
  }

  void clientAnnouncesAddressChange() {
    peer::Socket p;
    auto r = makeRepeater(false, p.port());
    r->setA3Remote_IP(QStringLiteral("localhost"));  // differs from the address read
    r->SetConnected(1);
    EventLog log(r.get());
    // The new destination is the computer's own address, here 127.0.0.1.
    r->monitorTick();
    QCOMPARE(log.lines, QStringList{"ipmonitor 127.0.0.1"});
    QCOMPARE(p.next(), frame("DRV1_HANDSHAKE_I127.0.0.1P" + QByteArray::number(r->a5Local_Port())));
  }

  // When the handshake cannot be sent, setA7Calling throws and both connected and calling stay
  // false; Connect then returns false and leaves them false too.
  void failedHandshakeSendIsNotConnected() {
    auto r = makeRepeater(true, 0);  // port 0 cannot be sent to
    QVERIFY_THROWS_EXCEPTION(RepeaterError, r->setA7Calling(true));
    QVERIFY(!r->connected());
    QVERIFY(!r->a7Calling());
    QVERIFY(!r->Connect(QStringLiteral("127.0.0.1"), 1));
    QVERIFY(!r->connected());
    QVERIFY(!r->a7Calling());
  }

  void busyPortRaisesItsText() {
    QUdpSocket holder;
    // DontShareAddress keeps the port exclusive, so the repeater cannot bind the same port.
    QVERIFY(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const int port = holder.localPort();
    TZeltoRepeater r;
    r.setMonitorTimerActive(false);
    EventLog log(&r);
    QString message;
    try {
      // A bind failure throws error 3815, whose message includes the port. The port stays closed,
      // and only a "close <port>" event is logged.
      r.setA5Local_Port(port);
    } catch (const RepeaterError& e) {
      message = e.message();
    }
    QCOMPARE(message, QStringLiteral("#3815\r\nErro ao se conectar á porta:%1\r\nEla pode estar sendo usado por outro "
                                     "aplicativo!")
                          .arg(port));
    QVERIFY(!r.portOpen());
    QCOMPARE(log.lines, QStringList{"close " + QString::number(port)});
    const int free = peer::freePort();
    // The same object recovers: a free port opens and logs "open <port>".
    r.setA5Local_Port(free);
    QVERIFY(r.portOpen());
    QCOMPARE(log.lines.last(), "open " + QString::number(free));
  }

  // The line number is clamped to 1..6: 9 becomes 6, 0 and -3 become 1, and 4 is kept as it is.
  void lineNumberIsClamped_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expected");
    QTest::newRow("9") << 9 << 6;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-3") << -3 << 1;
    QTest::newRow("4") << 4 << 4;
  }
  void lineNumberIsClamped() {
    QFETCH(int, set);
    QFETCH(int, expected);
    TZeltoRepeater r;
    r.setA0NumberLine(set);
    QCOMPARE(r.a0NumberLine(), expected);
  }

  // Connect splits "ip:port". The port runs from the first colon up to any second one, so "4001:9"
  // gives 4001. Letters give 800. A missing or blank port keeps the preset remote port 1234.
  void connectAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::newRow("address and port") << "127.0.0.1:4000"
                                      << "127.0.0.1" << 4000;
    QTest::newRow("letters for a port") << "127.0.0.1:abc"
                                        << "127.0.0.1" << 800;
    QTest::newRow("no port") << "127.0.0.1"
                             << "127.0.0.1" << 1234;
    QTest::newRow("blank port") << "127.0.0.1: "
                                << "127.0.0.1" << 1234;
    QTest::newRow("second colon ends the port") << "127.0.0.1:4001:9"
                                                << "127.0.0.1" << 4001;
  }
  void connectAddress() {
    QFETCH(QString, address);
    QFETCH(QString, ip);
    QFETCH(int, port);
    TZeltoRepeater r;  // port never opened: nothing is sent
    r.setMonitorTimerActive(false);
    r.setA9HostZelto(true);
    r.setA4Remote_Port(1234);
    // Connect succeeds and marks the repeater connected even though its local port was never
    // opened.
    QVERIFY(r.Connect(address, 1));
    QCOMPARE(r.a3Remote_IP(), ip);
    QCOMPARE(r.a4Remote_Port(), port);
    QVERIFY(r.connected());
  }
};

FRUMENTO_TEST_MAIN(TstRepeaterFrames)
#include "tst_repeaterframes.moc"
