#include "core/Relatorios.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <unordered_map>

#include "core/AppError.h"
#include "core/Dados.h"
#include "core/SqliteFunctions.h"

namespace {

sqlite3* handleBanco() {
  sqlite3* db = sqliteHandle(conexaoAberta(kCnBanco));
  if (!db) throw AppError(kErroBanco, QStringLiteral("Conexão sem banco SQLite."));
  return db;
}

[[noreturn]] void erroSqlite(sqlite3* db) {
  throw AppError(numeroErroSqlite(sqlite3_extended_errcode(db)), QString::fromUtf8(sqlite3_errmsg(db)),
                 QStringLiteral("SQLite"));
}

// A statement prepared on cnBanco's handle, each value bound by its type
// (Null as Null): millions of rows are read without the copies QSqlQuery
// makes of each.
class Comando {
 public:
  Comando(const QString& sql, const QVariantList& params) : m_db(handleBanco()) {
    const QByteArray texto = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, texto.constData(), int(texto.size()), &m_st, nullptr) != SQLITE_OK) erroSqlite(m_db);
    for (int i = 0; i < params.size(); ++i) liga(i + 1, params[i]);
  }
  ~Comando() { sqlite3_finalize(m_st); }
  Comando(const Comando&) = delete;
  Comando& operator=(const Comando&) = delete;

  sqlite3_stmt* st() const { return m_st; }
  // The next row; false at the end.
  bool proxima() {
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) erroSqlite(m_db);
    return false;
  }
  bool nulo(int coluna) const { return sqlite3_column_type(m_st, coluna) == SQLITE_NULL; }
  QString texto(int coluna) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, coluna)),
                             sqlite3_column_bytes(m_st, coluna));
  }

 private:
  void liga(int i, const QVariant& v) {
    int rc = SQLITE_OK;
    if (v.isNull()) {
      rc = sqlite3_bind_null(m_st, i);
    } else {
      switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
          rc = sqlite3_bind_int64(m_st, i, v.toLongLong());
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          rc = sqlite3_bind_double(m_st, i, v.toDouble());
          break;
        case QMetaType::QByteArray: {
          const QByteArray b = v.toByteArray();
          rc = sqlite3_bind_blob64(m_st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
          break;
        }
        default: {
          const QByteArray t =
              (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString()).toUtf8();
          rc = sqlite3_bind_text64(m_st, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
          break;
        }
      }
    }
    if (rc != SQLITE_OK) erroSqlite(m_db);
  }

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_st = nullptr;
};

// One read transaction on cnBanco around a report's statements, so that
// they all read the same snapshot however other counters write meanwhile.
// Inside a transaction already open, that one serves.
class LeituraUnica {
 public:
  LeituraUnica() : m_db(handleBanco()), m_propria(sqlite3_get_autocommit(m_db) != 0) {
    if (m_propria && sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) erroSqlite(m_db);
  }
  ~LeituraUnica() {
    // Nothing was written: ending it only releases the snapshot.
    if (m_propria && !sqlite3_get_autocommit(m_db) &&
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  LeituraUnica(const LeituraUnica&) = delete;
  LeituraUnica& operator=(const LeituraUnica&) = delete;

 private:
  sqlite3* m_db;
  bool m_propria;
};

// Runs a report's reads in one snapshot.
template <class F>
auto emLeituraUnica(F f) {
  const LeituraUnica leitura;
  return f();
}

// Every row of a query; datas names its date columns.
TabelaRelatorio consulta(const QString& sql, const QVariantList& params, const QStringList& datas = {}) {
  Comando c(sql, params);
  sqlite3_stmt* st = c.st();
  QStringList nomes;
  const int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) nomes << QString::fromUtf8(sqlite3_column_name(st, i));
  TabelaRelatorio t(nomes);
  t.datas = datas;
  while (c.proxima())
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
          t.acrescentaNulo();
          break;
        case SQLITE_INTEGER:
          t.acrescentaInteiro(sqlite3_column_int64(st, i));
          break;
        case SQLITE_FLOAT:
          t.acrescentaReal(sqlite3_column_double(st, i));
          break;
        case SQLITE_BLOB:
          t.acrescentaValor(
              QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i))));
          break;
        default:
          t.acrescentaTexto(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
          break;
      }
    }
  return t;
}

