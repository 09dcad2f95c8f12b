#include "ui/ListaSql.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QSqlDatabase>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/Dados.h"
#include "core/PaginaChave.h"
#include "core/SqliteFunctions.h"
#include "ui/TrataErro.h"

QVariant LinhaLista::value(const QString& coluna) const {
  for (qsizetype i = 0; i < m_nomes.size(); ++i)
    if (m_nomes[i].compare(coluna, Qt::CaseInsensitive) == 0) return m_valores.value(i);
  return {};
}

namespace {
// A pool of one thread: its tasks run one at a time.
QThreadPool* umPorVez() {
  auto* pool = new QThreadPool;
  pool->setMaxThreadCount(1);
  return pool;
}

// One count at a time, away from the screen: a count of two million orders
// takes a fifth of a second.
QThreadPool& contagens() {
  static QThreadPool* p = umPorVez();
  return *p;
}

// The same for first pages that take long, apart from the counts: a count
// of one list must not hold up another list's rows.
QThreadPool& leituras() {
  static QThreadPool* p = umPorVez();
  return *p;
}

// What a first page may cost on the screen's thread: a keystroke is answered
// on screen within a tenth of a second. Checked every kPassos steps of the
// database's engine, and only from the kMinimo-th check (20,000 steps, a
// millisecond or two), so that a small search always ends where it began,
// however busy the machine.
int g_prazoMs = 30;
constexpr int kPassos = 1000;
constexpr qint64 kMinimo = 20;

// The time a read is given over a connection: past it, the read is stopped.
class Prazo {
 public:
  explicit Prazo(sqlite3* banco) : m_banco(banco) {
    m_relogio.start();
    if (m_banco) sqlite3_progress_handler(m_banco, kPassos, &Prazo::passo, this);
  }
  ~Prazo() {
    if (m_banco) sqlite3_progress_handler(m_banco, 0, nullptr, nullptr);
  }
  Prazo(const Prazo&) = delete;
  Prazo& operator=(const Prazo&) = delete;
  bool estourou() const { return m_estourou; }

 private:
  static int passo(void* p) {
    auto* z = static_cast<Prazo*>(p);
    z->m_estourou = ++z->m_vezes >= kMinimo && z->m_relogio.elapsed() >= g_prazoMs;
    return z->m_estourou ? 1 : 0;
  }
  sqlite3* m_banco;
  QElapsedTimer m_relogio;
  qint64 m_vezes = 0;
  bool m_estourou = false;
};
}  // namespace

ListaSql::ListaSql(const QList<Coluna>& colunas, QObject* parent) : QAbstractTableModel(parent), m_colunas(colunas) {
  connect(&m_contagem, &QFutureWatcher<qint64>::finished, this, &ListaSql::aoContar);
  connect(&m_leitura, &QFutureWatcher<std::shared_ptr<Lida>>::finished, this, &ListaSql::aoTerLido);
}

ListaSql::~ListaSql() {
  // Nothing of the list's left running once it is gone.
  paraContagem();
  paraLeitura();
  m_contagem.waitForFinished();
  m_leitura.waitForFinished();
}

void ListaSql::setPrazoMs(int ms) { g_prazoMs = ms; }
int ListaSql::prazoMs() { return g_prazoMs; }

ListaSql::Pagina ListaSql::leia(const Localizar::Sql& sql, const QString& conexao) {
  Recordset rs(sql.texto, sql.valores, conexao.isEmpty() ? QString(kCnBanco) : conexao);
  return {rs.columns(), rs.rows()};
}

ListaSql::Fonte ListaSql::porChave(const Localizar::Sql& sql, const QStringList& ordem, const QString& conexao) {
  return porChave(sql, ordem, conexao, {});
}

ListaSql::Inicio ListaSql::abrePorChave(const Localizar::Sql& sql, const QStringList& ordem, const QString& leitura) {
  Pagina p = leia(PaginaChave::depois(sql, ordem, nullptr, kPagina), leitura);
  Fonte f = porChave(sql, ordem, QString(), p.colunas);
  return {std::move(f), std::move(p)};
}

