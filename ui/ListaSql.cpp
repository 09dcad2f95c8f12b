#include "ui/ListaSql.h"

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QSqlDatabase>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/Dados.h"
#include "core/PaginaChave.h"
#include "core/SqliteFunctions.h"
#include "ui/TrataErro.h"

namespace {
// The freed memory of a long list goes back to the system: the program's
// heap policy keeps freed memory at the heap's top for the next print, and
// a closed search would hold its tens of megabytes for good.
void releaseFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// Each list's connections have names of their own: the reads of two lists
// run side by side.
std::atomic<quint64> g_lists{0};
}  // namespace

ListaSql::ListaSql(const QList<Coluna>& colunas, QObject* parent)
    : QAbstractTableModel(parent), m_columns(colunas), m_id(++g_lists) {
  // A list's reads run one at a time, and its counts apart from them: the
  // count of a search must not hold up its rows. Another list's reads hold
  // up neither.
  m_reads.setMaxThreadCount(1);
  m_counts.setMaxThreadCount(1);
  connect(&m_count, &QFutureWatcher<qint64>::finished, this, &ListaSql::onCounted);
  connect(&m_touch, &QFutureWatcher<void>::finished, this, &ListaSql::onTouched);
  connect(&m_read, &QFutureWatcher<std::shared_ptr<ReadResult>>::finished, this, &ListaSql::onReadDone);
}

ListaSql::~ListaSql() {
  // What is queued never runs, and what runs stops: the pools wait for the
  // list's own reads only, as they give up. Memory being touched is freed
  // by its toucher.
  stopCount();
  stopRead();
  m_reads.waitForDone();
  m_counts.waitForDone();
  // The view's row positions went with it, before the list (its child).
  if (m_counted && m_total >= kLinhasTocadas) {
    m_rows = {};
    releaseFreedMemory();
  }
}

ListaSql::Pagina ListaSql::readPage(const Localizar::Sql& sql, const QString& conexao) {
  Recordset rs(sql.texto, sql.valores, conexao);
  return {rs.columns(), rs.rows()};
}

ListaSql::Fonte ListaSql::byKey(const Localizar::Sql& sql, const QStringList& ordem) {
  return byKey(sql, ordem, QStringList());
}

ListaSql::Inicio ListaSql::openByKey(const Localizar::Sql& sql, const QStringList& ordem, const QString& leitura) {
  Pagina p = readPage(PaginaChave::depois(sql, ordem, nullptr, kPagina), leitura);
  Fonte f = byKey(sql, ordem, p.colunas);
  return {std::move(f), std::move(p)};
}

ListaSql::Fonte ListaSql::byKey(const Localizar::Sql& sql, const QStringList& ordem, const QStringList& colunas) {
  // The sort values of a row, by the result's column names.
  auto chave = [ordem](const QStringList& nomes, const QVariantList& linha) {
    QVariantList v;
    for (const QString& c : ordem) v << LinhaLista(nomes, linha).value(PaginaChave::nome(c));
    return v;
  };
  // Read and written by one read at a time (the list's reads run in turn).
  auto nomes = std::make_shared<QStringList>(colunas);
  auto readNamed = [nomes](const Localizar::Sql& s, const QString& conexao) {
    Pagina p = readPage(s, conexao);
    *nomes = p.colunas;
    return p;
  };
  Fonte f;
  f.depois = [=](const QString& cn, const QVariantList* apos, int limite) {
    const QVariantList v = apos ? chave(*nomes, *apos) : QVariantList();
    return readNamed(PaginaChave::depois(sql, ordem, apos ? &v : nullptr, limite), cn);
  };
  f.antes = [=](const QString& cn, const QVariantList* antesDe, int limite) {
    const QVariantList v = antesDe ? chave(*nomes, *antesDe) : QVariantList();
    Pagina p = readNamed(PaginaChave::antes(sql, ordem, antesDe ? &v : nullptr, limite), cn);
    std::reverse(p.linhas.begin(), p.linhas.end());
    return p;
  };
  f.salta = [=](const QString& cn, qint64 posicao, int limite) {
    return readNamed(PaginaChave::salta(sql, ordem, posicao, limite), cn);
  };
  f.conta = [sql](const QString& cn) {
    const Localizar::Sql s = PaginaChave::conta(sql);
    return ValorUnico(s.texto, s.valores, cn).toLongLong();
  };
  return f;
}

