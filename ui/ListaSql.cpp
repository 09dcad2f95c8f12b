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
void devolveMemoria() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// Each list's connections have names of their own: the reads of two lists
// run side by side.
std::atomic<quint64> g_listas{0};
}  // namespace

ListaSql::ListaSql(const QList<Coluna>& colunas, QObject* parent)
    : QAbstractTableModel(parent), m_colunas(colunas), m_id(++g_listas) {
  // A list's reads run one at a time, and its counts apart from them: the
  // count of a search must not hold up its rows. Another list's reads hold
  // up neither.
  m_leituras.setMaxThreadCount(1);
  m_contagens.setMaxThreadCount(1);
  connect(&m_contagem, &QFutureWatcher<qint64>::finished, this, &ListaSql::aoContar);
  connect(&m_toque, &QFutureWatcher<void>::finished, this, &ListaSql::onTouched);
  connect(&m_leitura, &QFutureWatcher<std::shared_ptr<Lida>>::finished, this, &ListaSql::aoTerLido);
}

ListaSql::~ListaSql() {
  // What is queued never runs, and what runs stops: the pools wait for the
  // list's own reads only, as they give up. Memory being touched is freed
  // by its toucher.
  paraContagem();
  paraLeitura();
  m_leituras.waitForDone();
  m_contagens.waitForDone();
  // The view's row positions went with it, before the list (its child).
  if (m_contado && m_total >= kLinhasTocadas) {
    m_linhas = {};
    devolveMemoria();
  }
}

ListaSql::Pagina ListaSql::leia(const Localizar::Sql& sql, const QString& conexao) {
  Recordset rs(sql.texto, sql.valores, conexao);
  return {rs.columns(), rs.rows()};
}

ListaSql::Fonte ListaSql::porChave(const Localizar::Sql& sql, const QStringList& ordem) {
  return porChave(sql, ordem, QStringList());
}

ListaSql::Inicio ListaSql::abrePorChave(const Localizar::Sql& sql, const QStringList& ordem, const QString& leitura) {
  Pagina p = leia(PaginaChave::depois(sql, ordem, nullptr, kPagina), leitura);
  Fonte f = porChave(sql, ordem, p.colunas);
  return {std::move(f), std::move(p)};
}