ListaSql::Fonte ListaSql::porChave(const Localizar::Sql& sql, const QStringList& ordem, const QString& conexao,
                                   const QStringList& colunas) {
  // The sort values of a row, by the result's column names.
  auto chave = [ordem](const QStringList& nomes, const QVariantList& linha) {
    QVariantList v;
    for (const QString& c : ordem) v << LinhaLista(nomes, linha).value(PaginaChave::nome(c));
    return v;
  };
  auto nomes = std::make_shared<QStringList>(colunas);
  auto le = [conexao, nomes](const Localizar::Sql& s) {
    Pagina p = leia(s, conexao);
    *nomes = p.colunas;
    return p;
  };
  Fonte f;
  f.depois = [=](const QVariantList* apos, int limite) {
    const QVariantList v = apos ? chave(*nomes, *apos) : QVariantList();
    return le(PaginaChave::depois(sql, ordem, apos ? &v : nullptr, limite));
  };
  f.antes = [=](const QVariantList* antesDe, int limite) {
    const QVariantList v = antesDe ? chave(*nomes, *antesDe) : QVariantList();
    Pagina p = le(PaginaChave::antes(sql, ordem, antesDe ? &v : nullptr, limite));
    std::reverse(p.linhas.begin(), p.linhas.end());
    return p;
  };
  f.salta = [=](qint64 posicao, int limite) { return le(PaginaChave::salta(sql, ordem, posicao, limite)); };
  f.conta = [sql](const QString& cn) {
    const Localizar::Sql s = PaginaChave::conta(sql);
    return ValorUnico(s.texto, s.valores, cn).toLongLong();
  };
  return f;
}

bool ListaSql::tenta(const std::function<void()>& leitura) {
  if (trapErrors(m_origemErro, leitura)) return true;
  // A page that cannot be read is not asked for again and again.
  m_fim = m_topo = true;
  m_aContar = false;
  return false;
}

void ListaSql::recarrega(Fonte fonte, AoLer aoLer, AoFim aoFim) {
  Pagina primeira = fonte.depois(nullptr, kPagina);
  lista({std::move(fonte), std::move(primeira)}, std::move(aoLer), std::move(aoFim));
}

void ListaSql::recarrega(Abertura abre, AoLer aoLer, AoFim aoFim) {
  Inicio inicio;
  bool tarde = false;
  {
    const Prazo prazo(sqliteHandle(cnBanco()));
    try {
      inicio = abre(QString(kCnBanco));
    } catch (const AppError&) {
      if (!prazo.estourou()) throw;
    }
    tarde = prazo.estourou();
  }
  if (tarde)
    iniciaLeitura(std::move(abre), std::move(aoLer), std::move(aoFim));
  else
    lista(std::move(inicio), std::move(aoLer), std::move(aoFim));
}

void ListaSql::lista(Inicio inicio, AoLer aoLer, AoFim aoFim) {
  Pagina& primeira = inicio.primeira;
  paraLeitura();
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
  m_pendenteDe = m_pendenteAte = -1;
  QList<QStringList> rodape = le(primeira);
  m_linhas = std::move(primeira.linhas);
  m_rodape = std::move(rodape);
  // A list with rows below its own, or read in one direction only, grows as
  // it is scrolled; the others are counted once the first page is shown.
  paraContagem();
  m_aContar = !m_fim && !m_aoLer && !m_aoFim && m_fonte.antes && m_fonte.conta;
  endResetModel();
  if (m_aContar) iniciaContagem();
  emit recarregada();
}

void ListaSql::limpa() {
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
  paraContagem();
  paraLeitura();
  endResetModel();
}

// A count under way, stopped when the list goes on to another search.
struct ListaSql::Contagem {
  QMutex trava;
  sqlite3* banco = nullptr;
  bool parada = false;
  void para() {
    const QMutexLocker l(&trava);
    parada = true;
    if (banco) sqlite3_interrupt(banco);
  }
};

