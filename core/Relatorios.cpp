#include "core/Relatorios.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/AppError.h"
#include "core/SqliteFunctions.h"

namespace {

// An order's total in whole cents, so that sums of it are exact.
const QString kCentavosPedido = QStringLiteral("CAST(round(ped_Total * 100) AS INTEGER)");

sqlite3* handleBanco() {
  sqlite3* db = sqliteHandle(conexaoAberta(kCnBanco));
  if (!db) throw AppError(kErroBanco, QStringLiteral("Conexão sem banco SQLite."));
  return db;
}

// A statement prepared on cnBanco's own handle with its values bound:
// reading millions of rows this way skips the copies QSqlQuery makes.
class Comando {
 public:
  Comando(const QString& sql, const QVariantList& params) : Comando(handleBanco(), sql, params) {}
  // On a connection of its own (see emPartes).
  Comando(sqlite3* db, const QString& sql, const QVariantList& params) : m_db(db) {
    const QByteArray texto = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, texto.constData(), int(texto.size()), &m_st, nullptr) != SQLITE_OK) erro();
    for (const QVariant& p : params) m_valores << p.toString().toUtf8();
    for (int i = 0; i < m_valores.size(); ++i)
      sqlite3_bind_text(m_st, i + 1, m_valores[i].constData(), int(m_valores[i].size()), SQLITE_STATIC);
  }
  ~Comando() { sqlite3_finalize(m_st); }
  Comando(const Comando&) = delete;
  Comando& operator=(const Comando&) = delete;

  sqlite3_stmt* st() const { return m_st; }
  // The next row; false at the end. Throws AppError.
  bool proxima() {
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) erro();
    return false;
  }
  QString texto(int coluna) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, coluna)),
                             sqlite3_column_bytes(m_st, coluna));
  }

 private:
  [[noreturn]] void erro() const {
    throw AppError(numeroErroSqlite(sqlite3_extended_errcode(m_db)), QString::fromUtf8(sqlite3_errmsg(m_db)),
                   QStringLiteral("SQLite"));
  }
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_st = nullptr;
  QList<QByteArray> m_valores;
};

// A read-only connection to cnBanco's file, for one thread: a connection
// serves one thread at a time.
class ConexaoLeitura {
 public:
  explicit ConexaoLeitura(const QByteArray& arquivo) {
    const int rc = sqlite3_open_v2(arquivo.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const AppError e(numeroErroSqlite(m_db ? sqlite3_extended_errcode(m_db) : rc),
                       QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)), QStringLiteral("SQLite"));
      sqlite3_close(m_db);
      throw e;
    }
    registerSqliteFunctions(m_db);
    sqlite3_busy_timeout(m_db, busyTimeout());
  }
  ~ConexaoLeitura() { sqlite3_close(m_db); }
  ConexaoLeitura(const ConexaoLeitura&) = delete;
  ConexaoLeitura& operator=(const ConexaoLeitura&) = delete;
  sqlite3* db() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
};

