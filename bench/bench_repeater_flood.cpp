// Local commands served while another address floods a line's port: a
// host component on 127.0.0.1 takes about 9,000 framed text datagrams a
// second from 127.0.0.2 while a program on 127.0.0.1 sends it ten insert
// commands, one every 100 ms. The counter "served" is the share of the ten
// the component raised (1 means every one); "flood_per_s" is the rate the
// flood reached.
//
// A command right after a flood from 127.0.0.1 itself: 20,000 texts are sent
// while the program is busy (the system keeps what fits in the port's
// buffer); when the component raises the first of them, an insert command is
// sent. "served" is the share of runs in which the insert was raised,
// "backlog" the flood texts raised before it and "command_ms" the time from
// sending the insert to its being raised.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>

#include "plugin-repeater/ZeltoRepeater.h"
#include "tests/plugin-repeater/Flood.h"

namespace {

constexpr int kCommands = 10;

// The event loop for that long, as the program runs it.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A line monitor's component in the host role on a free port of 127.0.0.1;
// the port.
int openHost(TZeltoRepeater& host) {
  host.setMonitorTimerActive(false);
  host.setA9HostZelto(true);
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  const int port = int(probe.localPort());
  probe.close();
  host.setA5Local_Port(port);
  return port;
}

void BM_LocalCommandsDuringFlood(benchmark::State& state) {
  const int rate = int(state.range(0));
  double served = 0, floodSent = 0;
  for (auto _ : state) {
    TZeltoRepeater host;
    const int port = openHost(host);
    int seen = 0;
    QObject::connect(&host, &TZeltoRepeater::a7OnAllEvents, [&seen](const QString& text) {
      if (text.contains(QLatin1String("_INSERT_IP->"))) ++seen;
    });
    QUdpSocket local;
    local.bind(QHostAddress::LocalHost, 0);
    Flood flood;
    if (!flood.start(port, rate, long(rate) * 3)) {
      state.SkipWithError("127.0.0.2 cannot be bound");
      return;
    }
    runFor(100);
    for (int i = 0; i < kCommands; ++i) {
      QByteArray d = "&&L1_INSERT_IP->127.0.0.1:" + QByteArray::number(5000 + i) + '@';
      d.append(150 - d.size(), 'K');
      local.writeDatagram(d, QHostAddress::LocalHost, quint16(port));
      runFor(100);
    }
    flood.stop();
    runFor(300);
    served += double(seen) / kCommands;
    floodSent += double(flood.sent());
  }
  state.counters["served"] = served / double(state.iterations());
  state.counters["flood_per_s"] = floodSent / double(state.iterations()) / 1.1;
}
BENCHMARK(BM_LocalCommandsDuringFlood)->Arg(9000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CommandAfterLocalFlood(benchmark::State& state) {
  double served = 0, backlog = 0, commandMs = 0;
  for (auto _ : state) {
    TZeltoRepeater host;
    const int port = openHost(host);
    QUdpSocket local;
    local.bind(QHostAddress::LocalHost, 0);
    const auto send = [&](const QByteArray& text) {
      QByteArray d = "&&" + text + '@';
      d.append(150 - d.size(), 'K');
      local.writeDatagram(d, QHostAddress::LocalHost, quint16(port));
    };
    QEventLoop loop;
    QElapsedTimer sentAt;
    long floodTaken = 0;
    bool taken = false;
    QObject::connect(&host, &TZeltoRepeater::a7OnAllEvents, &loop, [&](const QString& text) {
      if (text.contains(QLatin1String("_INSERT_IP->"))) {
        commandMs += double(sentAt.nsecsElapsed()) / 1e6;
        taken = true;
        loop.quit();
      } else if (++floodTaken == 1) {
        send("L1_INSERT_IP->127.0.0.1:5000");
        sentAt.start();
      }
    });
    for (int i = 0; i < 20000; ++i) send("L1_RING_COUNT->3");
    // A lost command never comes.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    served += taken ? 1 : 0;
    backlog += double(floodTaken);
  }
  const double runs = double(state.iterations());
  state.counters["served"] = served / runs;
  state.counters["backlog"] = backlog / runs;
  state.counters["command_ms"] = served > 0 ? commandMs / served : -1;
}
BENCHMARK(BM_CommandAfterLocalFlood)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TZeltoRepeater::setListenAddress(QHostAddress::LocalHost);
  // This computer reads as 127.0.0.1, so 127.0.0.2 is another address.
  TZeltoRepeater::setAddressReader([](QString* host, QString* address) {
    *host = QStringLiteral("localhost");
    *address = QStringLiteral("127.0.0.1");
    return true;
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
