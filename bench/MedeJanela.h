#pragma once

// What the benchmarks that go through a real window share: the demo
// database opened as the program's own, the wait for the first rows on
// screen, and the process's peak memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/DemoData.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "platform/Clock.h"
#include "ui/ListaSql.h"
#include "ui/ListaSqlProbe.h"

// A figure of the process's memory from /proc/self/status, in MB (VmHWM:
// its resident high-water mark, VmRSS: what is resident now); -1 when the
// system does not say.
inline double memoriaMb(const QByteArray& campo) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& linha : status.readAll().split('\n'))
      if (linha.startsWith(campo + ':'))
        return linha.mid(campo.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// The process's peak memory so far, in MB (its resident high-water mark).
inline double picoMemoriaMb() {
  const double pico = memoriaMb("VmHWM");
  if (pico >= 0) return pico;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// The process's resident memory now, in MB.
inline double residentMb() { return memoriaMb("VmRSS"); }

// Forgets the peak so far (the set-up's), so that peak_rss_mb is the windows' own.
inline void zeraPicoMemoria() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The demo database as the program's database (Frumento.mdb in pasta): the
// file named by the environment variable variavel when it exists (making a
// large one takes minutes), else a new one made with opcoes. The windows
// open their connections to it as they do at a counter.
inline bool usaBancoDemo(const char* variavel, DemoOptions& opcoes, const QTemporaryDir& pasta) {
  const QString banco = pasta.filePath(QStringLiteral("Frumento.mdb"));
  const QString guardado = qEnvironmentVariable(variavel);
  if (!guardado.isEmpty() && QFileInfo::exists(guardado)) {
    if (!QFile::link(QFileInfo(guardado).absoluteFilePath(), banco)) return false;
    openSqlite(kCnBanco, banco);
    if (!atualizaEsquemaDemo(kCnBanco)) return false;
    // Its day: the latest order's.
    opcoes.today = QDate::fromString(
        ValorUnico(QStringLiteral("SELECT max(ped_Data) FROM TB_Pedido")).toString().left(10), Qt::ISODate);
  } else if (!abreBancoDemo(banco, opcoes, kCnBanco, true)) {
    return false;
  }
  strCaminhoBanco = pasta.path() + u'/';
  AbreConexao();
  AbreConexaoAuxiliar();
  return true;
}

// One of the demo databases a benchmark measures on, made or found as
// usaBancoDemo does.
struct BancoDemo {
  QString nome;          // in the names of its benchmarks: "200k"
  const char* variavel;  // names a kept one
  DemoOptions opcoes;
  std::shared_ptr<QTemporaryDir> pasta = std::make_shared<QTemporaryDir>();
};

inline bool preparaBanco(BancoDemo& b) { return usaBancoDemo(b.variavel, b.opcoes, *b.pasta); }

// Makes b the program's database, its day the clock's; the windows open
// their connections to it.
inline void usaBanco(const BancoDemo& b) {
  Clock::setFixed(QDateTime(b.opcoes.today, QTime(20, 0)));
  const QString caminho = b.pasta->path() + u'/';
  if (strCaminhoBanco == caminho) return;
  FechaConexao();
  strCaminhoBanco = caminho;
  AbreConexao();
  AbreConexaoAuxiliar();
}

// What the search benchmarks measure on: a large pizzeria (200,000 clients,
// 2,000,000 orders; BENCH_SEARCH_DB) and a busy one's year (the same
// clients, 200,000 orders; BENCH_SEARCH_DB_200K), where a search that
// narrows by an index on the one may walk the table on the other. The
// large one is the program's database afterwards.
struct BancosDeBusca {
  BancoDemo grande{QStringLiteral("2M"), "BENCH_SEARCH_DB", {200'000, 2'000'000}};
  BancoDemo ano{QStringLiteral("200k"), "BENCH_SEARCH_DB_200K", {200'000, 200'000}};
  bool prepara() {
    if (!preparaBanco(ano) || !preparaBanco(grande)) return false;
    usaBanco(grande);
    return true;
  }
};

// A benchmark through a window: a few runs of a slow step.
inline void registraNaJanela(const QString& nome, std::function<void(benchmark::State&)> fn) {
  benchmark::RegisterBenchmark(nome.toUtf8().constData(), std::move(fn))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
}

// fn(state, args...) through a window.
template <class F, class... A>
void registraNaJanela(const QString& nome, F fn, A... args) {
  registraNaJanela(nome,
                   std::function<void(benchmark::State&)>([fn, args...](benchmark::State& s) { fn(s, args...); }));
}

// Each keystroke of texto as an operator types it into a box: grupo/caixa
// "what it held" to "what it holds", digita(state, before, after) measuring
// one.
inline void registraTeclas(const QString& grupo, const char* caixa, const QString& texto,
                           const std::function<void(benchmark::State&, QString, QString)>& digita) {
  for (qsizetype n = 1; n <= texto.size(); ++n)
    registraNaJanela(
        QStringLiteral("%1/%2 \"%3\" to \"%4\"").arg(grupo, QLatin1String(caixa), texto.left(n - 1), texto.left(n)),
        [digita, antes = texto.left(n - 1), depois = texto.left(n)](benchmark::State& s) { digita(s, antes, depois); });
}

// Lets the window do what it has queued, waits while its list reads a
// search away from the screen, and paints the list: the search's answer
// (its first rows, or none) is then on screen. False when it shows none.
inline bool linhasNaTela(QAbstractItemView* lista) {
  QCoreApplication::processEvents();
  auto* modelo = qobject_cast<ListaSql*>(lista->model());
  while (modelo && modelo->readingFirst()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  lista->viewport()->repaint();
  return lista->model()->rowCount() > 0;
}

// With BENCH_COLD set, the database file leaves the system's page cache
// before each measured step: its pages come from the disk, as on the first
// search after the computer starts.
inline void esfriaBanco() {
  if (!qEnvironmentVariableIsSet("BENCH_COLD")) return;
  const QByteArray arquivo = QFile::encodeName(caminhoArquivoBanco());
  const int fd = ::open(arquivo.constData(), O_RDONLY);
  if (fd < 0) return;
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The screen thread's own CPU time so far, in ms.
inline double cpuDaTelaMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest the window goes without answering: the time between two
// turns of its event loop, read by a timer that fires at each turn; and the
// most CPU the screen thread spent between two turns (its work, apart from
// the time a busy machine gives to others).
class Batimento {
 public:
  Batimento() {
    m_ultimo.start();
    m_cpu = cpuDaTelaMs();
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { marca(); });
    m_timer.start();
  }
  // In ms, up to now.
  double maiorMs() {
    marca();
    return m_maior;
  }
  double maiorTrabalhoMs() {
    marca();
    return m_maiorTrabalho;
  }

 private:
  void marca() {
    m_maior = std::max(m_maior, double(m_ultimo.nsecsElapsed()) / 1e6);
    m_ultimo.restart();
    const double cpu = cpuDaTelaMs();
    m_maiorTrabalho = std::max(m_maiorTrabalho, cpu - m_cpu);
    m_cpu = cpu;
  }
  QTimer m_timer;
  QElapsedTimer m_ultimo;
  double m_maior = 0;
  double m_cpu = 0;
  double m_maiorTrabalho = 0;
};

// The keystroke counters: the rows of the answer, and the longest the
// window went without answering in any run (the typed text drawn first),
// and the most work it did in one stretch.
inline void contaResposta(benchmark::State& state, int linhas, double maiorMs, double trabalhoMs) {
  state.counters["rows_read"] = linhas;
  state.counters["longest_unanswered_ms"] = maiorMs;
  state.counters["longest_work_ms"] = trabalhoMs;
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

// Closes a window and lets it go.
inline void fechaJanela(QWidget* janela) {
  janela->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window opened by abre (shown, its list returned), until the list's first
// rows are painted; closed again outside the timing.
inline void medeAbertura(benchmark::State& state, const std::function<QAbstractItemView*()>& abre) {
  int linhas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    esfriaBanco();
    state.ResumeTiming();
    QAbstractItemView* lista = abre();
    const bool mostrou = linhasNaTela(lista);
    linhas = lista->model()->rowCount();
    state.PauseTiming();
    fechaJanela(lista->window());
    state.ResumeTiming();
    if (!mostrou) {
      state.SkipWithError("no rows");
      break;
    }
  }
  state.counters["rows_read"] = linhas;
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

// The box holding antes, then depois typed into it (or the box emptied),
// the typed text drawn, until the list's answer is painted.
inline void medeDigitacao(benchmark::State& state, QAbstractItemView* lista, QLineEdit* caixa, const QString& antes,
                          const QString& depois) {
  int linhas = 0;
  double maior = 0, trabalho = 0;
  for (auto _ : state) {
    state.PauseTiming();
    caixa->setText(antes);
    linhasNaTela(lista);
    esfriaBanco();
    state.ResumeTiming();
    Batimento b;
    caixa->setText(depois);
    caixa->repaint();
    linhasNaTela(lista);
    maior = std::max(maior, b.maiorMs());
    trabalho = std::max(trabalho, b.maiorTrabalhoMs());
    linhas = lista->model()->rowCount();
  }
  fechaJanela(lista->window());
  contaResposta(state, linhas, maior, trabalho);
}

// A list shown at its first row, then Ctrl+End (or its scroll bar dragged to
// its end), until its last row is painted with its text. The list is counted
// first, as it is once typing pauses; or, with digita (its search typed
// again before each run, its first rows painted), Ctrl+End comes before the
// count, as soon as an operator could press it, and the list goes to its
// end once counted.
inline void medeFimDaLista(benchmark::State& state, QAbstractItemView* lista, bool barra,
                           const std::function<void()>& digita = {}) {
  const auto tecla = [lista](Qt::Key k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::ControlModifier);
    QApplication::sendEvent(lista, &e);
  };
  auto* modelo = qobject_cast<ListaSql*>(lista->model());
  if (modelo && !digita) ListaSqlProbe::countNow(*modelo);
  lista->setFocus();
  int linhas = 0;
  double maior = 0, trabalho = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (digita) digita();
    tecla(Qt::Key_Home);
    linhasNaTela(lista);
    esfriaBanco();
    state.ResumeTiming();
    Batimento b;
    if (barra)
      lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
    else
      tecla(Qt::Key_End);
    QAbstractItemModel* m = lista->model();
    const auto falta = [&] {
      return (modelo && modelo->countPending()) || m->index(m->rowCount() - 1, 0).data().toString().isEmpty();
    };
    QDeadlineTimer limite(60'000);
    while (falta() && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    lista->viewport()->repaint();
    maior = std::max(maior, b.maiorMs());
    trabalho = std::max(trabalho, b.maiorTrabalhoMs());
    linhas = m->rowCount();
    if (falta()) {
      state.SkipWithError("last row not shown");
      break;
    }
  }
  state.counters["rows"] = linhas;
  if (modelo) state.counters["rows_in_memory"] = ListaSqlProbe::rowsInMemory(*modelo);
  state.counters["longest_unanswered_ms"] = maior;
  state.counters["longest_work_ms"] = trabalho;
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}
