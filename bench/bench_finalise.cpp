// Storing a finalised order of five items on the demo pizzeria (200,000
// clients, 2,000,000 orders) with the database's durable settings, beside
// the cost of one bare fsync on the same disk: the least any durable write
// can cost there. Prints both medians and their ratio, for the rollback
// journal (the default, usable from a shared folder) and for the
// write-ahead log (setting Banco/Diario=WAL, one computer only).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/DemoData.h"
#include "core/Configuracao.h"
#include "core/Dados.h"
#include "core/OrderStorage.h"

namespace {
// These are set by main before any benchmark runs. openAs and BareFsync build their paths from
// them.
QString g_folder;
QString g_database;
struct Figures {
  double finaliseUs = 0, fsyncUs = 0;
};
// Indexed by mode and filled by BM_FinaliseOrder; main prints these after the runs. A zero means
// that mode did not finish.
Figures g_figures[2];  // rollback journal, write-ahead log
// The index matches Arg(0) and Arg(1) below. Each string serves as the setting's value, the run's
// label and the folder name.
const char* const kModes[] = {"PERSIST", "WAL"};

// Opens the database as a program folder whose setting Banco/Diario is mode.
bool openAs(int mode) {
  // Each mode gets its own program folder and settings file, while both modes open the same
  // database file.
  const QString folder = g_folder + QStringLiteral("/") + QString::fromLatin1(kModes[mode]);
  QDir().mkpath(folder + QStringLiteral("/Configuracao"));
  QFile ajustes(folder + QStringLiteral("/Configuracao/Ajustes.ini"));
  if (!ajustes.open(QIODevice::WriteOnly)) return false;
  ajustes.write(QByteArray("[Banco]\r\nDiario=") + kModes[mode] + "\r\n");
  ajustes.close();
  setProgramFolder(folder);
  // The auxiliary connection is closed first, so openSqlite opens it afresh after the program
  // folder changes.
  FechaConexaoAuxiliar();
  try {
    openSqlite(kCnAuxiliar, g_database);
  } catch (const AppError& e) {
    std::fprintf(stderr, "bench_finalise: %s\n", e.what());
    return false;
  }
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For an even count this takes the upper middle element: with 1000 samples it returns the 501st
  // smallest. An empty vector gives 0.
  return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
double timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One 4 KiB block rewritten in place and synced: the smallest durable write.
class BareFsync {
 public:
  // If open fails or the first write-and-sync fails, m_fd is left at -1 and ok() reports false.
  BareFsync() {
    const QByteArray file = (g_folder + QStringLiteral("/fsync.bin")).toLocal8Bit();
    m_fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd >= 0 && !once()) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~BareFsync() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_fd >= 0; }
  bool once() {
    // The first byte is bumped on every call, so each write changes the file's contents.
    ++m_block[0];
    // Returns true only when all 4096 bytes are written and fsync succeeds.
    return ::pwrite(m_fd, m_block.data(), m_block.size(), 0) == ssize_t(m_block.size()) && ::fsync(m_fd) == 0;
  }

 private:
  int m_fd = -1;
  std::vector<char> m_block = std::vector<char>(4096, 'x');
};

void BM_BareFsync(benchmark::State& state) {
  BareFsync f;
  if (!f.ok()) return state.SkipWithError("cannot write the fsync file");
  std::vector<double> samples;
  for (auto _ : state) {
    // With UseManualTime, only the measured seconds count. samples holds them in microseconds for
    // the median.
    const double s = timed([&] { f.once(); });
    state.SetIterationTime(s);
    samples.push_back(s * 1e6);
  }
  state.counters["median_us"] = median(samples);
}

PedidoDados pedido(int client) {
  static const char* const kItens[][4] = {{"TAXA DE ENTREGA", "TAXA BAIRROS PRÓXIMOS", "R$ 7,00", "R$ 7,00"},
                                          {"PIZZAS", "MUSSARELA / CALABRESA", "R$ 47,90", "R$ 47,90"},
                                          {"PIZZAS", "QUATRO QUEIJOS", "R$ 55,90", "R$ 55,90"},
                                          {"BEBIDAS", "REFRIGERANTE 2 LITROS", "R$ 12,00", "R$ 12,00"},
                                          {"SOBREMESAS", "PUDIM", "R$ 12,00", "R$ 12,00"}};
  PedidoDados p;
  p.usuarioId = QStringLiteral("1");
  p.usuario = QStringLiteral("ADMINISTRADOR");
  p.data = QStringLiteral("12/12/2026");
  p.telefone = telefoneDemo(client);
  p.nome = QStringLiteral("CLIENTE %1").arg(client);
  p.tipo = QStringLiteral("RUA");
  p.logradouro = QStringLiteral("DAS OLIVEIRAS");
  // House numbers cycle through 0–2499.
  p.numeroEndereco = QString::number(client % 2500);
  p.bairro = QStringLiteral("CENTRO");
  p.cidade = QStringLiteral("SÃO PAULO");
  p.uf = QStringLiteral("SP");
  p.cep = QStringLiteral("01234-567");
  p.formaPagamento = QStringLiteral("Dinheiro");
  p.valorPago = QStringLiteral("150,00");
  p.troco = QStringLiteral("15,20");
  p.total = QStringLiteral("134,80");
  // Each item gets its group, description, a quantity of "1", a unit price and a line total.
  for (const auto& i : kItens)
    p.itens.append({QString::fromUtf8(i[0]), QString::fromUtf8(i[1]), QStringLiteral("1"), QString::fromUtf8(i[2]),
                    QString::fromUtf8(i[3])});
  return p;
}

// A bare fsync is timed beside each order, so that both medians come from
// the same moments of a disk that other work may share.
void BM_FinaliseOrder(benchmark::State& state) {
  const int mode = int(state.range(0));
  state.SetLabel(kModes[mode]);
  if (!openAs(mode)) return state.SkipWithError("cannot open the database");
  BareFsync f;
  if (!f.ok()) return state.SkipWithError("cannot write the fsync file");
  std::vector<double> samples, fsyncs;
  for (auto _ : state) {
    // bounded(200000) yields 0–199999, so client numbers run from 1 to 200000, matching the demo's
    // client count.
    const PedidoDados p = pedido(1 + int(QRandomGenerator::global()->bounded(200000)));
    // The fsync sample is taken just before each order, so both medians come from the same
    // moments.
    fsyncs.push_back(timed([&] { f.once(); }) * 1e6);
    const double s = timed([&] {
      try {
        storeOrder(p);
      } catch (const AppError& e) {
        // A failing store skips the run, but the time it took is still recorded for this
        // iteration.
        state.SkipWithError(e.what());
      }
    });
    state.SetIterationTime(s);
    samples.push_back(s * 1e6);
  }
  Figures& r = g_figures[mode];
  r.finaliseUs = median(samples);
  r.fsyncUs = median(fsyncs);
  state.counters["median_us"] = r.finaliseUs;
  state.counters["fsync_median_us"] = r.fsyncUs;
  // x_fsync is how many bare fsyncs one finalised order costs.
  state.counters["x_fsync"] = r.finaliseUs / r.fsyncUs;
}

}  // namespace