void ListaSql::paraContagem() {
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
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout()));
    sqlite3* h = db.open() ? sqliteHandle(db) : nullptr;
    if (h) {
      registerSqliteFunctions(h);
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
  contagens().start([promessa, contagem = m_emCurso, conta = m_fonte.conta, arquivo = caminhoArquivoBanco()] {
    comConexaoPropria(QStringLiteral("cnContagem"), arquivo, contagem, [&](const QString& conexao) {
      try {
        promessa->addResult(conta(conexao));
      } catch (const AppError&) {
        // Stopped, or no count: the list grows as it is scrolled.
      }
    });
    promessa->finish();
  });
}

// A first page read away from the screen: the source with it, or why not.
struct ListaSql::Lida {
  Inicio inicio;
  std::optional<AppError> erro;
};

void ListaSql::iniciaLeitura(Abertura abre, AoLer aoLer, AoFim aoFim) {
  // The rows shown no longer answer what is typed.
  limpa();
  m_aoLer = std::move(aoLer);
  m_aoFim = std::move(aoFim);
  auto promessa = std::make_shared<QPromise<std::shared_ptr<Lida>>>();
  promessa->start();
  m_leitura.setFuture(promessa->future());
  m_lendoAgora = std::make_shared<Contagem>();
  m_lendo = true;
  leituras().start([promessa, leitura = m_lendoAgora, abre = std::move(abre), arquivo = caminhoArquivoBanco()] {
    comConexaoPropria(QStringLiteral("cnLeitura"), arquivo, leitura, [&](const QString& conexao) {
      auto lida = std::make_shared<Lida>();
      try {
        lida->inicio = abre(conexao);
      } catch (const AppError& e) {
        lida->erro = e;
      }
      // A read stopped for the next search is not reported.
      const QMutexLocker l(&leitura->trava);
      if (!leitura->parada) promessa->addResult(std::move(lida));
    });
    promessa->finish();
  });
}

void ListaSql::paraLeitura() {
  m_lendo = false;
  m_leitura.cancel();
  if (m_lendoAgora) m_lendoAgora->para();
  m_lendoAgora.reset();
}

void ListaSql::aoTerLido() {
  if (!m_lendo) return;
  const QFuture<std::shared_ptr<Lida>> f = m_leitura.future();
  m_lendo = false;
  m_lendoAgora.reset();
  if (f.isCanceled() || f.resultCount() == 0) return;
  std::shared_ptr<Lida> lida = f.result();
  if (lida->erro) {
    trapErrors(
        m_origemErro, [&] { throw *lida->erro; }, EmUso::Lendo);
    return;
  }
  AoLer aoLer = std::move(m_aoLer);
  AoFim aoFim = std::move(m_aoFim);
  lista(std::move(lida->inicio), std::move(aoLer), std::move(aoFim));
}

void ListaSql::aoContar() {
  if (!m_aContar) return;
  m_aContar = false;
  const QFuture<qint64> f = m_contagem.future();
  if (f.isCanceled() || f.resultCount() == 0) return;
  aplica(f.result());
  emit contada();
}

void ListaSql::contaAgora() {
  if (!m_aContar) return;
  m_contagem.waitForFinished();
  aoContar();
}