QStringList lista(const QString& sql) {
  Comando c(sql, {});
  QStringList r;
  while (c.proxima()) r << c.texto(0);
  return r;
}

// The texts in the database's own order (letter case and accents as the
// text columns compare them).
QStringList ordenaComoBanco(const QStringList& textos) {
  if (textos.size() < 2) return textos;
  QStringList marcas;
  QVariantList params;
  for (const QString& t : textos) {
    marcas << QStringLiteral("(?)");
    params << t;
  }
  Comando c(QStringLiteral("SELECT column1 FROM (VALUES ") + marcas.join(u',') +
                QStringLiteral(") ORDER BY column1 COLLATE ") + QLatin1String(kColacaoTexto),
            params);
  QStringList r;
  while (c.proxima()) r << c.texto(0);
  return r;
}

// A sort column chosen by a window, checked against the report's own list:
// column names never come from outside into the SQL.
QString colunaPermitida(const QString& ordem, const QStringList& permitidas) {
  for (const QString& c : permitidas)
    if (c.compare(ordem, Qt::CaseInsensitive) == 0) return c;
  throw AppError(kErroBanco, QStringLiteral("Coluna de ordenação desconhecida: ") + ordem);
}

// A condition on rows, with its values; an empty one holds every row.
struct Condicao {
  QString sql;
  QVariantList params;

  Condicao& e(const QString& mais, const QVariantList& valores = {}) {
    sql += (sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + mais;
    params += valores;
    return *this;
  }
  // The period on a date column: from the first day up to (not including)
  // the day after the last, so that a date stored with a time still counts
  // on its day; the reports' covering indexes lead with the date.
  Condicao& periodo(const QString& coluna, const std::optional<Periodo>& p) {
    if (!p) return *this;
    return e(coluna + QStringLiteral(" >= ? AND ") + coluna + QStringLiteral(" < ?"),
             {p->inicio.toString(Qt::ISODate), p->fim.addDays(1).toString(Qt::ISODate)});
  }
};

// One group of a sum: its key texts (Null where the rows have none), the
// sums of its numbers (Null where every row had none), and its rows.
struct Grupo {
  QVariantList chaves;
  std::vector<qint64> somas;
  std::vector<bool> temSoma;
  qint64 linhas = 0;

  void soma(int n, qint64 valor) {
    somas[size_t(n)] += valor;
    temSoma[size_t(n)] = true;
  }
  QVariant somaOuNulo(int n) const { return temSoma[size_t(n)] ? QVariant(somas[size_t(n)]) : QVariant(); }
};

// Groups keyed by texts compared as the database compares its text columns
// (letter case aside), Null apart; each group shows the spelling it was
// first met with. One pass in the program: the groups must keep a
// spelling actually stored, and grouping millions of rows in the database
// would sort them all first.
class Agrupador {
 public:
  Agrupador(int chaves, int somas) : m_chaves(chaves), m_somas(somas) {}

  // The group of a row's keys (a null QVariant for Null), by its index.
  int de(const QVariantList& chaves) {
    QStringList dobradas;
    for (const QVariant& v : chaves)
      dobradas << (v.isNull() ? QStringLiteral("\x01") : QStringLiteral("\x02") + v.toString().toCaseFolded());
    auto it = m_indice.constFind(dobradas);
    if (it == m_indice.constEnd()) {
      it = m_indice.insert(dobradas, int(m_grupos.size()));
      Grupo g;
      g.chaves = chaves;
      g.somas.assign(size_t(m_somas), 0);
      g.temSoma.assign(size_t(m_somas), false);
      m_grupos.append(g);
    }
    return *it;
  }
  Grupo& operator[](int i) { return m_grupos[i]; }