// Into how many parts a long read may be split, each read at once on a
// connection of its own: decoding millions of rows is most of a long
// report's time. One (cnBanco itself) for a database in memory, or while
// cnBanco is inside a transaction, whose rows other connections do not see.
int partesPossiveis() {
  sqlite3* db = handleBanco();
  const char* arquivo = sqlite3_db_filename(db, "main");
  if (!arquivo || !*arquivo || !sqlite3_get_autocommit(db)) return 1;
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Runs f(i) for each i below n, each in a thread of its own but the first,
// which runs in the calling one. A failure of any is thrown once every one
// has ended.
void executaJuntos(int n, const std::function<void(int)>& f) {
  std::vector<std::exception_ptr> erros(size_t(std::max(n, 1)));
  std::vector<std::thread> threads;
  const auto executa = [&](int i) {
    try {
      f(i);
    } catch (...) {
      erros[size_t(i)] = std::current_exception();
    }
  };
  try {
    for (int i = 1; i < n; ++i) threads.emplace_back(executa, i);
  } catch (...) {
    erros.front() = std::current_exception();  // a thread that could not start
  }
  if (!erros.front() && n > 0) executa(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : erros)
    if (e) std::rethrow_exception(e);
}

// Runs parte(i, connection) for each i below partes: one part on cnBanco
// itself, more each in a thread of its own with a read-only connection.
// A failure of any part is thrown once every part has ended.
void emPartes(int partes, const std::function<void(int, sqlite3*)>& parte) {
  if (partes <= 1) return parte(0, handleBanco());
  const QByteArray arquivo(sqlite3_db_filename(handleBanco(), "main"));
  executaJuntos(partes, [&](int i) {
    ConexaoLeitura c(arquivo);
    parte(i, c.db());
  });
}

// emPartes, each part's result kept, in the parts' order.
template <class R>
std::vector<R> colhePartes(int partes, const std::function<R(int, sqlite3*)>& parte) {
  std::vector<R> r(static_cast<size_t>(std::max(partes, 1)));
  emPartes(partes, [&](int i, sqlite3* db) { r[size_t(i)] = parte(i, db); });
  return r;
}

// Below this many rows a table's columns are copied one after the other;
// past it, each in a thread of its own.
constexpr int kLinhasEmParalelo = 100'000;

// Runs a query and copies its rows; datas names its date columns.
TabelaRelatorio consulta(sqlite3* db, const QString& sql, const QVariantList& params, const QStringList& datas = {}) {
  Comando c(db, sql, params);
  sqlite3_stmt* st = c.st();
  TabelaRelatorio t;
  t.datas = datas;
  const int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) t.colunas << QString::fromUtf8(sqlite3_column_name(st, i));
  t.valores.resize(n);
  ColunaRelatorio* colunas = t.valores.data();
  while (c.proxima()) {
    for (int i = 0; i < n; ++i) {
      ColunaRelatorio& col = colunas[i];
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
          col.acrescentaNulo();
          break;
        case SQLITE_INTEGER:
          col.acrescentaInteiro(sqlite3_column_int64(st, i));
          break;
        case SQLITE_FLOAT:
          col.acrescentaReal(sqlite3_column_double(st, i));
          break;
        case SQLITE_BLOB:
          col.acrescenta(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
          break;
        default:
          col.acrescentaTexto(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
          break;
      }
    }
  }
  for (ColunaRelatorio& col : t.valores) col.conclui();
  return t;
}

TabelaRelatorio consulta(const QString& sql, const QVariantList& params, const QStringList& datas = {}) {
  return consulta(handleBanco(), sql, params, datas);
}

struct ChaveLinha {
  quint64 chave;
  int linha;
};

// Values by their whole-number keys (chave(x), unsigned), equal keys in the
// order given: a radix sort a byte at a time, leaving out the bytes that
// every key shares.
template <class T, class Chave>
void ordenaPorChave(VetorGrande<T>& a, Chave chave) {
  quint64 todos = ~quint64(0), algum = 0;
  for (const T& x : a) {
    todos &= chave(x);
    algum |= chave(x);
  }
  const quint64 variam = todos ^ algum;
  VetorGrande<T> b(a.size());
  for (int desloca = 0; desloca < 64; desloca += 8) {
    if (((variam >> desloca) & 0xff) == 0) continue;
    std::array<size_t, 256> inicio{};
    for (const T& x : a) ++inicio[(chave(x) >> desloca) & 0xff];
    size_t soma = 0;
    for (size_t& c : inicio) soma += std::exchange(c, soma);
    for (const T& x : a) b[inicio[(chave(x) >> desloca) & 0xff]++] = x;
    a.swap(b);
  }
}

constexpr quint64 kSinal = quint64(1) << 63;

// The rows given (by number) in the order ORDER BY gives the column
// without collation (nulls, then numbers by value, then texts and blobs by
// their bytes), rows of equal values keeping the order given. Sorting
// millions of rows here, on values already read, is several times faster
// than in the database.
std::vector<int> ordemPorValor(const ColunaRelatorio& col, const std::vector<int>& linhas) {
  struct Chave {
    int classe;  // 0 null, 1 number, 2 text, 3 blob
    bool inteiro;
    qint64 i;  // numbers; texts and blobs: their place by bytes
    double d;
    int linha;
  };

  // A column of numbers only, as order numbers and totals are: pairs of
  // value and row sort fastest. Whole numbers and reals compare as reals
  // while every whole number is one exactly (up to 2^53).
  // Money is most often whole cents: as whole numbers of cents, reals sort
  // as whole numbers do, in the same order.
  constexpr qint64 kMaxCentavos = qint64(1) << 40;  // far below where reals stop holding every cent
  bool soInteiros = true, soNumeros = true, exatos = true, centavos = true;
  for (int r = 0; r < col.tamanho() && soNumeros; ++r) {
    switch (col.tipo(r)) {
      case ColunaRelatorio::Inteiro: {
        const qint64 i = col.inteiro(r);
        if (i > (qint64(1) << 53) || i < -(qint64(1) << 53)) exatos = false;
        if (i > kMaxCentavos / 100 || i < -kMaxCentavos / 100) centavos = false;
        break;
      }
      case ColunaRelatorio::Real: {
        soInteiros = false;
        const double d = col.real(r);
        centavos = centavos && std::abs(d) < double(kMaxCentavos / 100) && double(std::llround(d * 100)) / 100 == d;
        break;
      }
      default:
        soNumeros = false;
        break;
    }
  }
  const auto ordenaPares = [&](auto chaveDe) {
    VetorGrande<ChaveLinha> pares;
    pares.reserve(linhas.size());
    for (int r : linhas) pares.push_back({chaveDe(r), r});
    ordenaPorChave(pares, [](const ChaveLinha& x) { return x.chave; });
    std::vector<int> ordem;
    ordem.reserve(pares.size());
    for (const ChaveLinha& x : pares) ordem.push_back(x.linha);
    return ordem;
  };
  // Whole-number keys: a counting sort when they lie within a range not
  // much wider than their count (order numbers, cents), else by radix.
  const auto ordenaInteiros = [&](auto chaveDe) {
    qint64 menor = std::numeric_limits<qint64>::max(), maior = std::numeric_limits<qint64>::min();
    for (int r : linhas) {
      menor = std::min(menor, chaveDe(r));
      maior = std::max(maior, chaveDe(r));
    }
    const quint64 faixa = quint64(maior) - quint64(menor);
    if (linhas.empty() || faixa >= quint64(linhas.size()) * 4 + 4096)
      return ordenaPares([&](int r) { return quint64(chaveDe(r)) ^ kSinal; });
    std::vector<int> inicio(size_t(faixa) + 2, 0);
    for (int r : linhas) ++inicio[size_t(quint64(chaveDe(r)) - quint64(menor)) + 1];
    std::partial_sum(inicio.begin(), inicio.end(), inicio.begin());
    std::vector<int> ordem(linhas.size());
    for (int r : linhas) ordem[size_t(inicio[size_t(quint64(chaveDe(r)) - quint64(menor))]++)] = r;
    return ordem;
  };
  if (soNumeros && soInteiros) return ordenaInteiros([&col](int r) { return col.inteiro(r); });
  if (soNumeros && centavos)
    return ordenaInteiros([&col](int r) {
      return col.tipo(r) == ColunaRelatorio::Inteiro ? col.inteiro(r) * 100 : std::llround(col.real(r) * 100);
    });
  if (soNumeros && exatos)
    return ordenaPares([&col](int r) {
      double d = col.tipo(r) == ColunaRelatorio::Inteiro ? double(col.inteiro(r)) : col.real(r);
      if (d == 0) d = 0;  // -0 sorts with 0
      // Reals' bits ordered as whole numbers: negative ones reversed.
      const quint64 b = std::bit_cast<quint64>(d);
      return b & kSinal ? ~b : b | kSinal;
    });

  // Texts and blobs are ranked once by their bytes, each distinct text
  // once: the rows then compare whole numbers.
  const QVector<QString>& textos = col.textos();
  std::vector<QByteArray> bytes;  // the texts', then other values'
  std::vector<int> outroDe(static_cast<size_t>(col.tamanho()), -1);
  bytes.reserve(size_t(textos.size()));
  for (const QString& x : textos) bytes.push_back(x.toUtf8());
  std::vector<int> classeOutro;
  for (int r : linhas) {
    if (col.tipo(r) != ColunaRelatorio::Outro || outroDe[size_t(r)] >= 0) continue;
    const QVariant v = col.valor(r);
    outroDe[size_t(r)] = int(bytes.size());
    if (v.typeId() == QMetaType::QByteArray) {
      bytes.push_back(v.toByteArray());
      classeOutro.push_back(3);
    } else {
      bytes.push_back(v.toString().toUtf8());
      classeOutro.push_back(2);
    }
  }
  std::vector<int> porBytes(bytes.size());
  for (size_t k = 0; k < porBytes.size(); ++k) porBytes[k] = int(k);
  std::sort(porBytes.begin(), porBytes.end(), [&](int a, int b) { return bytes[size_t(a)] < bytes[size_t(b)]; });
  std::vector<qint64> posto(bytes.size());
  for (size_t k = 0; k < porBytes.size(); ++k)
    posto[size_t(porBytes[k])] = k > 0 && bytes[size_t(porBytes[k])] == bytes[size_t(porBytes[k - 1])]
                                     ? posto[size_t(porBytes[k - 1])]
                                     : qint64(k);

  std::vector<Chave> chaves;
  chaves.reserve(linhas.size());
  for (int r : linhas) {
    switch (col.tipo(r)) {
      case ColunaRelatorio::Nulo:
        chaves.push_back({0, true, 0, 0.0, r});
        break;
      case ColunaRelatorio::Inteiro:
        chaves.push_back({1, true, col.inteiro(r), 0.0, r});
        break;
      case ColunaRelatorio::Real:
        chaves.push_back({1, false, 0, col.real(r), r});
        break;
      case ColunaRelatorio::Texto:
        chaves.push_back({2, true, posto[size_t(col.indiceTexto(r))], 0.0, r});
        break;
      case ColunaRelatorio::Outro: {
        const int k = outroDe[size_t(r)];
        chaves.push_back({classeOutro[size_t(k) - size_t(textos.size())], true, posto[size_t(k)], 0.0, r});
        break;
      }
    }
  }
  const auto numero = [](const Chave& a, const Chave& b) -> int {
    if (a.inteiro && b.inteiro) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    // long double holds every 64-bit integer and every double exactly.
    const long double x = a.inteiro ? (long double)a.i : (long double)a.d;
    const long double y = b.inteiro ? (long double)b.i : (long double)b.d;
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  std::stable_sort(chaves.begin(), chaves.end(), [&](const Chave& a, const Chave& b) {
    if (a.classe != b.classe) return a.classe < b.classe;
    return numero(a, b) < 0;
  });
  std::vector<int> ordem;
  ordem.reserve(chaves.size());
  for (const Chave& c : chaves) ordem.push_back(c.linha);
  return ordem;
}

// Rows 0 to n - 1.
std::vector<int> identidade(int n) {
  std::vector<int> r(static_cast<size_t>(n));
  std::iota(r.begin(), r.end(), 0);
  return r;
}

// The rows in the order given, unless they already are in it.
void aplicaOrdem(TabelaRelatorio& t, const std::vector<int>& ordem) {
  if (!std::is_sorted(ordem.begin(), ordem.end())) t.reordena(ordem);
}

// A table of n bound values, one column (column1) and a row each.
QString tabelaDeValores(int n) {
  QStringList marcas;
  for (int i = 0; i < n; ++i) marcas << QStringLiteral("(?)");
  return QStringLiteral("(VALUES ") + marcas.join(',') + u')';
}

// The rows given (by number) in the order ORDER BY gives a text column
// with the program's text comparison (nulls first, texts that compare
// equal together), rows of one place keeping the order given. False,
// leaving the rows as they were, when the column holds anything but texts
// and nulls or too many different texts: the database then sorts them.
bool ordemPorTexto(const ColunaRelatorio& col, std::vector<int>& linhas) {
  for (int r : linhas)
    if (col.tipo(r) != ColunaRelatorio::Nulo && col.tipo(r) != ColunaRelatorio::Texto) return false;
  const QVector<QString>& textos = col.textos();
  QHash<QString, int> lugar;  // each spelling, then its place
  for (const QString& x : textos) {
    if (lugar.contains(x)) continue;
    if (lugar.size() >= 10000) return false;
    lugar.insert(x, 0);
  }
  if (!lugar.isEmpty()) {
    // The database ranks the spellings itself: equal ones share a rank.
    QVariantList params;
    for (auto it = lugar.cbegin(); it != lugar.cend(); ++it) params << it.key();
    Comando c(QStringLiteral("SELECT column1, dense_rank() OVER (ORDER BY column1 COLLATE ") +
                  QLatin1String(kColacaoTexto) + QStringLiteral(") FROM ") + tabelaDeValores(params.size()),
              params);
    while (c.proxima()) lugar[c.texto(0)] = int(sqlite3_column_int64(c.st(), 1));
  }
  std::vector<int> lugarDoTexto(size_t(textos.size()));
  for (int k = 0; k < textos.size(); ++k) lugarDoTexto[size_t(k)] = lugar.value(textos[k]);
  // A counting sort: it keeps the order within each place.
  std::vector<int> posicao(linhas.size());
  std::vector<int> contagem(size_t(lugar.size()) + 2, 0);
  for (size_t i = 0; i < linhas.size(); ++i) {
    const int r = linhas[i];
    posicao[i] = col.tipo(r) == ColunaRelatorio::Nulo ? 0 : lugarDoTexto[size_t(col.indiceTexto(r))];
    ++contagem[size_t(posicao[i]) + 1];
  }
  for (size_t i = 1; i < contagem.size(); ++i) contagem[i] += contagem[i - 1];
  std::vector<int> ordem(linhas.size());
  for (size_t i = 0; i < linhas.size(); ++i) ordem[size_t(contagem[size_t(posicao[i])]++)] = linhas[i];
  linhas = std::move(ordem);
  return true;
}

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// The condition of a period on an order date column: the stored text from
// the first day up to (not including) the day after the last, so that a
// date stored with a time still counts on its day. The orders' report
// index holds every column the reports read: reading it, in date order,
// and sorting here is faster than reading the wide rows of the table in
// their numbers' order, even for a period that holds every order.
QString condicaoPeriodo(const QString& coluna, const Periodo& p, QVariantList& params) {
  params << iso(p.inicio) << iso(p.fim.addDays(1));
  return coluna + QStringLiteral(" >= ? AND ") + coluna + QStringLiteral(" < ?");
}

// A period of at least this many days (or every order) is read in parts.
constexpr qint64 kDiasParaPartes = 64;

// A condition on rows, with its values; an empty one holds every row.
struct Condicao {
  QString sql;
  QVariantList params;
};

// Both conditions.
Condicao junta(const Condicao& a, const Condicao& b) {
  if (a.sql.isEmpty()) return b;
  if (b.sql.isEmpty()) return a;
  return {a.sql + QStringLiteral(" AND ") + b.sql, a.params + b.params};
}

QString onde(const Condicao& c) { return c.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.sql; }

// Ranges of the orders' dates that together hold each order of the period
// (of every order without one) once, in the date index's order, to be read
// at once (see emPartes): a long period in as many ranges of as many days
// as there are parts, a short one in one. Without a period one more range
// holds the orders without a date, the first range of days also what sorts
// before the first day, and the last what sorts after the last.
QList<Condicao> faixasDePedidos(const std::optional<Periodo>& periodo) {
  QDate inicio, fim;  // fim: the day after the last
  if (periodo) {
    inicio = periodo->inicio;
    fim = periodo->fim.addDays(1);
  } else {
    // The first and last date among the texts (numbers sort before them,
    // blobs after); apart, each is one step along the date index, where
    // together they would read it all.
    Comando c(QStringLiteral("SELECT (SELECT min(ped_Data) FROM TB_Pedido WHERE ped_Data >= '0000-00-00'), "
                             "(SELECT max(ped_Data) FROM TB_Pedido WHERE ped_Data < '9999-99-99')"),
              {});
    if (c.proxima() && sqlite3_column_type(c.st(), 0) == SQLITE_TEXT && sqlite3_column_type(c.st(), 1) == SQLITE_TEXT) {
      inicio = QDate::fromString(c.texto(0).left(10), Qt::ISODate);
      fim = QDate::fromString(c.texto(1).left(10), Qt::ISODate).addDays(1);
    }
  }
  const qint64 dias = inicio.isValid() && fim.isValid() ? inicio.daysTo(fim) : 0;
  const int partes = dias >= kDiasParaPartes ? partesPossiveis() : 1;
  if (partes <= 1) {
    Condicao c;
    if (periodo) c.sql = condicaoPeriodo(QStringLiteral("ped_Data"), *periodo, c.params);
    return {c};
  }
  // Without a date first, as the date index holds them.
  QList<Condicao> faixas;
  if (!periodo) faixas.append({QStringLiteral("ped_Data IS NULL"), {}});
  for (int k = 0; k < partes; ++k) {
    QStringList sql;
    QVariantList params;
    if (k > 0 || periodo) {
      sql << QStringLiteral("ped_Data >= ?");
      params << iso(inicio.addDays(dias * k / partes));
    }
    if (k < partes - 1 || periodo) {
      sql << QStringLiteral("ped_Data < ?");
      params << iso(inicio.addDays(dias * (k + 1) / partes));
    }
    faixas.append({sql.join(QStringLiteral(" AND ")), params});
  }
  return faixas;
}

// A query on the orders (select, up to its conditions) with the condition,
// in the period or over every order, read range by range at once (see
// faixasDePedidos) by le(connection, sql, values): each range's result, in
// the ranges' order.
template <class R>
std::vector<R> porFaixas(const QString& select, const Condicao& condicao, const std::optional<Periodo>& periodo,
                         const std::function<R(sqlite3*, const QString&, const QVariantList&)>& le) {
  const QList<Condicao> faixas = faixasDePedidos(periodo);
  return colhePartes<R>(int(faixas.size()), [&](int i, sqlite3* db) {
    const Condicao c = junta(faixas[i], condicao);
    return le(db, select + onde(c), c.params);
  });
}

// The rows of a query on the orders, range by range (see porFaixas), joined.
TabelaRelatorio consultaPedidos(const QString& select, const Condicao& condicao, const std::optional<Periodo>& periodo,
                                const QStringList& datas = {}) {
  return TabelaRelatorio::junta(porFaixas<TabelaRelatorio>(
      select, condicao, periodo,
      [&](sqlite3* db, const QString& sql, const QVariantList& params) { return consulta(db, sql, params, datas); }));
}

// The rows in the order of their order numbers (first column): the orders
// of a period come in the order of the narrow report index, and are sorted
// here, faster than by the database.
std::vector<int> ordemPorPedido(const TabelaRelatorio& t) {
  const ColunaRelatorio& col = t.valores[0];
  const auto numero = [&col](int r) {
    return col.tipo(r) == ColunaRelatorio::Inteiro ? col.inteiro(r) : col.valor(r).toLongLong();
  };
  std::vector<int> ordem = identidade(col.tamanho());
  for (int r = 1; r < col.tamanho(); ++r)
    if (numero(r - 1) > numero(r)) return ordemPorValor(col, ordem);
  return ordem;
}

// The texts in the database's own order (letter case and accents as the
// text columns compare them).
QStringList ordenaComoBanco(const QStringList& textos) {
  if (textos.size() < 2) return textos;
  QVariantList params;
  for (const QString& t : textos) params << t;
  Comando c(QStringLiteral("SELECT column1 FROM ") + tabelaDeValores(params.size()) +
                QStringLiteral(" ORDER BY column1 COLLATE ") + QLatin1String(kColacaoTexto),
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

QStringList lista(const QString& sql) {
  const TabelaRelatorio t = consulta(sql, {});
  QStringList r;
  r.reserve(t.linhas());
  for (int i = 0; i < t.linhas(); ++i) r << t.valor(i, 0).toString();
  return r;
}

// A set of order numbers, asked once per item.
class ConjuntoPedidos {
 public:
  // numeros in ascending order.
  explicit ConjuntoPedidos(const VetorGrande<qint64>& numeros) {
    if (numeros.empty()) return;
    m_base = numeros.front();
    const quint64 faixa = quint64(numeros.back()) - quint64(m_base);
    if (faixa < quint64(numeros.size()) * 16 + 1'000'000) {
      m_bits.assign(size_t(faixa) + 1, false);
      for (qint64 n : numeros) m_bits[size_t(quint64(n) - quint64(m_base))] = true;
    } else {
      m_lista.assign(numeros.begin(), numeros.end());
    }
  }
  bool contem(qint64 n) const {
    if (!m_bits.empty()) {
      const quint64 i = quint64(n) - quint64(m_base);
      return n >= m_base && i < m_bits.size() && m_bits[size_t(i)];
    }
    return std::binary_search(m_lista.begin(), m_lista.end(), n);
  }

 private:
  qint64 m_base = 0;
  std::vector<bool> m_bits;
  std::vector<qint64> m_lista;
};

// One group of a sum: its key texts (Null where the rows have none) and
// the sums of its numbers (Null where every row had none).
struct Grupo {
  QVariantList chaves;
  QVector<qint64> somas;
  QVector<bool> temSoma;
};

// Chooses the rows of a sum by its query's last column (see agrupa).
using Aceita = std::function<bool(sqlite3_stmt*, int)>;

// The first step of agrupa: sums by the key texts exactly as stored, the
// spellings in the order first met.
QList<Grupo> somaPorGrafia(sqlite3* db, const QString& sql, const QVariantList& params, int chaves,
                           const Aceita& aceita) {
  Comando cmd(db, sql, params);
  sqlite3_stmt* st = cmd.st();
  const int colunas = sqlite3_column_count(st) - (aceita ? 1 : 0);
  const int numeros = colunas - chaves;

  // The key: a separator after each text, a mark for Null.
  std::unordered_map<std::string, int> porGrafia;
  QList<Grupo> grafias;
  std::string chave;
  while (cmd.proxima()) {
    if (aceita && !aceita(st, colunas)) continue;
    chave.clear();
    for (int c = 0; c < chaves; ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_NULL) {
        chave += '\x01';
      } else {
        chave.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        chave += '\x02';
      }
    }
    auto it = porGrafia.find(chave);
    if (it == porGrafia.end()) {
      Grupo g;
      for (int c = 0; c < chaves; ++c)
        g.chaves << (sqlite3_column_type(st, c) == SQLITE_NULL ? QVariant() : QVariant(cmd.texto(c)));
      g.somas.fill(0, numeros);
      g.temSoma.fill(false, numeros);
      it = porGrafia.emplace(chave, int(grafias.size())).first;
      grafias.append(g);
    }
    Grupo& g = grafias[it->second];
    for (int n = 0; n < numeros; ++n) {
      if (sqlite3_column_type(st, chaves + n) == SQLITE_NULL) continue;
      g.somas[n] += sqlite3_column_int64(st, chaves + n);
      g.temSoma[n] = true;
    }
  }
  return grafias;
}

// The second step of agrupa: the spellings of one text join, each key
// ranked in the database's order (Null first); a group takes the spelling
// first met.
QList<Grupo> juntaGrafias(const QList<Grupo>& grafias, int chaves) {
  const auto dobra = [](const QVariant& v) { return v.toString().toCaseFolded(); };
  QVector<QHash<QString, int>> posicao(chaves);
  for (int c = 0; c < chaves; ++c) {
    QStringList textos;
    for (const Grupo& g : grafias) {
      const QVariant& v = g.chaves[c];
      if (v.isNull() || posicao[c].contains(dobra(v))) continue;
      posicao[c].insert(dobra(v), 0);
      textos << v.toString();
    }
    const QStringList ordem = ordenaComoBanco(textos);
    for (int i = 0; i < ordem.size(); ++i) posicao[c][ordem[i].toCaseFolded()] = i + 1;
  }
  QMap<QVector<int>, Grupo> grupos;
  for (const Grupo& g : grafias) {
    QVector<int> k(chaves);
    for (int c = 0; c < chaves; ++c) k[c] = g.chaves[c].isNull() ? 0 : posicao[c].value(dobra(g.chaves[c]));
    auto it = grupos.find(k);
    if (it == grupos.end()) {
      grupos.insert(k, g);
      continue;
    }
    for (int n = 0; n < g.somas.size(); ++n) {
      it->somas[n] += g.somas[n];
      it->temSoma[n] = it->temSoma[n] || g.temSoma[n];
    }
  }
  return grupos.values();
}

// Sums the number columns of a query per group of its first `chaves` text
// columns, keys compared without regard to letter case as the database
// compares them; the groups come in the database's order of their keys.
// The rows are summed as they come: grouping millions of them in the
// database would sort them all first.
// With aceita, the query's last column serves only to choose the rows
// aceita keeps.
QList<Grupo> agrupa(const QString& sql, const QVariantList& params, int chaves, const Aceita& aceita = {}) {
  return juntaGrafias(somaPorGrafia(handleBanco(), sql, params, chaves, aceita), chaves);
}

// The sums of parts read apart, joined as agrupa joins them.
QList<Grupo> juntaSomas(const std::vector<QList<Grupo>>& somas, int chaves) {
  QList<Grupo> grafias;
  for (const QList<Grupo>& s : somas) grafias += s;
  return juntaGrafias(grafias, chaves);
}

// agrupa over the orders, range by range (see porFaixas).
QList<Grupo> agrupaPedidos(const QString& select, const Condicao& condicao, const std::optional<Periodo>& periodo,
                           int chaves) {
  return juntaSomas(porFaixas<QList<Grupo>>(select, condicao, periodo,
                                            [&](sqlite3* db, const QString& sql, const QVariantList& params) {
                                              return somaPorGrafia(db, sql, params, chaves, {});
                                            }),
                    chaves);
}

}  // namespace

void* reservaMemoria(size_t bytes) {
  constexpr size_t kGrande = size_t(2) << 20;
  void* p = nullptr;
  if (bytes < kGrande / 4) {
    p = std::malloc(bytes);
  } else {
    // Whole huge pages, aligned to them.
    p = std::aligned_alloc(kGrande, (bytes + kGrande - 1) / kGrande * kGrande);
#ifdef MADV_HUGEPAGE
    if (p) madvise(p, bytes, MADV_HUGEPAGE);
#endif
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void liberaMemoria(void* p) { std::free(p); }

double ColunaRelatorio::real(int linha) const { return std::bit_cast<double>(m_d->valores[size_t(linha)]); }

const QVector<QString>& ColunaRelatorio::textos() const {
  static const QVector<QString> nenhum;
  return m_d ? m_d->textos : nenhum;
}

QVariant ColunaRelatorio::valor(int linha) const {
  switch (tipo(linha)) {
    case Nulo:
      break;
    case Inteiro:
      return qlonglong(inteiro(linha));
    case Real:
      return real(linha);
    case Texto:
      return texto(linha);
    case Outro:
      return m_d->outros[int(m_d->valores[size_t(linha)])];
  }
  return {};
}

void ColunaRelatorio::acrescentaReal(double v) { acrescentaValor(Real, std::bit_cast<qint64>(v)); }

void ColunaRelatorio::acrescentaTexto(const char* utf8, int bytes) {
  // The text of the row before comes back most often (dates in a list by
  // number); then one of the texts kept. Past kMaxTextos different texts
  // the column holds mostly different ones, and stops looking.
  constexpr int kMaxTextos = 4096;
  Dados& d = escreve();
  int indice = -1;
  if (m_ultimoIndice >= 0 && m_ultimoBytes.size() == bytes &&
      std::memcmp(m_ultimoBytes.constData(), utf8, size_t(bytes)) == 0) {
    indice = m_ultimoIndice;
  } else if (!m_semIndice) {
    const auto it = m_indice.constFind(QByteArray::fromRawData(utf8, bytes));
    if (it != m_indice.constEnd()) {
      indice = *it;
      m_ultimoBytes = it.key();
    } else {
      indice = int(d.textos.size());
      d.textos.append(QString::fromUtf8(utf8, bytes));
      if (m_indice.size() >= kMaxTextos) {
        m_semIndice = true;
        m_indice = {};
        m_ultimoBytes = {};
      } else {
        m_ultimoBytes = QByteArray(utf8, bytes);
        m_indice.insert(m_ultimoBytes, indice);
      }
    }
    m_ultimoIndice = m_semIndice ? -1 : indice;
  } else {
    indice = int(d.textos.size());
    d.textos.append(QString::fromUtf8(utf8, bytes));
  }
  d.tipos.push_back(Texto);
  d.valores.push_back(indice);
}

void ColunaRelatorio::acrescentaTexto(const QString& t) {
  const QByteArray b = t.toUtf8();
  acrescentaTexto(b.constData(), int(b.size()));
}

void ColunaRelatorio::acrescenta(const QVariant& v) {
  if (v.isNull()) return acrescentaNulo();
  switch (v.typeId()) {
    case QMetaType::LongLong:
      return acrescentaInteiro(v.toLongLong());
    case QMetaType::Double:
      return acrescentaReal(v.toDouble());
    case QMetaType::QString:
      return acrescentaTexto(*static_cast<const QString*>(v.constData()));
    default: {
      Dados& d = escreve();
      d.tipos.push_back(Outro);
      d.valores.push_back(d.outros.size());
      d.outros.append(v);
    }
  }
}

void ColunaRelatorio::conclui() {
  m_indice = {};
  m_ultimoBytes = {};
  m_ultimoIndice = -1;
  m_semIndice = true;
}

void ColunaRelatorio::reordena(const std::vector<int>& ordem) {
  if (!m_d) return;
  auto novo = std::make_shared<Dados>();
  novo->tipos = m_d->tipos.reordenado(ordem);
  novo->valores = m_d->valores.reordenado(ordem);
  novo->textos = m_d->textos;
  novo->outros = m_d->outros;
  m_d = std::move(novo);
}

ColunaRelatorio ColunaRelatorio::junta(const std::vector<const ColunaRelatorio*>& partes) {
  ColunaRelatorio r;
  Dados& d = r.escreve();
  QHash<QString, int> indiceTexto;
  for (const ColunaRelatorio* parte : partes) {
    if (!parte->m_d) continue;
    const Dados& p = *parte->m_d;
    // Each part's texts once, a text kept by an earlier part shared.
    std::vector<int> texto(size_t(p.textos.size()));
    for (int k = 0; k < p.textos.size(); ++k) {
      auto it = indiceTexto.constFind(p.textos[k]);
      if (it == indiceTexto.constEnd()) {
        it = indiceTexto.insert(p.textos[k], int(d.textos.size()));
        d.textos.append(p.textos[k]);
      }
      texto[size_t(k)] = *it;
    }
    const qint64 outros = d.outros.size();
    d.outros += p.outros;
    const int linhas = parte->tamanho();
    for (int i = 0; i < linhas; ++i) {
      const Tipo t = Tipo(p.tipos[size_t(i)]);
      const qint64 v = p.valores[size_t(i)];
      d.tipos.push_back(t);
      d.valores.push_back(t == Texto ? texto[size_t(v)] : (t == Outro ? v + outros : v));
    }
  }
  r.conclui();
  return r;
}

TabelaRelatorio::TabelaRelatorio(const QStringList& nomes, const QVector<QVariantList>& linhas)
    : colunas(nomes), valores(nomes.size()) {
  for (const QVariantList& l : linhas) acrescenta(l);
}

QVariant TabelaRelatorio::valor(int linha, int coluna) const {
  if (coluna < 0 || coluna >= valores.size() || linha < 0 || linha >= valores[coluna].tamanho()) return {};
  return valores[coluna].valor(linha);
}

QVariantList TabelaRelatorio::linha(int linha) const {
  QVariantList l;
  l.reserve(valores.size());
  for (int c = 0; c < valores.size(); ++c) l << valor(linha, c);
  return l;
}

void TabelaRelatorio::acrescenta(const QVariantList& linha) {
  if (valores.size() < colunas.size()) valores.resize(colunas.size());
  for (int c = 0; c < valores.size(); ++c) valores[c].acrescenta(linha.value(c));
}

void TabelaRelatorio::reordena(const std::vector<int>& ordem) {
  ColunaRelatorio* colunas = valores.data();  // detached before the threads share it
  if (linhas() >= kLinhasEmParalelo)
    return executaJuntos(int(valores.size()), [&](int c) { colunas[c].reordena(ordem); });
  for (ColunaRelatorio& c : valores) c.reordena(ordem);
}

TabelaRelatorio TabelaRelatorio::junta(std::vector<TabelaRelatorio> partes) {
  if (partes.empty()) return {};
  if (partes.size() == 1) return std::move(partes.front());
  TabelaRelatorio t;
  t.colunas = partes.front().colunas;
  t.datas = partes.front().datas;
  t.valores.resize(t.colunas.size());
  qint64 linhas = 0;
  for (const TabelaRelatorio& p : partes) linhas += p.linhas();
  ColunaRelatorio* destino = t.valores.data();
  const auto juntaColuna = [&](int c) {
    std::vector<const ColunaRelatorio*> colunas;
    for (const TabelaRelatorio& p : partes)
      if (c < p.valores.size()) colunas.push_back(&p.valores.at(c));
    destino[c] = ColunaRelatorio::junta(colunas);
  };
  if (linhas >= kLinhasEmParalelo) {
    executaJuntos(int(t.valores.size()), juntaColuna);
  } else {
    for (int c = 0; c < t.valores.size(); ++c) juntaColuna(c);
  }
  return t;
}

int TabelaRelatorio::coluna(const QString& nome) const {
  for (int i = 0; i < colunas.size(); ++i)
    if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
  return -1;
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
  // One pass over the orders: the summary and the totals come from the
  // listed rows themselves, so they always agree with them.
  // Sorted here, by number, then by the chosen column; ties keep the order
  // numbers' order, so the same data prints the same.
  const QString select =
      QStringLiteral("SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido");
  const QStringList datas{QStringLiteral("ped_Data")};
  DadosPedidos d;
  if (criterio.tipo == CriterioPedidos::PorPedido)
    d.detalhe = consulta(select + QStringLiteral(" WHERE ped_Ono BETWEEN ? AND ?"),
                         {criterio.primeiro, criterio.ultimo}, datas);
  else
    d.detalhe = consultaPedidos(
        select, {}, criterio.tipo == CriterioPedidos::PorPeriodo ? std::optional(criterio.periodo) : std::nullopt,
        datas);
  std::vector<int> ordemDasLinhas = ordemPorPedido(d.detalhe);
  if (coluna == QLatin1String("ped_Total")) ordemDasLinhas = ordemPorValor(d.detalhe.valores[2], ordemDasLinhas);
  aplicaOrdem(d.detalhe, ordemDasLinhas);

  // Payment methods group without regard to letter case, as the database
  // compares them; the orders without one form a group of their own. Each
  // group takes the spelling it is first met with.
  QHash<QString, int> grupoDe;   // by the method without regard to case
  QHash<QString, int> grafiaDe;  // by the text as stored
  QList<ResumoFormaPagamento> grupos;
  const auto grupoDaGrafia = [&](const QString& nome) {
    auto grafia = grafiaDe.constFind(nome);
    if (grafia == grafiaDe.constEnd()) {
      const QString chave = nome.toCaseFolded();
      auto it = grupoDe.constFind(chave);
      if (it == grupoDe.constEnd()) {
        it = grupoDe.insert(chave, int(grupos.size()));
        grupos.append(ResumoFormaPagamento{nome, 0, Money()});
      }
      grafia = grafiaDe.insert(nome, *it);
    }
    return *grafia;
  };
  const ColunaRelatorio& totais = d.detalhe.valores[2];
  const ColunaRelatorio& formas = d.detalhe.valores[3];
  // Most rows share a handful of texts: each text's group is found once.
  std::vector<int> grupoDoTexto(size_t(formas.textos().size()), -1);
  bool semForma = false;
  ResumoFormaPagamento nulo;
  const int linhas = d.detalhe.linhas();
  for (int r = 0; r < linhas; ++r) {
    ResumoFormaPagamento* g = &nulo;
    switch (formas.tipo(r)) {
      case ColunaRelatorio::Nulo:
        semForma = true;
        break;
      case ColunaRelatorio::Texto: {
        int& k = grupoDoTexto[size_t(formas.indiceTexto(r))];
        if (k < 0) k = grupoDaGrafia(formas.texto(r));
        g = &grupos[k];
        break;
      }
      default:
        g = &grupos[grupoDaGrafia(formas.valor(r).toString())];
        break;
    }
    ++d.pedidos;
    Money m;
    switch (totais.tipo(r)) {
      case ColunaRelatorio::Nulo:
        continue;
      case ColunaRelatorio::Real:
        m = Money::fromDouble(totais.real(r));
        break;
      case ColunaRelatorio::Inteiro:
        m = Money::fromDouble(double(totais.inteiro(r)));
        break;
      default:
        m = Money::fromSql(totais.valor(r));
        break;
    }
    ++g->quantidade;
    g->soma += m;
    d.total += m;
  }
  if (semForma) d.resumo << nulo;
  QStringList nomes;
  for (const ResumoFormaPagamento& g : grupos) nomes << g.forma;
  for (const QString& n : ordenaComoBanco(nomes)) d.resumo << grupos[grupoDe.value(n.toCaseFolded())];
  return d;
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
  for (const Grupo& g : agrupa(QStringLiteral("SELECT ped_Forma_Pagamento FROM TB_Pedido WHERE ped_Forma_Pagamento IS "
                                              "NOT NULL"),
                               {}, 1))
    r << g.chaves[0].toString();
  return r;
}

TabelaRelatorio dadosFormaPagamento(const std::optional<Periodo>& periodo, const QString& forma) {
  Condicao condicao;
  if (forma != kTodos) condicao = {QStringLiteral("ped_Forma_Pagamento = ?"), {forma}};
  TabelaRelatorio t({QStringLiteral("ped_Forma_Pagamento"), QStringLiteral("SomaDeped_total")});
  for (const Grupo& g : agrupaPedidos(
           QStringLiteral("SELECT ped_Forma_Pagamento, ") + kCentavosPedido + QStringLiteral(" FROM TB_Pedido"),
           condicao, periodo, 1))
    t.acrescenta({g.chaves[0], g.temSoma[0] ? QVariant(Money::fromCents(g.somas[0]).toDouble()) : QVariant()});
  return t;
}

QStringList entregadores() { return lista(QStringLiteral("SELECT ent_Nome FROM TB_Entregador ORDER BY ent_Nome")); }

TabelaRelatorio dadosEntregador(const std::optional<Periodo>& periodo, const QString& nome) {
  Condicao condicao;
  if (nome != kTodos) condicao = {QStringLiteral("ped_Entregador = ?"), {nome}};
  const QString select = QStringLiteral("SELECT ped_Ono, ped_Entregador, ped_Status, ped_Total FROM TB_Pedido");
  // By name, then order number, sorted here.
  TabelaRelatorio t = consultaPedidos(select, condicao, periodo);
  std::vector<int> ordem = ordemPorPedido(t);
  if (ordemPorTexto(t.valores[1], ordem)) {
    aplicaOrdem(t, ordem);
    return t;
  }
  Condicao todas;
  if (periodo) todas.sql = condicaoPeriodo(QStringLiteral("ped_Data"), *periodo, todas.params);
  todas = junta(todas, condicao);
  return consulta(select + onde(todas) + QStringLiteral(" ORDER BY ped_Entregador, ped_Ono"), todas.params);
}

TabelaRelatorio dadosProdutos(const QString& ordem) {
  const QString coluna = colunaPermitida(ordem, {QStringLiteral("pro_ID"), QStringLiteral("pro_Categoria"),
                                                 QStringLiteral("pro_Produto"), QStringLiteral("pro_Preco")});
  QString sql = QStringLiteral("SELECT * FROM TB_Produto ORDER BY ") + coluna;
  if (coluna != QLatin1String("pro_ID")) sql += QStringLiteral(", pro_ID");
  return consulta(sql, {});
}

TabelaRelatorio dadosClientes(const QString& ordem, int mesAniversario) {
  const QString coluna =
      colunaPermitida(ordem, {QStringLiteral("cli_ID"), QStringLiteral("cli_Telefone"), QStringLiteral("cli_Nome"),
                              QStringLiteral("cli_Bairro"), QStringLiteral("cli_Data_Nasc")});
  QString sql = QStringLiteral("SELECT * FROM TB_Cliente");
  QVariantList params;
  if (mesAniversario > 0) {
    // Birth dates are stored yyyy-MM-dd: the month is the sixth and seventh character.
    sql += QStringLiteral(" WHERE CAST(substr(cli_Data_Nasc, 6, 2) AS INTEGER) = ?");
    params << mesAniversario;
  }
  sql += QStringLiteral(" ORDER BY ") + coluna;
  if (coluna != QLatin1String("cli_ID")) sql += QStringLiteral(", cli_ID");
  return consulta(sql, params, {QStringLiteral("cli_Data_Nasc")});
}

namespace {

// Groups the items of the orders in a period (every order without one):
// colunas are the item columns read, condicao a condition on the items
// with its values. An item counts once its order exists, as in an inner
// join of the two tables. When the orders hold a good part of the items,
// the items are read straight through and each is looked up among the
// orders' numbers: joining them in the database would look up each
// order's items in the item index, several times slower.
QList<Grupo> agrupaItens(const QString& colunas, const QString& condicao, const QVariantList& valores,
                         const std::optional<Periodo>& periodo, int chaves) {
  // The orders' numbers, read range by range at once.
  VetorGrande<qint64> numeros;
  for (const VetorGrande<qint64>&parte :
       porFaixas<VetorGrande<qint64>>(QStringLiteral("SELECT ped_Ono FROM TB_Pedido"), {}, periodo,
                                      [](sqlite3*db, const QString&sql, const QVariantList&params) {
                                        VetorGrande<qint64> r;
                                        Comando c(db, sql, params);
                                        while (c.proxima()) r.push_back(sqlite3_column_int64(c.st(), 0));
                                        return r;
                                      }))
    numeros.insert(numeros.end(), parte.begin(), parte.end());
  const qint64 itens = ValorUnico(QStringLiteral("SELECT max(rowid) FROM TB_Item")).toLongLong();
  if (qint64(numeros.size()) * 10 < itens) {
    QString sql = QStringLiteral("SELECT ") + colunas +
                  QStringLiteral(
                      " FROM TB_Pedido p INNER JOIN TB_Item i ON p.ped_Ono = "
                      "i.ite_Ono WHERE 1=1");
    if (!condicao.isEmpty()) sql += QStringLiteral(" AND ") + condicao;
    QVariantList todos = valores;
    if (periodo) sql += QStringLiteral(" AND ") + condicaoPeriodo(QStringLiteral("p.ped_Data"), *periodo, todos);
    return agrupa(sql, todos, chaves);
  }
  if (numeros.empty()) return {};
  if (!std::is_sorted(numeros.begin(), numeros.end()))
    ordenaPorChave(numeros, [](qint64 n) { return quint64(n) ^ kSinal; });
  const ConjuntoPedidos pedidos(numeros);
  const Aceita aceita = [&pedidos](sqlite3_stmt* st, int coluna) {
    return sqlite3_column_type(st, coluna) == SQLITE_INTEGER && pedidos.contem(sqlite3_column_int64(st, coluna));
  };
  // The items of a range of order numbers come from the item report index
  // alone; a long period is read in ranges holding as many orders each, at
  // once (see emPartes).
  QString sql = QStringLiteral("SELECT ") + colunas +
                QStringLiteral(", i.ite_Ono FROM TB_Item i WHERE i.ite_Ono >= ? AND i.ite_Ono <= ?");
  if (!condicao.isEmpty()) sql += QStringLiteral(" AND ") + condicao;
  const bool longo = !periodo || periodo->inicio.daysTo(periodo->fim) + 1 >= kDiasParaPartes;
  const int partes = int(std::min<size_t>(longo ? size_t(partesPossiveis()) : 1, numeros.size()));
  const size_t n = numeros.size();
  return juntaSomas(colhePartes<QList<Grupo>>(partes,
                                              [&](int i, sqlite3* db) {
                                                const QVariantList limites{
                                                    numeros[n * size_t(i) / size_t(partes)],
                                                    numeros[n * size_t(i + 1) / size_t(partes) - 1]};
                                                return somaPorGrafia(db, sql, limites + valores, chaves, aceita);
                                              }),
                    chaves);
}

// Whether the database keeps the sales summary (a database of an older
// version reads the items themselves until it is brought up to date).
bool temResumoVendas() { return existeTabela(QStringLiteral("TB_Venda_Resumo")); }

// The summary's keys and sums as the items' own columns read them: Null
// where the items hold Null, or where no item had a value to sum.
const char* const kColunasResumo =
    "CASE WHEN res_Nulos & 2 = 0 THEN res_cat END, CASE WHEN res_Nulos & 4 = 0 THEN res_Nome END, "
    "CASE WHEN res_ComQuantidade > 0 THEN res_Quantidade END, CASE WHEN res_ComTotal > 0 THEN res_Total END";

}  // namespace

QStringList categoriasVendidas() {
  QStringList r;
  const QList<Grupo> grupos =
      temResumoVendas()
          ? agrupa(QStringLiteral("SELECT res_cat FROM TB_Venda_Resumo WHERE res_Nulos & 2 = 0"), {}, 1)
          : agrupaItens(QStringLiteral("i.ite_cat"), QStringLiteral("i.ite_cat IS NOT NULL"), {}, std::nullopt, 1);
  for (const Grupo& g : grupos) r << g.chaves[0].toString();
  return r;
}

TabelaRelatorio dadosVendaCategoria(const CriterioVendaCategoria& criterio) {
  QList<Grupo> grupos;
  if (temResumoVendas()) {
    Condicao c;
    if (criterio.periodo) c.sql = condicaoPeriodo(QStringLiteral("res_Data"), *criterio.periodo, c.params);
    if (!criterio.categoria.isEmpty())
      c = junta(c, {QStringLiteral("res_cat = ? AND res_Nulos & 2 = 0"), {criterio.categoria}});
    grupos = agrupa(
        QStringLiteral("SELECT ") + QLatin1String(kColunasResumo) + QStringLiteral(" FROM TB_Venda_Resumo") + onde(c),
        c.params, 2);
  } else {
    QString condicao;
    QVariantList valores;
    if (!criterio.categoria.isEmpty()) {
      condicao = QStringLiteral("i.ite_cat = ?");
      valores << criterio.categoria;
    }
    grupos = agrupaItens(
        QStringLiteral("i.ite_cat, i.ite_Nome, i.ite_Quantidade, CAST(round(i.ite_Total * 100) AS INTEGER)"), condicao,
        valores, criterio.periodo, 2);
  }

  TabelaRelatorio t(
      {QStringLiteral("ite_cat"), QStringLiteral("ite_Nome"), QStringLiteral("Quantidade"), QStringLiteral("Total")});
  for (const Grupo& g : grupos)
    t.acrescenta({g.chaves[0], g.chaves[1], g.temSoma[0] ? QVariant(g.somas[0]) : QVariant(),
                  g.temSoma[1] ? QVariant(Money::fromCents(g.somas[1]).toDouble()) : QVariant()});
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