BENCHMARK(BM_BareFsync)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The rollback journal (0) and the write-ahead log (1) each run 1000 timed orders, and each
// switches the setting through openAs.
BENCHMARK(BM_FinaliseOrder)->Arg(0)->Arg(1)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  g_folder = dir.path();
  g_database = g_folder + QStringLiteral("/Frumento.mdb");
  const QString& file = g_database;
  DemoOptions o;
  o.clients = 200000;
  o.orders = 2000000;
  QElapsedTimer t;
  t.start();
  QString error;
  // The demo database is generated before any run, and its build time is printed. On failure the
  // error text is printed and the program exits with 1.
  if (!geraBancoDemo(file, o, &error)) {
    std::fprintf(stderr, "bench_finalise: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  std::fprintf(stderr, "demo pizzeria in %s: %lld ms\n", g_folder.toLocal8Bit().constData(),
               static_cast<long long>(t.elapsed()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int mode : {0, 1}) {
    const Figures& r = g_figures[mode];
    // Only modes whose two medians are both positive are printed, so skipped runs stay silent.
    if (r.fsyncUs > 0 && r.finaliseUs > 0)
      std::fprintf(stderr, "%s: finalise median %.0f us, bare fsync median %.0f us: %.2f times (limit 4)\n",
                   kModes[mode], r.finaliseUs, r.fsyncUs, r.finaliseUs / r.fsyncUs);
  }
  // The connection is closed before returning, which is when QTemporaryDir deletes the folder
  // holding the database.
  FechaConexaoAuxiliar();
  return 0;
}