  // The group of a cell (one key): each text's group is found once, rows
  // by the million sharing a handful of texts; -1 for a value neither
  // text nor Null.
  int daCelula(const TabelaRelatorio& t, int linha, int coluna) {
    switch (t.tipo(linha, coluna)) {
      case TabelaRelatorio::Nulo:
        return de({QVariant()});
      case TabelaRelatorio::Texto: {
        const auto it = m_porTexto.find(t.indiceTexto(linha, coluna));
        if (it != m_porTexto.end()) return it->second;
        return m_porTexto[t.indiceTexto(linha, coluna)] = de({t.texto(linha, coluna)});
      }
      default:
        return -1;
    }
  }

  // The rows of a statement whose first columns are the keys and the rest
  // whole numbers to sum. Rows come by the million with a few spellings:
  // each spelling's group is found once.
  void soma(Comando& c) {
    std::unordered_map<std::string, int> porGrafia;
    std::string grafia;
    sqlite3_stmt* st = c.st();
    while (c.proxima()) {
      grafia.clear();
      for (int k = 0; k < m_chaves; ++k) {
        if (c.nulo(k)) {
          grafia += '\x01';
          continue;
        }
        grafia.append(reinterpret_cast<const char*>(sqlite3_column_text(st, k)), size_t(sqlite3_column_bytes(st, k)));
        grafia += '\x02';
      }
      auto it = porGrafia.find(grafia);
      if (it == porGrafia.end()) {
        QVariantList chaves;
        for (int k = 0; k < m_chaves; ++k) chaves << (c.nulo(k) ? QVariant() : QVariant(c.texto(k)));
        it = porGrafia.emplace(grafia, de(chaves)).first;
      }
      Grupo& g = m_grupos[it->second];
      ++g.linhas;
      for (int n = 0; n < m_somas; ++n)
        if (!c.nulo(m_chaves + n)) g.soma(n, sqlite3_column_int64(st, m_chaves + n));
    }
  }

  // The groups' indexes in the database's order of their keys, Null first.
  std::vector<int> ordem() const {
    std::vector<QHash<QString, int>> lugar(static_cast<size_t>(m_chaves));
    for (int k = 0; k < m_chaves; ++k) {
      QStringList textos;
      QSet<QString> vistos;
      for (const Grupo& g : m_grupos) {
        const QVariant& v = g.chaves[k];
        if (!v.isNull() && !vistos.contains(v.toString().toCaseFolded())) {
          vistos.insert(v.toString().toCaseFolded());
          textos << v.toString();
        }
      }
      const QStringList ordem = ordenaComoBanco(textos);
      for (int i = 0; i < ordem.size(); ++i) lugar[size_t(k)].insert(ordem[i].toCaseFolded(), i + 1);
    }
    std::vector<std::vector<int>> chaves;
    for (const Grupo& g : m_grupos) {
      std::vector<int> c;
      for (int k = 0; k < m_chaves; ++k)
        c.push_back(g.chaves[k].isNull() ? 0 : lugar[size_t(k)].value(g.chaves[k].toString().toCaseFolded()));
      chaves.push_back(c);
    }
    std::vector<int> r(size_t(m_grupos.size()));
    for (size_t i = 0; i < r.size(); ++i) r[i] = int(i);
    std::stable_sort(r.begin(), r.end(), [&](int a, int b) { return chaves[size_t(a)] < chaves[size_t(b)]; });
    return r;
  }
  QList<Grupo> ordenados() const {
    QList<Grupo> r;
    for (int i : ordem()) r << m_grupos[i];
    return r;
  }

