#pragma once

// What the benchmarks that go through a real window share: the demo
// database opened as the program's own, the wait for the first rows on
// screen, and the process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "app/Janelas.h"
#include "bench/DemoData.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "ui/ListaSql.h"

// The process's peak memory so far, in MB (its resident high-water mark).
inline double picoMemoriaMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& linha : status.readAll().split('\n'))
      if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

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
  registraJanelas();
  return true;
}

// Lets the window do what it has queued and paints the list: its first
// rows are then on screen. False when it shows none.
inline bool linhasNaTela(QAbstractItemView* lista) {
  QCoreApplication::processEvents();
  lista->viewport()->repaint();
  return lista->model()->rowCount() > 0;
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
// until the list's first rows are painted.
inline void medeDigitacao(benchmark::State& state, QAbstractItemView* lista, QLineEdit* caixa, const QString& antes,
                          const QString& depois) {
  int linhas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    caixa->setText(antes);
    linhasNaTela(lista);
    state.ResumeTiming();
    caixa->setText(depois);
    if (!linhasNaTela(lista)) {
      state.SkipWithError("no rows");
      break;
    }
    linhas = lista->model()->rowCount();
  }
  fechaJanela(lista->window());
  state.counters["rows_read"] = linhas;
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}

// A list shown at its first row, then Ctrl+End (or its scroll bar dragged to
// its end), until its last row is painted with its text. The list is counted
// first, as it is once typing pauses; or, with lista (its search typed again
// before each run), Ctrl+End comes before the count and waits for it.
inline void medeFimDaLista(benchmark::State& state, QAbstractItemView* lista, bool barra,
                           const std::function<void()>& digita = {}) {
  const auto tecla = [lista](Qt::Key k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::ControlModifier);
    QApplication::sendEvent(lista, &e);
  };
  auto* modelo = qobject_cast<ListaSql*>(lista->model());
  if (modelo && !digita) modelo->contaAgora();
  lista->setFocus();
  int linhas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (digita) digita();
    tecla(Qt::Key_Home);
    linhasNaTela(lista);
    state.ResumeTiming();
    if (barra)
      lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
    else
      tecla(Qt::Key_End);
    QAbstractItemModel* m = lista->model();
    linhas = m->rowCount();
    for (int vez = 0; vez < 1000 && m->index(linhas - 1, 0).data().toString().isEmpty(); ++vez)
      QCoreApplication::processEvents();
    lista->viewport()->repaint();
    if (m->index(m->rowCount() - 1, 0).data().toString().isEmpty()) {
      state.SkipWithError("last row not shown");
      break;
    }
  }
  state.counters["rows"] = linhas;
  if (modelo) state.counters["rows_in_memory"] = modelo->linhasEmMemoria();
  state.counters["peak_rss_mb"] = picoMemoriaMb();
}
