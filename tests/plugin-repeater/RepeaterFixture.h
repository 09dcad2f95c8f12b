#pragma once

#include <QHostAddress>
#include <QStringList>
#include <QtTest>
#include <memory>

#include "plugin-repeater/ZeltoRepeater.h"
#include "tests/plugin-repeater/RepeaterPeer.h"

// Every event a component raises, written as one line each.
class EventLog : public QObject {
 public:
  explicit EventLog(TZeltoRepeater* r) {
    // Every slot appends to `lines` in emission order; each connection uses the log as its
    // context, so it ends when the log is destroyed.
    auto add = [this](const QString& s) { lines.append(s); };
    connect(r, &TZeltoRepeater::a0OnDataFriends, this,
            [add](const QString& f, const QString& l, const QString& d, const QString& o, const QString& ddd,
                  const QString& p, const QString& n, const QString& c, const QString& co, const QString& t,
                  const QString& s) {
              // The eleven fields keep their order after the tag "record", joined by '|'; an empty
              // field shows as two adjacent bars.
              add(QStringList{"record", f, l, d, o, ddd, p, n, c, co, t, s}.join(u'|'));
            });
    connect(r, &TZeltoRepeater::a1OnHandShake, this,
            [add](const QString& ip, const QString& port) { add("handshake " + ip + " " + port); });
    connect(r, &TZeltoRepeater::a2DetectPhone, this,
            [add](const QString& line, const QString& tipo, const QString& ddd, const QString& phone) {
              add("detect " + line + " " + tipo + " " + ddd + " " + phone);
            });
    connect(r, &TZeltoRepeater::a3OnFormatPhone, this,
            [add](const QString& line, const QString& number, bool dtmf, bool fsk) {
              add(QStringLiteral("format %1 %2 dtmf=%3 fsk=%4").arg(line, number).arg(dtmf).arg(fsk));
            });
    connect(r, &TZeltoRepeater::a4OnKeyEvent, this,
            [add](const QString& line, const QString& key) { add("key " + line + " " + key); });
    connect(r, &TZeltoRepeater::a5OnFileRec, this, [add](const QString& line, const QString& file, const QString& t) {
      add("file " + line + " " + file + " " + t);
    });
    connect(r, &TZeltoRepeater::a6OnRing, this,
            [add](const QString& line, int count) { add("ring " + line + " " + QString::number(count)); });
    connect(r, &TZeltoRepeater::a7OnAllEvents, this, [add](const QString& text) { add("text " + text); });
    connect(r, &TZeltoRepeater::a8OnSTatusEvent, this,
            [add](const QString& line, const QString& status) { add("status " + line + " " + status); });
    connect(r, &TZeltoRepeater::a9OnIndexPhone, this,
            [add](const QString& line, const QString& index) { add("index " + line + " " + index); });
    connect(r, &TZeltoRepeater::a9OnIPMonitor, this, [add](const QString& ip) { add("ipmonitor " + ip); });
    connect(r, &TZeltoRepeater::OnOpenPort, this, [add](int port) { add("open " + QString::number(port)); });
    connect(r, &TZeltoRepeater::OnClosePort, this, [add](int port) { add("close " + QString::number(port)); });
    connect(r, &TZeltoRepeater::failure, this, [add](const QString& m) { add("failure " + m); });
    // The caption is read when the change is signalled, not when the log was made.
    connect(r, &TZeltoRepeater::OnChange, this, [add, r] { add("change " + r->caption()); });
  }
  QStringList lines;
  // Waits until the last line logged is `line` (a sentinel).
  bool waitFor(const QString& line) {
    // Only the last line is checked, so if any event follows the sentinel before a poll, the wait
    // runs until kTestWaitMs and fails.
    return QTest::qWaitFor([&] { return !lines.isEmpty() && lines.last() == line; }, kTestWaitMs);
  }
};

// Components bound on 127.0.0.1 only; the computer's address reads as
// 127.0.0.1 so that the address watch leaves destinations alone.
inline void initRepeaterTests() {
  TZeltoRepeater::setListenAddress(QHostAddress::LocalHost);
  // Fills both out-parameters and returns true, so every address read succeeds with the loopback
  // values.
  TZeltoRepeater::setAddressReader([](QString* host, QString* address) {
    *host = QStringLiteral("localhost");
    *address = QStringLiteral("127.0.0.1");
    return true;
  });
}

// A component of line 1 listening on a free port, its monitor timer stopped
// (tests tick it), sending to `peerPort`.
inline std::unique_ptr<TZeltoRepeater> makeRepeater(bool host, int peerPort) {
  auto r = std::make_unique<TZeltoRepeater>();
  // With the timer stopped, monitor ticks happen only when a test drives them.
  r->setMonitorTimerActive(false);
  r->setA9HostZelto(host);
  // The socket in freePort closes on return, so the port is free but not held; another bind could
  // take it first.
  r->setA5Local_Port(peer::freePort());
  r->setA4Remote_Port(peerPort);
  return r;
}