 private:
  int m_chaves;
  int m_somas;
  QHash<QStringList, int> m_indice;
  QList<Grupo> m_grupos;
  std::unordered_map<int, int> m_porTexto;
};

QList<Grupo> agrupa(const QString& sql, const QVariantList& params, int chaves, int somas) {
  Comando c(sql, params);
  Agrupador a(chaves, somas);
  a.soma(c);
  return a.ordenados();
}

// The money in whole cents summed by a group, as the report prints it.
QVariant reais(const Grupo& g, int n) {
  return g.temSoma[size_t(n)] ? QVariant(Money::fromCents(g.somas[size_t(n)]).toDouble()) : QVariant();
}

// An order's total in whole cents, so that sums of it are exact.
const QString kCentavosPedido = QStringLiteral("CAST(round(ped_Total * 100) AS INTEGER)");

// Whether the database keeps the sales summary (a database of an older
// version reads the items themselves until it is brought up to date).
bool temResumoVendas() { return existeTabela(QStringLiteral("TB_Venda_Resumo")); }

// The summary's keys and sums as the items' own columns read them: Null
// where the items hold Null, or where no item had a value to sum.
const char* const kColunasResumo =
    "CASE WHEN res_Nulos & 2 = 0 THEN res_cat END, CASE WHEN res_Nulos & 4 = 0 THEN res_Nome END, "
    "CASE WHEN res_ComQuantidade > 0 THEN res_Quantidade END, CASE WHEN res_ComTotal > 0 THEN res_Total END";

// The items of existing orders, as a join of the two tables.
const char* const kItensDosPedidos = " FROM TB_Pedido p INNER JOIN TB_Item i ON p.ped_Ono = i.ite_Ono";

// The orders of a query (select, up to its conditions) in their numbers'
// order. A pizzeria numbers its orders as they come, so a period's orders
// lie in one range of numbers: the table read along that range, dates
// checked on the way, needs no sort, where two years read through the date
// index had two million rows sorted, three times as long. The range comes
// from the date index.
TabelaRelatorio pedidosPorNumero(const QString& select, Condicao onde, const std::optional<Periodo>& periodo,
                                 const QStringList& datas = {}) {
  if (periodo) {
    Condicao noPeriodo;
    noPeriodo.periodo(QStringLiteral("ped_Data"), periodo);
    Comando faixa(QStringLiteral("SELECT min(ped_Ono), max(ped_Ono) FROM TB_Pedido") + noPeriodo.sql, noPeriodo.params);
    if (faixa.proxima() && !faixa.nulo(0))
      onde.e(QStringLiteral("ped_Ono BETWEEN ? AND ?"),
             {sqlite3_column_int64(faixa.st(), 0), sqlite3_column_int64(faixa.st(), 1)});
  }
  return consulta(select + QStringLiteral(" NOT INDEXED") + onde.sql + QStringLiteral(" ORDER BY ped_Ono"), onde.params,
                  datas);
}

// The rows in the order of a column of numbers as ORDER BY gives it (Null
// first, whole numbers and reals by value), equal values keeping their
// rows' order; none when the column holds anything else.
std::optional<std::vector<int>> ordemPorNumero(const TabelaRelatorio& t, int coluna) {
  std::vector<long double> chave(size_t(t.linhas()));
  std::vector<int> linhas(chave.size());
  for (int r = 0; r < t.linhas(); ++r) {
    linhas[size_t(r)] = r;
    switch (t.tipo(r, coluna)) {
      case TabelaRelatorio::Nulo:
        chave[size_t(r)] = -std::numeric_limits<long double>::infinity();
        break;
      case TabelaRelatorio::Inteiro:
        // long double holds every 64-bit whole number and every real exactly.
        chave[size_t(r)] = static_cast<long double>(t.inteiro(r, coluna));
        break;
      case TabelaRelatorio::Real:
        chave[size_t(r)] = static_cast<long double>(t.real(r, coluna));
        break;
      default:
        return std::nullopt;
    }
  }
  std::stable_sort(linhas.begin(), linhas.end(), [&](int a, int b) { return chave[size_t(a)] < chave[size_t(b)]; });
  return linhas;
}

}  // namespace

TabelaRelatorio::TabelaRelatorio(const QStringList& nomes, const QVector<QVariantList>& linhas) : colunas(nomes) {
  for (const QVariantList& l : linhas) acrescenta(l);
}