void ListaSql::reload(Fonte fonte, AoLer aoLer, AoFim aoFim) {
  reload(Abertura([fonte = std::move(fonte)](const QString& conexao) {
           Inicio i{fonte, {}};
           i.primeira = fonte.depois(conexao, nullptr, kPagina);
           return i;
         }),
         std::move(aoLer), std::move(aoFim));
}

void ListaSql::reload(Abertura abre, AoLer aoLer, AoFim aoFim) {
  // The rows shown no longer answer what is typed.
  clearRows();
  request(std::move(abre), [this, aoLer = std::move(aoLer), aoFim = std::move(aoFim)](Inicio& inicio) mutable {
    listFirstPage(std::move(inicio), std::move(aoLer), std::move(aoFim));
  });
  m_readingFirst = true;
}

void ListaSql::whenListed(QObject* contexto, std::function<void()> feito) {
  if (!m_readingFirst) {
    feito();
    return;
  }
  m_whenListed.append({contexto, std::move(feito)});
}

void ListaSql::notifyListed() {
  const auto aoListar = std::exchange(m_whenListed, {});
  for (const auto& [contexto, feito] : aoListar)
    if (contexto) feito();
}

void ListaSql::listFirstPage(Inicio inicio, AoLer aoLer, AoFim aoFim) {
  Pagina& primeira = inicio.primeira;
  beginResetModel();
  ++m_generation;
  m_source = std::move(inicio.fonte);
  m_onRow = std::move(aoLer);
  m_onEnd = std::move(aoFim);
  m_names = primeira.colunas;
  m_rows.clear();
  m_footer.clear();
  m_first = 0;
  m_atEnd = false;
  m_atTop = true;
  m_counted = false;
  m_wantsMore = false;
  m_pendingFrom = m_pendingTo = -1;
  QList<QStringList> rodape = takeRows(primeira);
  m_rows = std::move(primeira.linhas);
  m_footer = std::move(rodape);
  // A list with rows below its own, or read in one direction only, grows as
  // it is scrolled; the others are counted once the first page is shown.
  stopCount();
  m_countPending = !m_atEnd && !m_onRow && !m_onEnd && m_source.antes && m_source.conta;
  // Still reading while the view is reset: a Ctrl+End typed meanwhile holds.
  endResetModel();
  m_readingFirst = false;
  if (m_countPending) startCount();
  emit reloaded();
  notifyListed();
}

void ListaSql::clearRows() {
  beginResetModel();
  ++m_generation;
  m_source = {};
  m_onRow = nullptr;
  m_onEnd = nullptr;
  m_names.clear();
  m_rows.clear();
  m_footer.clear();
  m_first = m_total = 0;
  m_atEnd = m_atTop = true;
  m_counted = m_countPending = false;
  m_wantsMore = false;
  m_pendingFrom = m_pendingTo = -1;
  stopCount();
  stopRead();
  endResetModel();
}

void ListaSql::clear() {
  clearRows();
  notifyListed();
}