ListaSql::Fonte ListaSql::porChave(const Localizar::Sql& sql, const QStringList& ordem, const QStringList& colunas) {
  // The sort values of a row, by the result's column names.
  auto chave = [ordem](const QStringList& nomes, const QVariantList& linha) {
    QVariantList v;
    for (const QString& c : ordem) v << LinhaLista(nomes, linha).value(PaginaChave::nome(c));
    return v;
  };
  // Read and written by one read at a time (the list's reads run in turn).
  auto nomes = std::make_shared<QStringList>(colunas);
  auto le = [nomes](const Localizar::Sql& s, const QString& conexao) {
    Pagina p = leia(s, conexao);
    *nomes = p.colunas;
    return p;
  };
  Fonte f;
  f.depois = [=](const QString& cn, const QVariantList* apos, int limite) {
    const QVariantList v = apos ? chave(*nomes, *apos) : QVariantList();
    return le(PaginaChave::depois(sql, ordem, apos ? &v : nullptr, limite), cn);
  };
  f.antes = [=](const QString& cn, const QVariantList* antesDe, int limite) {
    const QVariantList v = antesDe ? chave(*nomes, *antesDe) : QVariantList();
    Pagina p = le(PaginaChave::antes(sql, ordem, antesDe ? &v : nullptr, limite), cn);
    std::reverse(p.linhas.begin(), p.linhas.end());
    return p;
  };
  f.salta = [=](const QString& cn, qint64 posicao, int limite) {
    return le(PaginaChave::salta(sql, ordem, posicao, limite), cn);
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
  esvazia();
  pede(std::move(abre), [this, aoLer = std::move(aoLer), aoFim = std::move(aoFim)](Inicio& inicio) mutable {
    lista(std::move(inicio), std::move(aoLer), std::move(aoFim));
  });
  m_lendo = true;
}

void ListaSql::whenListed(QObject* contexto, std::function<void()> feito) {
  if (!m_lendo) {
    feito();
    return;
  }
  m_aoListar.append({contexto, std::move(feito)});
}

void ListaSql::avisaListada() {
  const auto aoListar = std::exchange(m_aoListar, {});
  for (const auto& [contexto, feito] : aoListar)
    if (contexto) feito();
}

void ListaSql::lista(Inicio inicio, AoLer aoLer, AoFim aoFim) {
  Pagina& primeira = inicio.primeira;
  beginResetModel();
  ++m_geracao;
  m_fonte = std::move(inicio.fonte);
  m_aoLer = std::move(aoLer);
  m_aoFim = std::move(aoFim);
  m_nomes = primeira.colunas;
  m_linhas.clear();
  m_rodape.clear();
  m_inicio = 0;
  m_fim = false;
  m_topo = true;
  m_contado = false;
  m_querMais = false;
  m_pendenteDe = m_pendenteAte = -1;
  QList<QStringList> rodape = le(primeira);
  m_linhas = std::move(primeira.linhas);
  m_rodape = std::move(rodape);
  // A list with rows below its own, or read in one direction only, grows as
  // it is scrolled; the others are counted once the first page is shown.
  paraContagem();
  m_aContar = !m_fim && !m_aoLer && !m_aoFim && m_fonte.antes && m_fonte.conta;
  // Still reading while the view is reset: a Ctrl+End typed meanwhile holds.
  endResetModel();
  m_lendo = false;
  if (m_aContar) iniciaContagem();
  emit recarregada();
  avisaListada();
}

void ListaSql::esvazia() {
  beginResetModel();
  ++m_geracao;
  m_fonte = {};
  m_aoLer = nullptr;
  m_aoFim = nullptr;
  m_nomes.clear();
  m_linhas.clear();
  m_rodape.clear();
  m_inicio = m_total = 0;
  m_fim = m_topo = true;
  m_contado = m_aContar = false;
  m_querMais = false;
  m_pendenteDe = m_pendenteAte = -1;
  paraContagem();
  paraLeitura();
  endResetModel();
}

void ListaSql::limpa() {
  esvazia();
  avisaListada();
}

// A read under way, stopped when the list goes on to another search.
struct ListaSql::Contagem {
  QMutex trava;
  sqlite3* banco = nullptr;
  bool parada = false;
  QElapsedTimer esperando;
  void para() {
    const QMutexLocker l(&trava);
    parada = true;
    if (banco) sqlite3_interrupt(banco);
  }
  // The wait for a lock another counter holds ends when the read is
  // stopped, as the read itself does: the reads of a list run in turn, and
  // one no longer wanted must not hold up the next.
  static int espera(void* p, int vezes) {
    auto* c = static_cast<Contagem*>(p);
    {
      const QMutexLocker l(&c->trava);
      if (c->parada) return 0;
    }
    if (vezes == 0) c->esperando.start();
    if (c->esperando.elapsed() >= busyTimeout()) return 0;
    QThread::msleep(vezes < 10 ? 1 : 10);
    return 1;
  }
};

void ListaSql::paraContagem() {
  m_contagens.clear();
  m_contagem.cancel();
  if (m_emCurso) m_emCurso->para();
  m_emCurso.reset();
}

void ListaSql::comConexaoPropria(const QString& nome, const QString& arquivo, const std::shared_ptr<Contagem>& contagem,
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
      sqlite3_busy_handler(h, &Contagem::espera, contagem.get());
      bool segue = false;
      {
        const QMutexLocker l(&contagem->trava);
        segue = !contagem->parada;
        if (segue) contagem->banco = h;
      }
      if (segue) {
        leitura(nome);
        const QMutexLocker l(&contagem->trava);
        contagem->banco = nullptr;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
}

void ListaSql::iniciaContagem() {
  auto promessa = std::make_shared<QPromise<qint64>>();
  promessa->start();
  m_contagem.setFuture(promessa->future());
  m_emCurso = std::make_shared<Contagem>();
  m_contagens.start([promessa, contagem = m_emCurso, conta = m_fonte.conta, arquivo = caminhoArquivoBanco(),
                     nome = QStringLiteral("cnContagem%1").arg(m_id)] {
    comConexaoPropria(nome, arquivo, contagem, [&](const QString& conexao) {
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
struct ListaSql::Lida {
  Inicio inicio;
  std::optional<AppError> erro;
};

void ListaSql::pede(Leitura leitura, Aplica aplica) {
  paraLeitura();
  auto promessa = std::make_shared<QPromise<std::shared_ptr<Lida>>>();
  promessa->start();
  m_leitura.setFuture(promessa->future());
  m_lendoAgora = std::make_shared<Contagem>();
  m_aplica = std::move(aplica);
  m_ocupada = true;
  m_leituras.start([promessa, contagem = m_lendoAgora, leitura = std::move(leitura), arquivo = caminhoArquivoBanco(),
                    nome = QStringLiteral("cnLeitura%1").arg(m_id)] {
    comConexaoPropria(nome, arquivo, contagem, [&](const QString& conexao) {
      auto lida = std::make_shared<Lida>();
      try {
        lida->inicio = leitura(conexao);
      } catch (const AppError& e) {
        lida->erro = e;
      }
      // A read stopped for the next search is not reported.
      const QMutexLocker l(&contagem->trava);
      if (!contagem->parada) promessa->addResult(std::move(lida));
    });
    promessa->finish();
  });
}

void ListaSql::paraLeitura() {
  // A read queued and no longer wanted is dropped (its future ends
  // cancelled).
  m_leituras.clear();
  m_ocupada = false;
  m_lendo = false;
  m_aplica = nullptr;
  m_leitura.cancel();
  if (m_lendoAgora) m_lendoAgora->para();
  m_lendoAgora.reset();
}

void ListaSql::aoTerLido() {
  const QFuture<std::shared_ptr<Lida>> f = m_leitura.future();
  if (!m_ocupada || !f.isFinished()) return;
  const bool primeira = m_lendo;
  Aplica aplica = std::move(m_aplica);
  m_aplica = nullptr;
  m_ocupada = false;
  m_lendoAgora.reset();
  if (f.isCanceled() || f.resultCount() == 0) {
    // No database to read (the connection did not open): nothing to list.
    m_lendo = false;
    if (primeira) avisaListada();
    return;
  }
  std::shared_ptr<Lida> lida = f.result();
  if (lida->erro) {
    falhou(*lida->erro, primeira);
    return;
  }
  aplica(lida->inicio);
  segue();
}

void ListaSql::falhou(const AppError& e, bool primeira) {
  m_lendo = false;
  // A page that cannot be read is not asked for again and again.
  m_fim = m_topo = true;
  m_querMais = false;
  m_pendenteDe = m_pendenteAte = -1;
  if (primeira) {
    paraContagem();
    m_aContar = false;
  }
  trapErrors(
      m_origemErro, [&] { throw e; }, EmUso::Lendo);
  if (primeira) avisaListada();
}

void ListaSql::espera() {
  while (m_ocupada) {
    m_leitura.waitForFinished();
    aoTerLido();
  }
}

void ListaSql::aoContar() {
  if (!m_aContar) return;
  const QFuture<qint64> f = m_contagem.future();
  if (f.isCanceled() || f.resultCount() == 0) {
    m_aContar = false;
    emit countFailed();
    return;
  }
  const qint64 n = f.result();
  if (!m_fim && n - m_linhas.size() >= kLinhasTocadas && !m_reserva && touchMemory(n)) return;
  m_aContar = false;
  aplica(n);
  emit contada();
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
  m_reserva = std::shared_ptr<void>(memoria, std::free);
  m_tocadas = n;
  m_geracaoTocada = m_geracao;
  auto promessa = std::make_shared<QPromise<void>>();
  promessa->start();
  m_toque.setFuture(promessa->future());
  // Not in the counts' turn: the next search's count does not wait for it.
  QThreadPool::globalInstance()->start([promessa, reserva = m_reserva, bytes]() mutable {
    auto* memoria = static_cast<volatile char*>(reserva.get());
    for (size_t i = 0; i < bytes; i += 4096) memoria[i] = 0;
    // Let go before the list hears of it: the list frees it then.
    reserva.reset();
    promessa->finish();
  });
  return true;
}

void ListaSql::onTouched() {
  if (!m_reserva || !m_toque.isFinished()) return;
  m_reserva.reset();
  // A list gone on to another search since lists its own count.
  if (!m_aContar || m_geracaoTocada != m_geracao) return;
  m_aContar = false;
  aplica(m_tocadas);
  emit contada();
}

void ListaSql::aplica(qint64 n) {
  const int lidas = int(m_linhas.size());
  // A row added since the first page was read is counted; one deleted may
  // still be in it.
  const int total = int(std::clamp<qint64>(n, lidas, std::numeric_limits<int>::max()));
  m_contado = true;
  m_querMais = false;
  m_total = lidas;
  if (m_fim) return;
  muda(lidas, total - lidas);
}

void ListaSql::muda(int posicao, int n) {
  if (n > 0) {
    beginInsertRows(QModelIndex(), posicao, posicao + n - 1);
    m_total += n;
    if (posicao <= m_inicio && !m_linhas.isEmpty()) m_inicio += n;
    endInsertRows();
  } else if (n < 0) {
    beginRemoveRows(QModelIndex(), posicao, posicao - n - 1);
    m_total += n;
    if (posicao < m_inicio) m_inicio += n;
    endRemoveRows();
  }
}

QList<QStringList> ListaSql::le(const Pagina& p) {
  if (m_nomes.isEmpty()) m_nomes = p.colunas;
  if (m_aoLer)
    for (const QVariantList& l : p.linhas) m_aoLer(LinhaLista(m_nomes, l));
  if (p.linhas.size() >= kPagina) return {};
  m_fim = true;
  return m_aoFim ? m_aoFim() : QList<QStringList>();
}

void ListaSql::segue() {
  if (m_ocupada) return;
  if (m_querMais) {
    m_querMais = false;
    fetchMore(QModelIndex());
  }
  if (!m_ocupada) lePendentes();
}

namespace {
// The row a read goes on from, copied: the list's own rows may change
// before the read is done.
std::optional<QVariantList> copia(const QVector<QVariantList>& linhas, bool ultima) {
  if (linhas.isEmpty()) return std::nullopt;
  return ultima ? linhas.last() : linhas.first();
}
const QVariantList* ou(const std::optional<QVariantList>& l) { return l ? &*l : nullptr; }
}  // namespace

void ListaSql::poeAbaixo(Pagina& p, int pedidas) {
  if (!m_contado) {
    // The list grows: the rows and any below them go on at its end.
    QList<QStringList> rodape = le(p);
    const int novas = int(p.linhas.size() + rodape.size());
    if (novas == 0) return;
    const int antes = rowCount();
    beginInsertRows(QModelIndex(), antes, antes + novas - 1);
    for (QVariantList& l : p.linhas) m_linhas.append(std::move(l));
    m_rodape = std::move(rodape);
    endInsertRows();
    return;
  }
  const int de = m_inicio + int(m_linhas.size());
  const int n = int(p.linhas.size());
  for (QVariantList& l : p.linhas) m_linhas.append(std::move(l));
  // More rows than counted: they go on at the end; fewer: the end is here.
  if (de + n > m_total) muda(m_total, de + n - m_total);
  if (n < pedidas) {
    m_fim = true;
    if (de + n < m_total) muda(de + n, de + n - m_total);
  }
  if (n > 0) emit dataChanged(index(de, 0), index(de + n - 1, columnCount() - 1));
}

void ListaSql::poeAcima(Pagina& p, int pedidas) {
  const int n = int(p.linhas.size());
  m_linhas = p.linhas + m_linhas;
  m_inicio -= n;
  // More rows above than counted: they go in at the top; fewer: the first
  // row is here and the positions above it go.
  if (m_inicio < 0) {
    const int faltam = -m_inicio;
    m_inicio = 0;
    beginInsertRows(QModelIndex(), 0, faltam - 1);
    m_total += faltam;
    endInsertRows();
  }
  if (n < pedidas) {
    m_topo = true;
    if (m_inicio > 0) {
      const int sobram = m_inicio;
      beginRemoveRows(QModelIndex(), 0, sobram - 1);
      m_inicio = 0;
      m_total -= sobram;
      endRemoveRows();
    }
  }
  if (n > 0) emit dataChanged(index(m_inicio, 0), index(m_inicio + n - 1, columnCount() - 1));
}

void ListaSql::salta(int de, int ate) {
  const int quantas = std::max(kPagina, ate - de + 1);
  Fonte fonte = m_fonte;
  if (de < kPagina) {
    // The first rows, from the top.
    const int n = std::max(quantas, ate + 1);
    pede(
        [fonte, n](const QString& cn) {
          return Inicio{{}, fonte.depois(cn, nullptr, n)};
        },
        [this, de, n](Inicio& i) { poeSalto(i.primeira, de, 0, true, i.primeira.linhas.size() < n); });
  } else if (ate >= m_total - kPagina || !m_fonte.salta) {
    // The last rows, read backwards from the end.
    const int n = std::max(quantas, m_total - de);
    pede(
        [fonte, n](const QString& cn) {
          return Inicio{{}, fonte.antes(cn, nullptr, n)};
        },
        [this, de, n](Inicio& i) {
          poeSalto(i.primeira, de, m_total - int(i.primeira.linhas.size()), i.primeira.linhas.size() < n, true);
        });
  } else {
    pede(
        [fonte, de, quantas](const QString& cn) {
          return Inicio{{}, fonte.salta(cn, de, quantas)};
        },
        [this, de](Inicio& i) { poeSalto(i.primeira, de, de, false, false); });
  }
}

void ListaSql::poeSalto(Pagina& p, int de, int inicio, bool topo, bool fim) {
  m_linhas = std::move(p.linhas);
  m_inicio = inicio;
  m_topo = topo;
  m_fim = fim;
  if (m_topo && m_inicio != 0) {
    // Fewer rows than counted: the list is these.
    const int sobram = m_inicio;
    beginRemoveRows(QModelIndex(), 0, sobram - 1);
    m_inicio = 0;
    m_total -= sobram;
    endRemoveRows();
  }
  const int ultimo = m_inicio + int(m_linhas.size());
  if (m_fim && ultimo != m_total) muda(std::min(ultimo, m_total), ultimo - m_total);
  if (!m_fim && ultimo > m_total) muda(m_total, ultimo - m_total);
  apara(de);
  if (!m_linhas.isEmpty())
    emit dataChanged(index(m_inicio, 0), index(m_inicio + int(m_linhas.size()) - 1, columnCount() - 1));
}

void ListaSql::apara(int perto) {
  const int n = int(m_linhas.size());
  if (n <= kJanela) return;
  const int sobra = n - kJanela;
  if (perto - m_inicio >= n / 2) {
    m_linhas.remove(0, sobra);
    m_inicio += sobra;
    m_topo = false;
  } else {
    m_linhas.remove(n - sobra, sobra);
    m_fim = false;
  }
}

void ListaSql::ensure(int de, int ate) {
  if (!m_contado || !m_fonte.depois) return;
  de = std::max(de, 0);
  ate = std::min(ate, m_total - 1);
  if (de > ate) return;
  if (m_ocupada) {
    // Asked for again once the read under way is done.
    m_pendenteDe = m_pendenteDe < 0 ? de : std::min(m_pendenteDe, de);
    m_pendenteAte = std::max(m_pendenteAte, ate);
    return;
  }
  const int fimJanela = m_inicio + int(m_linhas.size());
  const bool perto = !m_linhas.isEmpty() && de <= fimJanela + kPagina && ate >= m_inicio - kPagina;
  // Each read is followed by another for what is still missing: the view
  // asks again for the rows it draws.
  const auto depois = [this, de](int pedidas) { leVizinhas(true, pedidas, de); };
  const auto antes = [this, de](int pedidas) { leVizinhas(false, pedidas, de); };
  // Whole pages, enough for the rows asked for.
  const auto paginas = [](int linhas) { return std::max(kPagina, (linhas + kPagina - 1) / kPagina * kPagina); };
  if (!perto) {
    salta(de, ate);
  } else if (ate >= fimJanela && !m_fim) {
    // Near the window: it grows towards the rows.
    depois(paginas(ate - fimJanela + 1));
  } else if (de < m_inicio && !m_topo) {
    antes(paginas(m_inicio - de));
  } else if (!m_fim && fimJanela >= m_total && ate >= m_total - 1) {
    // The window reaching the counted end goes on reading: rows may have
    // been added since.
    depois(kPagina);
  } else if (!m_topo && m_inicio == 0 && de == 0) {
    antes(kPagina);
  }
}

void ListaSql::ensureNow(int de, int ate) {
  espera();
  // Each read brings the window nearer, or finds the list's end.
  for (int vez = 0; vez < 4; ++vez) {
    ensure(de, ate);
    if (!m_ocupada) return;
    espera();
  }
}

void ListaSql::lePendentes() {
  if (m_pendenteDe < 0 || m_ocupada) return;
  const int de = m_pendenteDe, ate = m_pendenteAte;
  m_pendenteDe = m_pendenteAte = -1;
  ensure(de, ate);
}

int ListaSql::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return m_contado ? m_total : int(m_linhas.size() + m_rodape.size());
}

int ListaSql::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_colunas.size()); }

QVariant ListaSql::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= m_colunas.size()) return {};
  if (role == Qt::AccessibleTextRole) {
    // A screen reader asks for rows it was never shown, and does not ask
    // again once they come: it gets the row read now.
    if (m_contado && (index.row() < m_inicio || index.row() >= m_inicio + m_linhas.size()))
      const_cast<ListaSql*>(this)->ensureNow(index.row(), index.row());
    return index.row() < rowCount() ? data(this->index(index.row(), index.column()), Qt::DisplayRole) : QVariant();
  }
  const int c = index.column();
  const int r = index.row() - m_inicio;
  const bool lida = r >= 0 && r < m_linhas.size();
  if (m_contado && !lida) {
    // A row not in memory: the view asked for it while painting; it is
    // asked for once the painting is done.
    const int linha = index.row();
    if (m_pendenteDe < 0) {
      QTimer::singleShot(0, const_cast<ListaSql*>(this), [self = const_cast<ListaSql*>(this)] { self->lePendentes(); });
      m_pendenteDe = m_pendenteAte = linha;
    } else {
      // A screenful at most: the rows asked for last.
      m_pendenteDe = std::max(std::min(m_pendenteDe, linha), linha - kPagina);
      m_pendenteAte = std::min(std::max(m_pendenteAte, linha), linha + kPagina);
    }
  }
  if (role == Qt::TextAlignmentRole) {
    if (lida && m_celula) {
      const QVariant v = m_celula(LinhaLista(m_nomes, m_linhas[r]), c, role);
      if (v.isValid()) return v;
    }
    return QVariant::fromValue(m_colunas[c].alinhamento | Qt::AlignVCenter);
  }
  if (m_contado && !lida) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  if (r >= m_linhas.size()) {
    const qsizetype i = r - m_linhas.size();
    if (i >= m_rodape.size() || role != Qt::DisplayRole) return {};
    return m_rodape[i].value(c);
  }
  const LinhaLista linha(m_nomes, m_linhas[r]);
  if (m_celula) return m_celula(linha, c, role);
  if (role != Qt::DisplayRole) return {};
  const QVariant v = linha.value(c);
  return v.isNull() ? QString() : v.toString();
}

QVariant ListaSql::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_colunas.size()) return {};
  if (role == Qt::DisplayRole) return m_colunas[section].titulo;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_colunas[section].alinhamento | Qt::AlignVCenter);
  return {};
}

bool ListaSql::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !m_contado && !m_fim && m_fonte.depois;
}

void ListaSql::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || !canFetchMore(parent)) return;
  // Scrolled to the end of the rows read before the count: the list grows
  // by a page meanwhile, and stands for all its rows once counted.
  if (m_ocupada) {
    m_querMais = true;
    return;
  }
  leVizinhas(true, kPagina, -1);
}

void ListaSql::leVizinhas(bool abaixo, int pedidas, int perto) {
  const Fonte fonte = m_fonte;
  const std::optional<QVariantList> limite = copia(m_linhas, abaixo);
  pede(
      [fonte, limite, abaixo, pedidas](const QString& cn) {
        return Inicio{{}, (abaixo ? fonte.depois : fonte.antes)(cn, ou(limite), pedidas)};
      },
      [this, abaixo, pedidas, perto](Inicio& i) {
        if (abaixo)
          poeAbaixo(i.primeira, pedidas);
        else
          poeAcima(i.primeira, pedidas);
        if (perto >= 0) apara(perto);
      });
}