void ListaSql::aplica(qint64 n) {
  const int lidas = int(m_linhas.size());
  // A row added since the first page was read is counted; one deleted may
  // still be in it.
  const int total = int(std::clamp<qint64>(n, lidas, std::numeric_limits<int>::max()));
  m_contado = true;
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

bool ListaSql::lePagina() {
  if (m_fim || !m_fonte.depois) return false;
  Pagina p;
  if (!tenta([&] { p = m_fonte.depois(m_linhas.isEmpty() ? nullptr : &m_linhas.last(), kPagina); })) return false;
  QList<QStringList> rodape = le(p);
  const int novas = int(p.linhas.size() + rodape.size());
  if (novas == 0) return true;
  const int antes = rowCount();
  beginInsertRows(QModelIndex(), antes, antes + novas - 1);
  for (QVariantList& l : p.linhas) m_linhas.append(std::move(l));
  m_rodape = std::move(rodape);
  endInsertRows();
  return true;
}

bool ListaSql::leAbaixo() {
  if (m_fim) return false;
  Pagina p;
  if (!tenta([&] { p = m_fonte.depois(m_linhas.isEmpty() ? nullptr : &m_linhas.last(), kPagina); })) return false;
  const int de = m_inicio + int(m_linhas.size());
  const int n = int(p.linhas.size());
  for (QVariantList& l : p.linhas) m_linhas.append(std::move(l));
  // More rows than counted: they go on at the end; fewer: the end is here.
  if (de + n > m_total) muda(m_total, de + n - m_total);
  if (n < kPagina) {
    m_fim = true;
    if (de + n < m_total) muda(de + n, de + n - m_total);
  }
  if (n > 0) emit dataChanged(index(de, 0), index(de + n - 1, columnCount() - 1));
  return n > 0;
}

bool ListaSql::leAcima() {
  if (m_topo) return false;
  Pagina p;
  if (!tenta([&] { p = m_fonte.antes(m_linhas.isEmpty() ? nullptr : &m_linhas.first(), kPagina); })) return false;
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
  if (n < kPagina) {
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
  return n > 0;
}

void ListaSql::salta(int de, int ate) {
  const int quantas = std::max(kPagina, ate - de + 1);
  Pagina p;
  int inicio = 0;
  bool topo = false, fim = false;
  const bool ok = tenta([&] {
    if (de < kPagina) {
      // The first rows, from the top.
      p = m_fonte.depois(nullptr, std::max(quantas, ate + 1));
      topo = true;
      fim = p.linhas.size() < std::max(quantas, ate + 1);
      inicio = 0;
    } else if (ate >= m_total - kPagina || !m_fonte.salta) {
      // The last rows, read backwards from the end.
      const int n = std::max(quantas, m_total - de);
      p = m_fonte.antes(nullptr, n);
      fim = true;
      topo = p.linhas.size() < n;
      inicio = m_total - int(p.linhas.size());
    } else {
      p = m_fonte.salta(de, quantas);
      inicio = de;
    }
  });
  if (!ok) return;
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
  if (!m_linhas.isEmpty()) emit dataChanged(index(m_inicio, 0), index(ultimo - 1, columnCount() - 1));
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

void ListaSql::garante(int de, int ate) {
  if (!m_contado || !m_fonte.depois) return;
  de = std::max(de, 0);
  ate = std::min(ate, m_total - 1);
  if (de > ate) return;
  const int fimJanela = m_inicio + int(m_linhas.size());
  const bool perto = !m_linhas.isEmpty() && de <= fimJanela + kPagina && ate >= m_inicio - kPagina;
  if (!perto) {
    salta(de, ate);
  } else {
    // Near the window: it grows towards the rows, page by page.
    while (m_inicio + int(m_linhas.size()) <= std::min(ate, m_total - 1) && leAbaixo()) {
    }
    while (de < m_inicio && leAcima()) {
    }
  }
  // The window reaching the counted end goes on reading: rows may have been
  // added since.
  if (!m_fim && m_inicio + int(m_linhas.size()) >= m_total && ate >= m_total - 1) leAbaixo();
  if (!m_topo && m_inicio == 0 && de == 0) leAcima();
  apara(de);
}

void ListaSql::lePendentes() {
  if (m_pendenteDe < 0) return;
  const int de = m_pendenteDe, ate = m_pendenteAte;
  m_pendenteDe = m_pendenteAte = -1;
  garante(de, ate);
}

int ListaSql::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return m_contado ? m_total : int(m_linhas.size() + m_rodape.size());
}

int ListaSql::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_colunas.size()); }

QVariant ListaSql::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= m_colunas.size()) return {};
  const int c = index.column();
  const int r = index.row() - m_inicio;
  const bool lida = r >= 0 && r < m_linhas.size();
  if (m_contado && !lida) {
    // A row not in memory: the view asked for it while painting; it is read
    // once the painting is done.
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
  if (parent.isValid() || m_contado) return;
  // Scrolled to the end of the rows read before the count: the list grows
  // by a page meanwhile, and stands for all its rows once counted.
  lePagina();
}