// A read under way, stopped when the list goes on to another search.
struct ListaSql::RunningRead {
  QMutex mutex;
  sqlite3* handle = nullptr;
  bool stopped = false;
  QElapsedTimer waitTimer;
  void stop() {
    const QMutexLocker l(&mutex);
    stopped = true;
    if (handle) sqlite3_interrupt(handle);
  }
  // The wait for a lock another counter holds ends when the read is
  // stopped, as the read itself does: the reads of a list run in turn, and
  // one no longer wanted must not hold up the next.
  static int busyWait(void* p, int vezes) {
    auto* c = static_cast<RunningRead*>(p);
    {
      const QMutexLocker l(&c->mutex);
      if (c->stopped) return 0;
    }
    if (vezes == 0) c->waitTimer.start();
    if (c->waitTimer.elapsed() >= busyTimeout()) return 0;
    QThread::msleep(vezes < 10 ? 1 : 10);
    return 1;
  }
};

void ListaSql::stopCount() {
  m_counts.clear();
  m_count.cancel();
  if (m_counting) m_counting->stop();
  m_counting.reset();
}

void ListaSql::withOwnConnection(const QString& nome, const QString& arquivo,
                                 const std::shared_ptr<RunningRead>& contagem,
                                 const std::function<void(const QString&)>& leitura) {
  {
    // Read only, with the database's own text comparison.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
    db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=ro"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    sqlite3* h = db.open() ? sqliteHandle(db) : nullptr;
    if (h) {
      registerSqliteFunctions(h);
      sqlite3_busy_handler(h, &RunningRead::busyWait, contagem.get());
      bool wanted = false;
      {
        const QMutexLocker l(&contagem->mutex);
        wanted = !contagem->stopped;
        if (wanted) contagem->handle = h;
      }
      if (wanted) {
        leitura(nome);
        const QMutexLocker l(&contagem->mutex);
        contagem->handle = nullptr;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
}

void ListaSql::startCount() {
  auto promessa = std::make_shared<QPromise<qint64>>();
  promessa->start();
  m_count.setFuture(promessa->future());
  m_counting = std::make_shared<RunningRead>();
  m_counts.start([promessa, contagem = m_counting, conta = m_source.conta, arquivo = caminhoArquivoBanco(),
                  nome = QStringLiteral("cnContagem%1").arg(m_id)] {
    withOwnConnection(nome, arquivo, contagem, [&](const QString& conexao) {
      try {
        promessa->addResult(conta(conexao));
      } catch (const AppError&) {
        // Stopped, or no count: the list grows as it is scrolled.
      }
    });
    promessa->finish();
  });
}

// A read done away from the screen: what it gave, or why not.
struct ListaSql::ReadResult {
  Inicio inicio;
  std::optional<AppError> erro;
};

void ListaSql::request(ReadJob leitura, Apply apply) {
  stopRead();
  auto promessa = std::make_shared<QPromise<std::shared_ptr<ReadResult>>>();
  promessa->start();
  m_read.setFuture(promessa->future());
  m_reading = std::make_shared<RunningRead>();
  m_apply = std::move(apply);
  m_busy = true;
  m_reads.start([promessa, contagem = m_reading, leitura = std::move(leitura), arquivo = caminhoArquivoBanco(),
                 nome = QStringLiteral("cnLeitura%1").arg(m_id)] {
    withOwnConnection(nome, arquivo, contagem, [&](const QString& conexao) {
      auto lida = std::make_shared<ReadResult>();
      try {
        lida->inicio = leitura(conexao);
      } catch (const AppError& e) {
        lida->erro = e;
      }
      // A read stopped for the next search is not reported.
      const QMutexLocker l(&contagem->mutex);
      if (!contagem->stopped) promessa->addResult(std::move(lida));
    });
    promessa->finish();
  });
}

void ListaSql::stopRead() {
  // A read queued and no longer wanted is dropped (its future ends
  // cancelled).
  m_reads.clear();
  m_busy = false;
  m_readingFirst = false;
  m_apply = nullptr;
  m_read.cancel();
  if (m_reading) m_reading->stop();
  m_reading.reset();
}

void ListaSql::onReadDone() {
  const QFuture<std::shared_ptr<ReadResult>> f = m_read.future();
  if (!m_busy || !f.isFinished()) return;
  const bool primeira = m_readingFirst;
  Apply apply = std::move(m_apply);
  m_apply = nullptr;
  m_busy = false;
  m_reading.reset();
  if (f.isCanceled() || f.resultCount() == 0) {
    // No database to read (the connection did not open): nothing to list.
    m_readingFirst = false;
    if (primeira) notifyListed();
    return;
  }
  std::shared_ptr<ReadResult> lida = f.result();
  if (lida->erro) {
    failed(*lida->erro, primeira);
    return;
  }
  apply(lida->inicio);
  readRest();
}

void ListaSql::failed(const AppError& e, bool primeira) {
  m_readingFirst = false;
  // A page that cannot be read is not asked for again and again.
  m_atEnd = m_atTop = true;
  m_wantsMore = false;
  m_pendingFrom = m_pendingTo = -1;
  if (primeira) {
    stopCount();
    m_countPending = false;
  }
  trapErrors(
      m_errorSource, [&] { throw e; }, EmUso::Lendo);
  if (primeira) notifyListed();
}

void ListaSql::waitForReads() {
  while (m_busy) {
    m_read.waitForFinished();
    onReadDone();
  }
}

void ListaSql::onCounted() {
  if (!m_countPending) return;
  const QFuture<qint64> f = m_count.future();
  if (f.isCanceled() || f.resultCount() == 0) {
    m_countPending = false;
    emit countFailed();
    return;
  }
  const qint64 n = f.result();
  if (!m_atEnd && n - m_rows.size() >= kLinhasTocadas && !m_reserve && touchMemory(n)) return;
  m_countPending = false;
  applyCount(n);
  emit counted();
}

bool ListaSql::touchMemory(qint64 n) {
  // The vertical header keeps a few bytes for each row (8 in Qt 6.4), in
  // one array. Its pages, first touched on the screen's thread, cost
  // 120-190 ms for two million rows on a busy virtual machine (a page fault
  // each): they are touched here, in memory taken from the same heap, which
  // takes the array when it is given back just before the rows are
  // inserted. A little more than the array: other memory taken meanwhile
  // may come first.
  const size_t bytes = std::bit_ceil(size_t(n) * 8) + (size_t(1) << 20);
  void* memoria = std::malloc(bytes);
  if (!memoria) return false;
  m_reserve = std::shared_ptr<void>(memoria, std::free);
  m_touchedRows = n;
  m_touchedGeneration = m_generation;
  auto promessa = std::make_shared<QPromise<void>>();
  promessa->start();
  m_touch.setFuture(promessa->future());
  // Not in the counts' turn: the next search's count does not wait for it.
  QThreadPool::globalInstance()->start([promessa, reserva = m_reserve, bytes]() mutable {
    auto* memoria = static_cast<volatile char*>(reserva.get());
    for (size_t i = 0; i < bytes; i += 4096) memoria[i] = 0;
    // Let go before the list hears of it: the list frees it then.
    reserva.reset();
    promessa->finish();
  });
  return true;
}

void ListaSql::onTouched() {
  if (!m_reserve || !m_touch.isFinished()) return;
  m_reserve.reset();
  // A list gone on to another search since lists its own count.
  if (!m_countPending || m_touchedGeneration != m_generation) return;
  m_countPending = false;
  applyCount(m_touchedRows);
  emit counted();
}

void ListaSql::applyCount(qint64 n) {
  const int lidas = int(m_rows.size());
  // A row added since the first page was read is counted; one deleted may
  // still be in it.
  const int total = int(std::clamp<qint64>(n, lidas, std::numeric_limits<int>::max()));
  m_counted = true;
  m_wantsMore = false;
  m_total = lidas;
  if (m_atEnd) return;
  changeRows(lidas, total - lidas);
}

void ListaSql::changeRows(int posicao, int n) {
  if (n > 0) {
    beginInsertRows(QModelIndex(), posicao, posicao + n - 1);
    m_total += n;
    if (posicao <= m_first && !m_rows.isEmpty()) m_first += n;
    endInsertRows();
  } else if (n < 0) {
    beginRemoveRows(QModelIndex(), posicao, posicao - n - 1);
    m_total += n;
    if (posicao < m_first) m_first += n;
    endRemoveRows();
  }
}

QList<QStringList> ListaSql::takeRows(const Pagina& p) {
  if (m_names.isEmpty()) m_names = p.colunas;
  if (m_onRow)
    for (const QVariantList& l : p.linhas) m_onRow(LinhaLista(m_names, l));
  if (p.linhas.size() >= kPagina) return {};
  m_atEnd = true;
  return m_onEnd ? m_onEnd() : QList<QStringList>();
}

void ListaSql::readRest() {
  if (m_busy) return;
  if (m_wantsMore) {
    m_wantsMore = false;
    fetchMore(QModelIndex());
  }
  if (!m_busy) readPending();
}

namespace {
// The row a read goes on from, copied: the list's own rows may change
// before the read is done.
std::optional<QVariantList> edgeRow(const QVector<QVariantList>& linhas, bool ultima) {
  if (linhas.isEmpty()) return std::nullopt;
  return ultima ? linhas.last() : linhas.first();
}
const QVariantList* orNull(const std::optional<QVariantList>& l) { return l ? &*l : nullptr; }
}  // namespace

void ListaSql::putBelow(Pagina& p, int pedidas) {
  if (!m_counted) {
    // The list grows: the rows and any below them go on at its end.
    QList<QStringList> rodape = takeRows(p);
    const int novas = int(p.linhas.size() + rodape.size());
    if (novas == 0) return;
    const int antes = rowCount();
    beginInsertRows(QModelIndex(), antes, antes + novas - 1);
    for (QVariantList& l : p.linhas) m_rows.append(std::move(l));
    m_footer = std::move(rodape);
    endInsertRows();
    return;
  }
  const int de = m_first + int(m_rows.size());
  const int n = int(p.linhas.size());
  for (QVariantList& l : p.linhas) m_rows.append(std::move(l));
  // More rows than counted: they go on at the end; fewer: the end is here.
  if (de + n > m_total) changeRows(m_total, de + n - m_total);
  if (n < pedidas) {
    m_atEnd = true;
    if (de + n < m_total) changeRows(de + n, de + n - m_total);
  }
  if (n > 0) emit dataChanged(index(de, 0), index(de + n - 1, columnCount() - 1));
}

void ListaSql::putAbove(Pagina& p, int pedidas) {
  const int n = int(p.linhas.size());
  m_rows = p.linhas + m_rows;
  m_first -= n;
  // More rows above than counted: they go in at the top; fewer: the first
  // row is here and the positions above it go.
  if (m_first < 0) {
    const int faltam = -m_first;
    m_first = 0;
    beginInsertRows(QModelIndex(), 0, faltam - 1);
    m_total += faltam;
    endInsertRows();
  }
  if (n < pedidas) {
    m_atTop = true;
    if (m_first > 0) {
      const int sobram = m_first;
      beginRemoveRows(QModelIndex(), 0, sobram - 1);
      m_first = 0;
      m_total -= sobram;
      endRemoveRows();
    }
  }
  if (n > 0) emit dataChanged(index(m_first, 0), index(m_first + n - 1, columnCount() - 1));
}

void ListaSql::jump(int de, int ate) {
  const int quantas = std::max(kPagina, ate - de + 1);
  Fonte fonte = m_source;
  if (de < kPagina) {
    // The first rows, from the top.
    const int n = std::max(quantas, ate + 1);
    request(
        [fonte, n](const QString& cn) {
          return Inicio{{}, fonte.depois(cn, nullptr, n)};
        },
        [this, de, n](Inicio& i) { putJump(i.primeira, de, 0, true, i.primeira.linhas.size() < n); });
  } else if (ate >= m_total - kPagina || !m_source.salta) {
    // The last rows, read backwards from the end.
    const int n = std::max(quantas, m_total - de);
    request(
        [fonte, n](const QString& cn) {
          return Inicio{{}, fonte.antes(cn, nullptr, n)};
        },
        [this, de, n](Inicio& i) {
          putJump(i.primeira, de, m_total - int(i.primeira.linhas.size()), i.primeira.linhas.size() < n, true);
        });
  } else {
    request(
        [fonte, de, quantas](const QString& cn) {
          return Inicio{{}, fonte.salta(cn, de, quantas)};
        },
        [this, de](Inicio& i) { putJump(i.primeira, de, de, false, false); });
  }
}

void ListaSql::putJump(Pagina& p, int de, int inicio, bool topo, bool fim) {
  m_rows = std::move(p.linhas);
  m_first = inicio;
  m_atTop = topo;
  m_atEnd = fim;
  if (m_atTop && m_first != 0) {
    // Fewer rows than counted: the list is these.
    const int sobram = m_first;
    beginRemoveRows(QModelIndex(), 0, sobram - 1);
    m_first = 0;
    m_total -= sobram;
    endRemoveRows();
  }
  const int ultimo = m_first + int(m_rows.size());
  if (m_atEnd && ultimo != m_total) changeRows(std::min(ultimo, m_total), ultimo - m_total);
  if (!m_atEnd && ultimo > m_total) changeRows(m_total, ultimo - m_total);
  trim(de);
  if (!m_rows.isEmpty())
    emit dataChanged(index(m_first, 0), index(m_first + int(m_rows.size()) - 1, columnCount() - 1));
}

void ListaSql::trim(int perto) {
  const int n = int(m_rows.size());
  if (n <= kJanela) return;
  const int sobra = n - kJanela;
  if (perto - m_first >= n / 2) {
    m_rows.remove(0, sobra);
    m_first += sobra;
    m_atTop = false;
  } else {
    m_rows.remove(n - sobra, sobra);
    m_atEnd = false;
  }
}

void ListaSql::ensure(int de, int ate) {
  if (!m_counted || !m_source.depois) return;
  de = std::max(de, 0);
  ate = std::min(ate, m_total - 1);
  if (de > ate) return;
  if (m_busy) {
    // Asked for again once the read under way is done.
    m_pendingFrom = m_pendingFrom < 0 ? de : std::min(m_pendingFrom, de);
    m_pendingTo = std::max(m_pendingTo, ate);
    return;
  }
  const int fimJanela = m_first + int(m_rows.size());
  const bool perto = !m_rows.isEmpty() && de <= fimJanela + kPagina && ate >= m_first - kPagina;
  // Each read is followed by another for what is still missing: the view
  // asks again for the rows it draws.
  const auto depois = [this, de](int pedidas) { readNeighbours(true, pedidas, de); };
  const auto antes = [this, de](int pedidas) { readNeighbours(false, pedidas, de); };
  // Whole pages, enough for the rows asked for.
  const auto paginas = [](int linhas) { return std::max(kPagina, (linhas + kPagina - 1) / kPagina * kPagina); };
  if (!perto) {
    jump(de, ate);
  } else if (ate >= fimJanela && !m_atEnd) {
    // Near the window: it grows towards the rows.
    depois(paginas(ate - fimJanela + 1));
  } else if (de < m_first && !m_atTop) {
    antes(paginas(m_first - de));
  } else if (!m_atEnd && fimJanela >= m_total && ate >= m_total - 1) {
    // The window reaching the counted end goes on reading: rows may have
    // been added since.
    depois(kPagina);
  } else if (!m_atTop && m_first == 0 && de == 0) {
    antes(kPagina);
  }
}

void ListaSql::ensureNow(int de, int ate) {
  waitForReads();
  // Each read brings the window nearer, or finds the list's end.
  for (int vez = 0; vez < 4; ++vez) {
    ensure(de, ate);
    if (!m_busy) return;
    waitForReads();
  }
}

void ListaSql::readPending() {
  if (m_pendingFrom < 0 || m_busy) return;
  const int de = m_pendingFrom, ate = m_pendingTo;
  m_pendingFrom = m_pendingTo = -1;
  ensure(de, ate);
}

int ListaSql::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return m_counted ? m_total : int(m_rows.size() + m_footer.size());
}

int ListaSql::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant ListaSql::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= m_columns.size()) return {};
  if (role == Qt::AccessibleTextRole) {
    // A screen reader asks for rows it was never shown, and does not ask
    // again once they come: it gets the row read now.
    if (m_counted && (index.row() < m_first || index.row() >= m_first + m_rows.size()))
      const_cast<ListaSql*>(this)->ensureNow(index.row(), index.row());
    return index.row() < rowCount() ? data(this->index(index.row(), index.column()), Qt::DisplayRole) : QVariant();
  }
  const int c = index.column();
  const int r = index.row() - m_first;
  const bool lida = r >= 0 && r < m_rows.size();
  if (m_counted && !lida) {
    // A row not in memory: the view asked for it while painting; it is
    // asked for once the painting is done.
    const int linha = index.row();
    if (m_pendingFrom < 0) {
      QTimer::singleShot(0, const_cast<ListaSql*>(this), [self = const_cast<ListaSql*>(this)] { self->readPending(); });
      m_pendingFrom = m_pendingTo = linha;
    } else {
      // A screenful at most: the rows asked for last.
      m_pendingFrom = std::max(std::min(m_pendingFrom, linha), linha - kPagina);
      m_pendingTo = std::min(std::max(m_pendingTo, linha), linha + kPagina);
    }
  }
  if (role == Qt::TextAlignmentRole) {
    if (lida && m_cell) {
      const QVariant v = m_cell(LinhaLista(m_names, m_rows[r]), c, role);
      if (v.isValid()) return v;
    }
    return QVariant::fromValue(m_columns[c].alinhamento | Qt::AlignVCenter);
  }
  if (m_counted && !lida) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  if (r >= m_rows.size()) {
    const qsizetype i = r - m_rows.size();
    if (i >= m_footer.size() || role != Qt::DisplayRole) return {};
    return m_footer[i].value(c);
  }
  const LinhaLista linha(m_names, m_rows[r]);
  if (m_cell) return m_cell(linha, c, role);
  if (role != Qt::DisplayRole) return {};
  const QVariant v = linha.value(c);
  return v.isNull() ? QString() : v.toString();
}

QVariant ListaSql::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
  if (role == Qt::DisplayRole) return m_columns[section].titulo;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_columns[section].alinhamento | Qt::AlignVCenter);
  return {};
}

bool ListaSql::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !m_counted && !m_atEnd && m_source.depois;
}

void ListaSql::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || !canFetchMore(parent)) return;
  // Scrolled to the end of the rows read before the count: the list grows
  // by a page meanwhile, and stands for all its rows once counted.
  if (m_busy) {
    m_wantsMore = true;
    return;
  }
  readNeighbours(true, kPagina, -1);
}

void ListaSql::readNeighbours(bool abaixo, int pedidas, int perto) {
  const Fonte fonte = m_source;
  const std::optional<QVariantList> limite = edgeRow(m_rows, abaixo);
  request(
      [fonte, limite, abaixo, pedidas](const QString& cn) {
        return Inicio{{}, (abaixo ? fonte.depois : fonte.antes)(cn, orNull(limite), pedidas)};
      },
      [this, abaixo, pedidas, perto](Inicio& i) {
        if (abaixo)
          putBelow(i.primeira, pedidas);
        else
          putAbove(i.primeira, pedidas);
        if (perto >= 0) trim(perto);
      });
}
