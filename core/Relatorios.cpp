#include "core/Relatorios.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/AppError.h"
#include "core/Dados.h"
#include "core/ReportReadConnection.h"
#include "core/SqliteFunctions.h"

namespace {

sqlite3* handleBanco() {
  sqlite3* db = sqliteHandle(conexaoAberta(ReportReadConnection::current()));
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
//
// A report that passes once over the pages of its rows reads each of them
// once, by the hundred thousand: the connection's page cache (kept large
// for the searches) would fill with them on top of the rows the report
// keeps, and hold them after its preview is closed. While such a report
// reads, the cache holds a few MiB. Rows looked up through an index (the
// register lists by name) come back to the same pages: those keep the
// cache.
enum class Paginas { Revistas, UmaPassada };

class LeituraUnica {
 public:
  explicit LeituraUnica(Paginas paginas) : m_db(handleBanco()), m_propria(sqlite3_get_autocommit(m_db) != 0) {
    if (!m_propria) return;
    if (paginas == Paginas::UmaPassada) {
      m_cache = cacheSize();
      pragmaCache(-2048);
    }
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
      pragmaCache(m_cache);
      erroSqlite(m_db);
    }
  }
  ~LeituraUnica() {
    if (!m_propria) return;
    // Nothing was written: ending it only releases the snapshot.
    if (!sqlite3_get_autocommit(m_db) && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    pragmaCache(m_cache);
  }
  LeituraUnica(const LeituraUnica&) = delete;
  LeituraUnica& operator=(const LeituraUnica&) = delete;

 private:
  int cacheSize() const {
    sqlite3_stmt* st = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(m_db, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  }
  // Pages (positive) or KiB (negative), as the pragma takes them; 0 leaves
  // the cache as it is.
  void pragmaCache(int n) const {
    if (n == 0) return;
    const QByteArray sql = "PRAGMA cache_size=" + QByteArray::number(n);
    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
  }
  sqlite3* m_db;
  bool m_propria;
  int m_cache = 0;
};

// Runs a report's reads in one snapshot.
template <class F>
auto emLeituraUnica(Paginas paginas, F f) {
  const LeituraUnica leitura(paginas);
  return f();
}
template <class F>
auto emLeituraUnica(F f) {
  return emLeituraUnica(Paginas::Revistas, f);
}

// Every row of a query; datas names its date columns.
TabelaRelatorio consultaTabela(const QString& sql, const QVariantList& params, const QStringList& datas = {}) {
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

// A group's key: its texts, std::nullopt where the rows hold Null.
using Chave = std::vector<std::optional<QString>>;

// Keys in the order GROUP BY gives them: Null first, texts as the text
// columns' collation compares them, so that keys it holds equal form one
// group.
struct ComoBanco {
  bool operator()(const Chave& a, const Chave& b) const {
    for (size_t k = 0; k < a.size(); ++k) {
      if (!a[k] || !b[k]) {
        if (a[k].has_value() != b[k].has_value()) return !a[k];
        continue;
      }
      if (const int c = compareDatabaseText(*a[k], *b[k])) return c < 0;
    }
    return false;
  }
};

// One group: its rows, and the sums of its numbers (none where every row
// had Null).
struct Grupo {
  qint64 linhas = 0;
  std::array<std::optional<qint64>, 2> somas;
  void soma(size_t n, qint64 valor) { somas[n] = somas[n].value_or(0) + valor; }
};

// The groups in their keys' order, each under the spelling of its key first
// met. Formed in one pass in the program: GROUP BY would sort millions of
// rows first to form a handful of groups.
using Grupos = std::map<Chave, Grupo, ComoBanco>;

QVariant textoOuNulo(const std::optional<QString>& t) { return t ? QVariant(*t) : QVariant(); }

// The rows of a query whose first columns are the keys and the rest whole
// numbers to sum. Rows come by the million with a few spellings: each
// spelling's group is looked up once.
Grupos agrupa(const QString& sql, const QVariantList& params, int chaves) {
  Comando c(sql, params);
  sqlite3_stmt* st = c.st();
  const int n = sqlite3_column_count(st);
  Grupos grupos;
  std::unordered_map<std::string, Grupo*> porGrafia;
  std::string grafia;
  while (c.proxima()) {
    grafia.clear();
    for (int k = 0; k < chaves; ++k) {
      if (!c.nulo(k))
        grafia.append(reinterpret_cast<const char*>(sqlite3_column_text(st, k)), size_t(sqlite3_column_bytes(st, k)));
      grafia += c.nulo(k) ? '\x01' : '\x02';
    }
    Grupo*& g = porGrafia[grafia];
    if (!g) {
      Chave chave;
      for (int k = 0; k < chaves; ++k) chave.push_back(c.nulo(k) ? std::nullopt : std::optional(c.texto(k)));
      g = &grupos[chave];
    }
    ++g->linhas;
    for (int k = chaves; k < n; ++k)
      if (!c.nulo(k)) g->soma(size_t(k - chaves), sqlite3_column_int64(st, k));
  }
  return grupos;
}

// The money in whole cents summed by a group, as the report prints it.
QVariant reais(const Grupo& g, size_t n) {
  return g.somas[n] ? QVariant(Money::fromCents(*g.somas[n]).toDouble()) : QVariant();
}

// An order's total in whole cents, so that sums of it are exact.
const QString kCentavosPedido = QStringLiteral("CAST(round(ped_Total * 100) AS INTEGER)");

// Whether the database keeps the sales summary (a database of an older
// version reads the items themselves until it is brought up to date).
bool temResumoVendas() { return existeTabela(QStringLiteral("TB_Venda_Resumo"), ReportReadConnection::current()); }

// The summary's keys and sums as the items' own columns read them: Null
// where the items hold Null, or where no item had a value to sum.
const char* const kColunasResumo =
    "CASE WHEN res_Nulos & 2 = 0 THEN res_cat END, CASE WHEN res_Nulos & 4 = 0 THEN res_Nome END, "
    "CASE WHEN res_ComQuantidade > 0 THEN res_Quantidade END, CASE WHEN res_ComTotal > 0 THEN res_Total END";

// The items of existing orders, as a join of the two tables.
const char* const kItensDosPedidos = " FROM TB_Pedido p INNER JOIN TB_Item i ON p.ped_Ono = i.ite_Ono";

// Each row's group by a column's cell, each text looked up once (a
// column's cells share their text's index); a value neither text nor Null
// groups as its text. Asked row by row: a report of millions of rows
// keeps no group for each.
class GrupoDaLinha {
 public:
  GrupoDaLinha(Grupos& grupos, const TabelaRelatorio& t, int coluna) : m_grupos(grupos), m_t(t), m_coluna(coluna) {}
  Grupo* operator()(int linha) {
    switch (m_t.tipo(linha, m_coluna)) {
      case TabelaRelatorio::Nulo:
        return m_nulo ? m_nulo : (m_nulo = &m_grupos[{std::nullopt}]);
      case TabelaRelatorio::Texto: {
        Grupo*& doTexto = m_porTexto[m_t.indiceTexto(linha, m_coluna)];
        return doTexto ? doTexto : (doTexto = &m_grupos[{m_t.texto(linha, m_coluna)}]);
      }
      default:
        return &m_grupos[{m_t.valor(linha, m_coluna).toString()}];
    }
  }

 private:
  Grupos& m_grupos;
  const TabelaRelatorio& m_t;
  int m_coluna;
  Grupo* m_nulo = nullptr;
  std::unordered_map<int, Grupo*> m_porTexto;
};

}  // namespace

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
  if (criterio.tipo == CriterioPedidos::PorPedido)
    onde.e(QStringLiteral("ped_Ono BETWEEN ? AND ?"), {criterio.primeiro, criterio.ultimo});
  else if (criterio.tipo == CriterioPedidos::PorPeriodo)
    onde.periodo(QStringLiteral("ped_Data"), criterio.periodo);
  // Ties keep the order numbers' order, so the same data prints the same.
  const QString sql =
      QStringLiteral("SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido") + onde.sql +
      QStringLiteral(" ORDER BY ") +
      (coluna == QLatin1String("ped_Total") ? QStringLiteral("ped_Total, ped_Ono") : QStringLiteral("ped_Ono"));
  return emLeituraUnica(Paginas::UmaPassada, [&] {
    DadosPedidos d;
    d.detalhe = consultaTabela(sql, onde.params, {QStringLiteral("ped_Data")});
    // The summary comes from the listed rows themselves, so it always
    // agrees with them.
    const TabelaRelatorio& t = d.detalhe;
    Grupos formas;
    GrupoDaLinha grupo(formas, t, 3);
    for (int r = 0; r < t.linhas(); ++r) {
      ++d.pedidos;
      // Every method listed, those of orders without a total too.
      Grupo* g = grupo(r);
      if (t.tipo(r, 2) == TabelaRelatorio::Nulo) continue;
      const Money m =
          t.tipo(r, 2) == TabelaRelatorio::Real ? Money::fromDouble(t.real(r, 2)) : Money::fromSql(t.valor(r, 2));
      ++g->linhas;  // orders with a total
      g->soma(0, m.cents());
      d.total += m;
    }
    for (const auto& [chave, g] : formas)
      d.resumo << ResumoFormaPagamento{chave[0].value_or(QString()), g.linhas,
                                       Money::fromCents(g.somas[0].value_or(0))};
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

// The texts that occur as a query's first column, in the column's order.
QStringList textosAgrupados(const Grupos& grupos) {
  QStringList r;
  for (const auto& [chave, g] : grupos) r << *chave[0];
  return r;
}

QStringList formasPagamento() {
  return textosAgrupados(emLeituraUnica(Paginas::UmaPassada, [] {
    return agrupa(QStringLiteral("SELECT ped_Forma_Pagamento FROM TB_Pedido WHERE ped_Forma_Pagamento IS NOT NULL"), {},
                  1);
  }));
}

TabelaRelatorio dadosFormaPagamento(const std::optional<Periodo>& periodo, const QString& forma) {
  Condicao onde;
  onde.periodo(QStringLiteral("ped_Data"), periodo);
  if (forma != kTodos) onde.e(QStringLiteral("ped_Forma_Pagamento = ?"), {forma});
  TabelaRelatorio t({QStringLiteral("ped_Forma_Pagamento"), QStringLiteral("SomaDeped_total")});
  for (const auto& [chave, g] : emLeituraUnica(Paginas::UmaPassada, [&] {
         return agrupa(QStringLiteral("SELECT ped_Forma_Pagamento, ") + kCentavosPedido +
                           QStringLiteral(" FROM TB_Pedido") + onde.sql,
                       onde.params, 1);
       }))
    t.acrescenta(QVariantList{textoOuNulo(chave[0]), reais(g, 0)});
  return t;
}

QStringList entregadores() {
  return emLeituraUnica([] { return lista(QStringLiteral("SELECT ent_Nome FROM TB_Entregador ORDER BY ent_Nome")); });
}

TabelaRelatorio dadosEntregador(const std::optional<Periodo>& periodo, const QString& nome) {
  Condicao onde;
  onde.periodo(QStringLiteral("ped_Data"), periodo);
  if (nome != kTodos) onde.e(QStringLiteral("ped_Entregador = ?"), {nome});
  const QString select =
      QStringLiteral("SELECT ped_Ono, ped_Entregador, ped_Status, ped_Total FROM TB_Pedido") + onde.sql;
  return emLeituraUnica(Paginas::UmaPassada, [&] {
    // By name, then number. The rows read in their numbers' order are put
    // in their group's place in one pass: a handful of delivery persons,
    // where ORDER BY would sort every row by name. A name stored as
    // anything but text (a number, a blob) sorts by the database's rules
    // for mixed values, left to ORDER BY.
    TabelaRelatorio t = consultaTabela(select + QStringLiteral(" ORDER BY ped_Ono"), onde.params);
    for (int r = 0; r < t.linhas(); ++r)
      if (t.tipo(r, 1) != TabelaRelatorio::Nulo && t.tipo(r, 1) != TabelaRelatorio::Texto)
        return consultaTabela(select + QStringLiteral(" ORDER BY ped_Entregador, ped_Ono"), onde.params);
    // A counting sort: each group's rows from its first place on, in their
    // numbers' order; then the rows moved there in place.
    std::vector<int> ordem(size_t(t.linhas()));
    {
      Grupos nomes;
      GrupoDaLinha grupo(nomes, t, 1);
      for (int r = 0; r < t.linhas(); ++r) ++grupo(r)->linhas;
      qint64 lugar = 0;
      for (auto& [chave, g] : nomes) lugar += std::exchange(g.linhas, lugar);
      for (int r = 0; r < t.linhas(); ++r) ordem[size_t(grupo(r)->linhas++)] = r;
    }
    t.reordena(std::move(ordem));
    return t;
  });
}

TabelaRelatorio dadosProdutos(const QString& ordem) {
  const QString coluna = colunaPermitida(ordem, {QStringLiteral("pro_ID"), QStringLiteral("pro_Categoria"),
                                                 QStringLiteral("pro_Produto"), QStringLiteral("pro_Preco")});
  QString sql = QStringLiteral("SELECT * FROM TB_Produto ORDER BY ") + coluna;
  if (coluna != QLatin1String("pro_ID")) sql += QStringLiteral(", pro_ID");
  return emLeituraUnica([&] { return consultaTabela(sql, {}); });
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
  return emLeituraUnica([&] { return consultaTabela(sql, onde.params, {QStringLiteral("cli_Data_Nasc")}); });
}

QStringList categoriasVendidas() {
  return textosAgrupados(emLeituraUnica(Paginas::UmaPassada, [] {
    return agrupa(temResumoVendas() ? QStringLiteral("SELECT res_cat FROM TB_Venda_Resumo WHERE res_Nulos & 2 = 0")
                                    : QStringLiteral("SELECT i.ite_cat") + QLatin1String(kItensDosPedidos) +
                                          QStringLiteral(" WHERE i.ite_cat IS NOT NULL"),
                  {}, 1);
  }));
}

TabelaRelatorio dadosVendaCategoria(const CriterioVendaCategoria& criterio) {
  const Grupos grupos = emLeituraUnica(Paginas::UmaPassada, [&] {
    Condicao onde;
    if (temResumoVendas()) {
      onde.periodo(QStringLiteral("res_Data"), criterio.periodo);
      if (criterio.categoria) onde.e(QStringLiteral("res_cat = ? AND res_Nulos & 2 = 0"), {*criterio.categoria});
      return agrupa(QStringLiteral("SELECT ") + QLatin1String(kColunasResumo) +
                        QStringLiteral(" FROM TB_Venda_Resumo") + onde.sql,
                    onde.params, 2);
    }
    onde.periodo(QStringLiteral("p.ped_Data"), criterio.periodo);
    if (criterio.categoria) onde.e(QStringLiteral("i.ite_cat = ?"), {*criterio.categoria});
    return agrupa(QStringLiteral("SELECT i.ite_cat, i.ite_Nome, i.ite_Quantidade, CAST(round(i.ite_Total * 100) AS "
                                 "INTEGER)") +
                      QLatin1String(kItensDosPedidos) + onde.sql,
                  onde.params, 2);
  });
  TabelaRelatorio t(
      {QStringLiteral("ite_cat"), QStringLiteral("ite_Nome"), QStringLiteral("Quantidade"), QStringLiteral("Total")});
  for (const auto& [chave, g] : grupos)
    t.acrescenta(QVariantList{textoOuNulo(chave[0]), textoOuNulo(chave[1]),
                              g.somas[0] ? QVariant(qlonglong(*g.somas[0])) : QVariant(), reais(g, 1)});
  return t;
}

QString textoCategoria(const CriterioVendaCategoria& criterio) {
  return QStringLiteral("Categoria : ") + criterio.categoria.value_or(kTodos);
}

QString textoPeriodo(const CriterioVendaCategoria& criterio) {
  if (!criterio.periodo) return QStringLiteral("Período: Todos");
  return QStringLiteral("Período de ") + dataTela(criterio.periodo->inicio) + QStringLiteral(" até ") +
         dataTela(criterio.periodo->fim);
}