int TabelaRelatorio::linhas() const {
  if (m_ordem) return int(m_ordem->size());
  return m_d && !colunas.isEmpty() ? int(m_d->tipos.size() / size_t(colunas.size())) : 0;
}

double TabelaRelatorio::real(int linha, int coluna) const { return std::bit_cast<double>(inteiro(linha, coluna)); }

int TabelaRelatorio::coluna(const QString& nome) const {
  for (int i = 0; i < colunas.size(); ++i)
    if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant TabelaRelatorio::valor(int linha, int coluna) const {
  if (coluna < 0 || coluna >= colunas.size() || linha < 0 || linha >= linhas()) return {};
  switch (tipo(linha, coluna)) {
    case Nulo:
      break;
    case Inteiro:
      return qlonglong(inteiro(linha, coluna));
    case Real:
      return real(linha, coluna);
    case Texto:
      return texto(linha, coluna);
    case Outro:
      return m_d->outros[int(inteiro(linha, coluna))];
  }
  return {};
}

QVariantList TabelaRelatorio::linha(int linha) const {
  QVariantList l;
  for (int c = 0; c < colunas.size(); ++c) l << valor(linha, c);
  return l;
}

TabelaRelatorio::Dados& TabelaRelatorio::escreve() {
  if (m_ordem) {
    // Rows added after a new order go after the rows in that order.
    auto d = std::make_shared<Dados>();
    d->textos = m_d->textos;
    d->outros = m_d->outros;
    for (int linha = 0; linha < linhas(); ++linha)
      for (int c = 0; c < colunas.size(); ++c) {
        d->tipos.push_back(m_d->tipos[celula(linha, c)]);
        d->valores.push_back(m_d->valores[celula(linha, c)]);
      }
    m_d = std::move(d);
    m_ordem.reset();
  }
  if (!m_d) {
    m_d = std::make_shared<Dados>();
  } else if (m_d.use_count() > 1) {
    m_d = std::make_shared<Dados>(*m_d);
  }
  if (m_d->indice.size() < size_t(colunas.size())) {
    m_d->indice.resize(size_t(colunas.size()));
    m_d->semIndice.resize(size_t(colunas.size()), false);
  }
  return *m_d;
}

TabelaRelatorio TabelaRelatorio::reordenada(const std::vector<int>& ordem) const {
  TabelaRelatorio r = *this;
  auto linhas = std::make_shared<std::vector<int>>(ordem);
  if (m_ordem)
    for (int& l : *linhas) l = (*m_ordem)[size_t(l)];
  r.m_ordem = std::move(linhas);
  return r;
}

void TabelaRelatorio::acrescentaCelula(Tipo tipo, qint64 valor) {
  Dados& d = escreve();
  d.tipos.push_back(tipo);
  d.valores.push_back(valor);
}

void TabelaRelatorio::acrescentaReal(double v) { acrescentaCelula(Real, std::bit_cast<qint64>(v)); }

void TabelaRelatorio::acrescentaTexto(const char* utf8, int bytes) {
  // Past this many different texts a column holds mostly different ones
  // (names, addresses), and each cell keeps its own.
  constexpr int kMaxTextos = 4096;
  Dados& d = escreve();
  const size_t coluna = colunas.isEmpty() ? 0 : d.tipos.size() % size_t(colunas.size());
  int indice = -1;
  if (coluna < d.indice.size() && !d.semIndice[coluna]) {
    QHash<QByteArray, int>& porTexto = d.indice[coluna];
    const auto it = porTexto.constFind(QByteArray::fromRawData(utf8, bytes));
    if (it != porTexto.constEnd()) {
      indice = *it;
    } else if (porTexto.size() < kMaxTextos) {
      indice = int(d.textos.size());
      porTexto.insert(QByteArray(utf8, bytes), indice);
    } else {
      d.semIndice[coluna] = true;
      porTexto = {};
    }
  }
  if (indice < 0 || indice == d.textos.size()) {
    indice = int(d.textos.size());
    d.textos.append(QString::fromUtf8(utf8, bytes));
  }
  d.tipos.push_back(Texto);
  d.valores.push_back(indice);
}

void TabelaRelatorio::acrescentaValor(const QVariant& v) {
  if (v.isNull()) return acrescentaNulo();
  switch (v.typeId()) {
    case QMetaType::LongLong:
      return acrescentaInteiro(v.toLongLong());
    case QMetaType::Double:
      return acrescentaReal(v.toDouble());
    case QMetaType::QString: {
      const QByteArray b = v.toString().toUtf8();
      return acrescentaTexto(b.constData(), int(b.size()));
    }
    default: {
      Dados& d = escreve();
      acrescentaCelula(Outro, d.outros.size());
      d.outros.append(v);
    }
  }
}

void TabelaRelatorio::acrescenta(const QVariantList& linha) {
  for (int c = 0; c < colunas.size(); ++c) acrescentaValor(linha.value(c));
}

QString dataTela(const QDate& data) { return data.toString(QStringLiteral("dd/MM/yyyy")); }

qint64 numeroPedido(const QString& texto) {
  static const QRegularExpression numero(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
  bool ok = false;
  const qint64 n = numero.match(texto).hasMatch() ? texto.trimmed().toLongLong(&ok) : 0;
  if (!ok) throw AppError(kErroTipo, QStringLiteral("Tipo de dados incompatível na expressão de critério."));
  return n;
}

DadosPedidos dadosRelatorioPedidos(const CriterioPedidos& criterio, const QString& ordem) {
  const QString coluna = colunaPermitida(ordem, {QStringLiteral("ped_Ono"), QStringLiteral("ped_Total")});
  Condicao onde;
  std::optional<Periodo> periodo;
  if (criterio.tipo == CriterioPedidos::PorPedido)
    onde.e(QStringLiteral("ped_Ono BETWEEN ? AND ?"), {criterio.primeiro, criterio.ultimo});
  else if (criterio.tipo == CriterioPedidos::PorPeriodo)
    periodo = criterio.periodo;
  onde.periodo(QStringLiteral("ped_Data"), periodo);
  const QString select =
      QStringLiteral("SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido");
  const QStringList datas{QStringLiteral("ped_Data")};
  return emLeituraUnica([&] {
    DadosPedidos d;
    // Ties keep the order numbers' order, so the same data prints the same.
    d.detalhe = pedidosPorNumero(select, onde, periodo, datas);
    if (coluna == QLatin1String("ped_Total")) {
      // Sorting the rows read by total costs a fraction of sorting them in
      // the database, which sorts every row's columns. Totals stored as text
      // or blobs are left to ORDER BY, whose rules for mixed values they
      // follow.
      const std::optional<std::vector<int>> ordem = ordemPorNumero(d.detalhe, 2);
      d.detalhe =
          ordem ? d.detalhe.reordenada(*ordem)
                : consulta(select + onde.sql + QStringLiteral(" ORDER BY ped_Total, ped_Ono"), onde.params, datas);
    }
    // The summary comes from the listed rows themselves, so it always
    // agrees with them.
    const TabelaRelatorio& t = d.detalhe;
    Agrupador formas(1, 1);
    for (int r = 0; r < t.linhas(); ++r) {
      int g = formas.daCelula(t, r, 3);
      if (g < 0) g = formas.de({t.valor(r, 3).toString()});
      ++d.pedidos;
      Money m;
      switch (t.tipo(r, 2)) {
        case TabelaRelatorio::Nulo:
          continue;
        case TabelaRelatorio::Real:
          m = Money::fromDouble(t.real(r, 2));
          break;
        case TabelaRelatorio::Inteiro:
          m = Money::fromDouble(double(t.inteiro(r, 2)));
          break;
        default:
          m = Money::fromSql(t.valor(r, 2));
          break;
      }
      ++formas[g].linhas;  // orders with a total
      formas[g].soma(0, m.cents());
      d.total += m;
    }
    for (const Grupo& g : formas.ordenados())
      d.resumo << ResumoFormaPagamento{g.chaves[0].toString(), g.linhas, Money::fromCents(g.somas[0])};
    return d;
  });
}

TextosResumo textosResumo(const QList<ResumoFormaPagamento>& resumo) {
  TextosResumo t;
  const QString fim = QStringLiteral("\r\n");
  for (const ResumoFormaPagamento& r : resumo) {
    t.formas += r.forma + fim;
    t.quantidades += QString::number(r.quantidade) + fim;
    t.somas += r.soma.formatReais() + fim;
  }
  return t;
}

QStringList formasPagamento() {
  QStringList r;
  for (const Grupo& g : emLeituraUnica([] {
         return agrupa(
             QStringLiteral("SELECT ped_Forma_Pagamento FROM TB_Pedido WHERE ped_Forma_Pagamento IS NOT NULL"), {}, 1,
             0);
       }))
    r << g.chaves[0].toString();
  return r;
}

TabelaRelatorio dadosFormaPagamento(const std::optional<Periodo>& periodo, const QString& forma) {
  Condicao onde;
  onde.periodo(QStringLiteral("ped_Data"), periodo);
  if (forma != kTodos) onde.e(QStringLiteral("ped_Forma_Pagamento = ?"), {forma});
  TabelaRelatorio t({QStringLiteral("ped_Forma_Pagamento"), QStringLiteral("SomaDeped_total")});
  for (const Grupo& g : emLeituraUnica([&] {
         return agrupa(QStringLiteral("SELECT ped_Forma_Pagamento, ") + kCentavosPedido +
                           QStringLiteral(" FROM TB_Pedido") + onde.sql,
                       onde.params, 1, 1);
       }))
    t.acrescenta(QVariantList{g.chaves[0], reais(g, 0)});
  return t;
}

QStringList entregadores() {
  return emLeituraUnica([] { return lista(QStringLiteral("SELECT ent_Nome FROM TB_Entregador ORDER BY ent_Nome")); });
}

TabelaRelatorio dadosEntregador(const std::optional<Periodo>& periodo, const QString& nome) {
  Condicao onde;
  onde.periodo(QStringLiteral("ped_Data"), periodo);
  if (nome != kTodos) onde.e(QStringLiteral("ped_Entregador = ?"), {nome});
  const QString select = QStringLiteral("SELECT ped_Ono, ped_Entregador, ped_Status, ped_Total FROM TB_Pedido");
  return emLeituraUnica([&] {
    // By name, then number: the rows read in their numbers' order are
    // grouped by name in one pass, a handful of delivery persons. A name
    // stored as anything but text (a number, a blob) sorts by the
    // database's rules for mixed values, left to ORDER BY.
    TabelaRelatorio t = pedidosPorNumero(select, onde, periodo);
    Agrupador nomes(1, 0);
    std::vector<int> grupo(size_t(t.linhas()));
    for (int r = 0; r < t.linhas(); ++r)
      if ((grupo[size_t(r)] = nomes.daCelula(t, r, 1)) < 0)
        return consulta(select + onde.sql + QStringLiteral(" ORDER BY ped_Entregador, ped_Ono"), onde.params);
    const std::vector<int> ordem = nomes.ordem();
    std::vector<int> lugar(ordem.size());
    for (size_t i = 0; i < ordem.size(); ++i) lugar[size_t(ordem[i])] = int(i);
    std::vector<int> linhas(size_t(t.linhas()));
    for (size_t i = 0; i < linhas.size(); ++i) linhas[i] = int(i);
    std::stable_sort(linhas.begin(), linhas.end(),
                     [&](int a, int b) { return lugar[size_t(grupo[size_t(a)])] < lugar[size_t(grupo[size_t(b)])]; });
    return t.reordenada(linhas);
  });
}

TabelaRelatorio dadosProdutos(const QString& ordem) {
  const QString coluna = colunaPermitida(ordem, {QStringLiteral("pro_ID"), QStringLiteral("pro_Categoria"),
                                                 QStringLiteral("pro_Produto"), QStringLiteral("pro_Preco")});
  QString sql = QStringLiteral("SELECT * FROM TB_Produto ORDER BY ") + coluna;
  if (coluna != QLatin1String("pro_ID")) sql += QStringLiteral(", pro_ID");
  return emLeituraUnica([&] { return consulta(sql, {}); });
}

TabelaRelatorio dadosClientes(const QString& ordem, int mesAniversario) {
  const QString coluna =
      colunaPermitida(ordem, {QStringLiteral("cli_ID"), QStringLiteral("cli_Telefone"), QStringLiteral("cli_Nome"),
                              QStringLiteral("cli_Bairro"), QStringLiteral("cli_Data_Nasc")});
  Condicao onde;
  // Birth dates are stored yyyy-MM-dd: the month is the sixth and seventh character.
  if (mesAniversario > 0) onde.e(QStringLiteral("CAST(substr(cli_Data_Nasc, 6, 2) AS INTEGER) = ?"), {mesAniversario});
  QString sql = QStringLiteral("SELECT * FROM TB_Cliente") + onde.sql + QStringLiteral(" ORDER BY ") + coluna;
  if (coluna != QLatin1String("cli_ID")) sql += QStringLiteral(", cli_ID");
  return emLeituraUnica([&] { return consulta(sql, onde.params, {QStringLiteral("cli_Data_Nasc")}); });
}

QStringList categoriasVendidas() {
  QStringList r;
  for (const Grupo& g : emLeituraUnica([] {
         return temResumoVendas()
                    ? agrupa(QStringLiteral("SELECT res_cat FROM TB_Venda_Resumo WHERE res_Nulos & 2 = 0"), {}, 1, 0)
                    : agrupa(QStringLiteral("SELECT i.ite_cat") + QLatin1String(kItensDosPedidos) +
                                 QStringLiteral(" WHERE i.ite_cat IS NOT NULL"),
                             {}, 1, 0);
       }))
    r << g.chaves[0].toString();
  return r;
}

TabelaRelatorio dadosVendaCategoria(const CriterioVendaCategoria& criterio) {
  const QList<Grupo> grupos = emLeituraUnica([&] {
    Condicao onde;
    if (temResumoVendas()) {
      onde.periodo(QStringLiteral("res_Data"), criterio.periodo);
      if (!criterio.categoria.isEmpty())
        onde.e(QStringLiteral("res_cat = ? AND res_Nulos & 2 = 0"), {criterio.categoria});
      return agrupa(QStringLiteral("SELECT ") + QLatin1String(kColunasResumo) +
                        QStringLiteral(" FROM TB_Venda_Resumo") + onde.sql,
                    onde.params, 2, 2);
    }
    onde.periodo(QStringLiteral("p.ped_Data"), criterio.periodo);
    if (!criterio.categoria.isEmpty()) onde.e(QStringLiteral("i.ite_cat = ?"), {criterio.categoria});
    return agrupa(QStringLiteral("SELECT i.ite_cat, i.ite_Nome, i.ite_Quantidade, CAST(round(i.ite_Total * 100) AS "
                                 "INTEGER)") +
                      QLatin1String(kItensDosPedidos) + onde.sql,
                  onde.params, 2, 2);
  });
  TabelaRelatorio t(
      {QStringLiteral("ite_cat"), QStringLiteral("ite_Nome"), QStringLiteral("Quantidade"), QStringLiteral("Total")});
  for (const Grupo& g : grupos) t.acrescenta(QVariantList{g.chaves[0], g.chaves[1], g.somaOuNulo(0), reais(g, 1)});
  return t;
}

QString textoCategoria(const CriterioVendaCategoria& criterio) {
  return QStringLiteral("Categoria : ") + (criterio.categoria.isEmpty() ? kTodos : criterio.categoria);
}

QString textoPeriodo(const CriterioVendaCategoria& criterio) {
  if (!criterio.periodo) return QStringLiteral("Período: Todos");
  return QStringLiteral("Período de ") + dataTela(criterio.periodo->inicio) + QStringLiteral(" até ") +
         dataTela(criterio.periodo->fim);
}
