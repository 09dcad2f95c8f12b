// Local commands served while another address floods a line's port: a
// host component on 127.0.0.1 takes about 9,000 framed text datagrams a
// second from 127.0.0.2 while a program on 127.0.0.1 sends it ten insert
// commands, one every 100 ms. The counter "served" is the share of the ten
// the component raised (1 means every one); "flood_per_s" is the rate the
// flood reached.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

void BM_LocalCommandsDuringFlood(benchmark::State& state) {
  const int rate = int(state.range(0));
  double served = 0, floodSent = 0;
  for (auto _ : state) {
    TZeltoRepeater host;
    host.setMonitorTimerActive(false);
    host.setA9HostZelto(true);
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    const int port = int(probe.localPort());
    probe.close();
    host.setA5Local_Port(port);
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
