// Random datagrams of random lengths never crash the repeater nor change
// its state; well-framed texts among them still arrive, in order.

#include <QRandomGenerator>
#include <QtTest>

#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/RepeaterFixture.h"

namespace {

struct State {
  bool connected, calling, announcing, flag, open, display;
  QString remoteIp, localIp, caption;
  int remotePort, localPort;
  bool operator==(const State&) const = default;
};

State stateOf(const TZeltoRepeater& r) {
  return {r.connected(),   r.a7Calling(),  r.announcing(), r.handshakeFlag(), r.portOpen(),    r.displayEnabled(),
          r.a3Remote_IP(), r.a6Local_IP(), r.caption(),    r.a4Remote_Port(), r.a5Local_Port()};
}

QByteArray randomBytes(QRandomGenerator& g, int size) {
  QByteArray b(size, '\0');
  for (char& c : b) c = char(g.bounded(256));
  return b;
}

// A body a peer could send: printable bytes where Windows-1252 and Latin-1
// agree, none of the control characters '~', '^', '|' and no '@'.
QByteArray randomBody(QRandomGenerator& g, int size) {
  QByteArray b;
  while (b.size() < size) {
    const int c = 0x21 + g.bounded(0xFF - 0x21 + 1);
    if ((c >= 0x7F && c < 0xA0) || c == '~' || c == '^' || c == '|' || c == '@') continue;
    b += char(c);
  }
  return b;
}

}  // namespace

class TstRepeaterFuzz : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initRepeaterTests(); }

  void randomDatagrams_data() {
    QTest::addColumn<bool>("host");
    QTest::newRow("client") << false;
    QTest::newRow("host") << true;
  }
  void randomDatagrams() {
    QFETCH(bool, host);
    QRandomGenerator g(host ? 20261213 : 3815);
    peer::Socket p;
    auto r = makeRepeater(host, p.port());
    r->setA7Calling(true);
    QCOMPARE(p.next(), peer::handshake(r->a6Local_IP().toLatin1(), r->a5Local_Port(), 'F'));
    const State before = stateOf(*r);
    EventLog log(r.get());

    // Junk goes out in runs; each well-framed text and every 200th datagram
    // a sentinel is waited for, so the socket buffer never overflows.
    constexpr int kDatagrams = 6000;
    QStringList expected;
    for (int i = 1; i <= kDatagrams; ++i) {
      QByteArray d;
      QString text;
      switch (g.bounded(8)) {
        case 0:
          d = randomBytes(g, g.bounded(400));
          break;
        case 1:
        case 2:
          d = randomBytes(g, 150);
          break;
        case 3:  // looks like a handshake
          d = "I" + randomBytes(g, 149);
          break;
        case 4:  // looks like a hang-up
          d = "~Finalizada@" + randomBytes(g, 138);
          break;
        case 5:  // a frame one byte short
          d = peer::frame("L1_FUZZ_" + randomBody(g, g.bounded(120))).chopped(1);
          break;
        case 6:  // a frame one byte long
          d = peer::frame("L1_FUZZ_" + randomBody(g, g.bounded(120))) + 'K';
          break;
        case 7: {  // a text a peer could send
          const QByteArray body = "L1_FUZZ_" + randomBody(g, g.bounded(120));
          d = peer::frame(body);
          text = "text " + QString::fromLatin1(body);  // same as Windows-1252 for these bytes
          break;
        }
      }
      p.send(d, r->a5Local_Port());
      if (i % 200 == 0) {
        const QByteArray sentinel = "L1_SENTINEL_" + QByteArray::number(i);
        p.sendText(sentinel, r->a5Local_Port());
        if (text.isEmpty()) {
          text = "text " + QString::fromLatin1(sentinel);
        } else {
          expected << text;
          text = "text " + QString::fromLatin1(sentinel);
        }
      }
      if (!text.isEmpty()) {
        expected << text;
        QVERIFY2(QTest::qWaitFor([&] { return log.lines.size() >= expected.size(); }, kTestWaitMs),
                 qPrintable(QStringLiteral("datagram %1").arg(i)));
      }
    }
    QCOMPARE(log.lines.size(), expected.size());
    QCOMPARE(log.lines, expected);
    QVERIFY(stateOf(*r) == before);
    // Nothing was sent back.
    r->SendData(QStringLiteral("L1_AFTER"));
    QCOMPARE(p.next(), peer::frame("L1_AFTER"));
  }
};

FRUMENTO_TEST_MAIN(TstRepeaterFuzz)
#include "tst_repeaterfuzz.moc"
