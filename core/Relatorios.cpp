#include "core/Relatorios.h"

#include <sqlite3.h>

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/AppError.h"
#include "core/SqliteFunctions.h"

namespace {

// An order's total in whole cents, so that sums of it are exact.
const QString kCentavosPedido = QStringLiteral("CAST(round(ped_Total * 100) AS INTEGER)");

// A statement prepared on cnBanco's own handle with its values bound:
// reading millions of rows this way skips the copies QSqlQuery makes.
class Comando {
 public:
  Comando(const QString& sql, const QVariantList& params) {
    m_db = sqliteHandle(conexaoAberta(kCnBanco));
    if (!m_db) throw AppError(kErroBanco, QStringLiteral("Conexão sem banco SQLite."));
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
  // The text of a column, shared with the rows before that hold the same
  // bytes: dates, payment methods and statuses repeat over millions of
  // rows, and a shared text costs no allocation. A column of mostly
  // different texts soon stops being remembered.
  QString textoRepetido(int coluna) {
    if (coluna >= m_repetidos.size()) m_repetidos.resize(coluna + 1);
    Repetidos& r = m_repetidos[coluna];
    if (r.desistiu) return texto(coluna);
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, coluna));
    const int n = sqlite3_column_bytes(m_st, coluna);
    const auto it = r.textos.constFind(QByteArray::fromRawData(p, n));
    if (it != r.textos.constEnd()) return *it;
    const QString t = QString::fromUtf8(p, n);
    if (r.textos.size() >= kMaxRepetidos)
      r.desistiu = true;
    else
      r.textos.insert(QByteArray(p, n), t);
    return t;
  }
  // The value as the program's queries give it.
  QVariant valor(int coluna) {
    switch (sqlite3_column_type(m_st, coluna)) {
      case SQLITE_NULL:
        return QVariant();
      case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_st, coluna));
      case SQLITE_FLOAT:
        return sqlite3_column_double(m_st, coluna);
      case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, coluna)),
                          sqlite3_column_bytes(m_st, coluna));
      default:
        return textoRepetido(coluna);
    }
  }

 private:
  [[noreturn]] void erro() const {
    throw AppError(numeroErroSqlite(sqlite3_extended_errcode(m_db)), QString::fromUtf8(sqlite3_errmsg(m_db)),
                   QStringLiteral("SQLite"));
  }
  static constexpr int kMaxRepetidos = 4096;
  struct Repetidos {
    QHash<QByteArray, QString> textos;
    bool desistiu = false;
  };
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_st = nullptr;
  QList<QByteArray> m_valores;
  QVector<Repetidos> m_repetidos;
};

// Runs a query and copies its rows; datas names its date columns.
TabelaRelatorio consulta(const QString& sql, const QVariantList& params, const QStringList& datas = {}) {
  Comando c(sql, params);
  TabelaRelatorio t;
  t.datas = datas;
  const int n = sqlite3_column_count(c.st());
  for (int i = 0; i < n; ++i) t.colunas << QString::fromUtf8(sqlite3_column_name(c.st(), i));
  while (c.proxima()) {
    QVariantList linha;
    linha.reserve(n);
    for (int i = 0; i < n; ++i) linha << c.valor(i);
    t.linhas << std::move(linha);
  }
  return t;
}

// Rows in the order ORDER BY gives a column without collation (nulls,
// then numbers by value, then texts and blobs by their bytes), rows of
// equal values keeping the order they came in. Sorting millions of rows
// here, on values already read, is several times faster than in the
// database.
void ordenaPorValor(QVector<QVariantList>& linhas, int coluna) {
  struct Chave {
    int classe;  // 0 null, 1 number, 2 text, 3 blob
    bool inteiro;
    qint64 i;
    double d;
    int linha;
  };
  std::vector<Chave> chaves;
  chaves.reserve(size_t(linhas.size()));
  std::vector<QByteArray> bytes(size_t(linhas.size()));
  for (int r = 0; r < linhas.size(); ++r) {
    const QVariant& v = linhas[r][coluna];
    Chave c{0, false, 0, 0.0, r};
    if (v.isNull()) {
    } else if (v.typeId() == QMetaType::LongLong) {
      c = {1, true, v.toLongLong(), 0.0, r};
    } else if (v.typeId() == QMetaType::Double) {
      c = {1, false, 0, v.toDouble(), r};
    } else if (v.typeId() == QMetaType::QByteArray) {
      c.classe = 3;
      bytes[size_t(r)] = v.toByteArray();
    } else {
      c.classe = 2;
      bytes[size_t(r)] = v.toString().toUtf8();
    }
    chaves.push_back(c);
  }
  const auto numero = [](const Chave& a, const Chave& b) -> int {
    if (a.inteiro && b.inteiro) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    // long double holds every 64-bit integer and every double exactly.
    const long double x = a.inteiro ? (long double)a.i : (long double)a.d;
    const long double y = b.inteiro ? (long double)b.i : (long double)b.d;
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  std::sort(chaves.begin(), chaves.end(), [&](const Chave& a, const Chave& b) {
    if (a.classe != b.classe) return a.classe < b.classe;
    int c = 0;
    if (a.classe == 1) c = numero(a, b);
    if (a.classe >= 2) {
      const QByteArray& x = bytes[size_t(a.linha)];
      const QByteArray& y = bytes[size_t(b.linha)];
      const int m = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
      c = m != 0 ? m : (x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0));
    }
    return c != 0 ? c < 0 : a.linha < b.linha;
  });
  QVector<QVariantList> ordenadas;
  ordenadas.reserve(linhas.size());
  for (const Chave& c : chaves) ordenadas << std::move(linhas[c.linha]);
  linhas = std::move(ordenadas);
}

// Rows in the order ORDER BY gives a text column with the program's text
// comparison (nulls first, texts that compare equal together), rows of one
// place keeping the order they came in. False, leaving the rows as they
// were, when the column holds anything but texts and nulls or too many
// different texts: the database then sorts them.
bool ordenaPorTexto(QVector<QVariantList>& linhas, int coluna) {
  QHash<QString, int> lugar;  // each spelling, then its place
  for (const QVariantList& l : linhas) {
    const QVariant& v = l[coluna];
    if (v.isNull()) continue;
    if (v.typeId() != QMetaType::QString) return false;
    if (lugar.contains(v.toString())) continue;
    if (lugar.size() >= 10000) return false;
    lugar.insert(v.toString(), 0);
  }
  if (!lugar.isEmpty()) {
    // The database ranks the spellings itself: equal ones share a rank.
    QStringList marcas;
    QVariantList params;
    for (auto it = lugar.cbegin(); it != lugar.cend(); ++it) {
      marcas << QStringLiteral("(?)");
      params << it.key();
    }
    Comando c(QStringLiteral("SELECT column1, dense_rank() OVER (ORDER BY column1 COLLATE ") +
                  QLatin1String(kColacaoTexto) + QStringLiteral(") FROM (VALUES ") + marcas.join(',') +
                  QStringLiteral(")"),
              params);
    while (c.proxima()) lugar[c.texto(0)] = int(sqlite3_column_int64(c.st(), 1));
  }
  // A counting sort: it keeps the order within each place.
  QVector<int> posicao(linhas.size());
  QVector<int> contagem(int(lugar.size()) + 2, 0);
  for (int r = 0; r < linhas.size(); ++r) {
    const QVariant& v = linhas[r][coluna];
    posicao[r] = v.isNull() ? 0 : lugar.value(v.toString());
    ++contagem[posicao[r] + 1];
  }
  for (int i = 1; i < contagem.size(); ++i) contagem[i] += contagem[i - 1];
  QVector<QVariantList> ordenadas(linhas.size());
  for (int r = 0; r < linhas.size(); ++r) ordenadas[contagem[posicao[r]]++] = std::move(linhas[r]);
  linhas = std::move(ordenadas);
  return true;
}

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// The condition of a period on an order date column: the stored text from
// the first day up to (not including) the day after the last, so that a
// date stored with a time still counts on its day. A period that holds
// every order (tudo set) reads the table straight through, in the order
// numbers' order: the date index would only add a lookup per row.
QString condicaoPeriodo(const QString& coluna, const Periodo& p, QVariantList& params, bool* tudo = nullptr) {
  params << iso(p.inicio) << iso(p.fim.addDays(1));
  QSqlQuery q(conexaoAberta(kCnBanco));
  q.setForwardOnly(true);
  const bool todos = q.exec(QStringLiteral("SELECT min(ped_Data), max(ped_Data) FROM TB_Pedido")) && q.next() &&
                     !q.value(0).isNull() && q.value(0).toString() >= params[params.size() - 2].toString() &&
                     q.value(1).toString() < params.last().toString();
  if (tudo) *tudo = todos;
  const QString c = todos ? QStringLiteral("+") + coluna : coluna;
  return c + QStringLiteral(" >= ? AND ") + c + QStringLiteral(" < ?");
}

// Rows by their order number (first column), unless they already are: the
// orders of part of the period come in the order of the narrow report
// index, and are sorted here, faster than by the database.
void ordenaPorPedido(QVector<QVariantList>& linhas) {
  for (int r = 1; r < linhas.size(); ++r)
    if (linhas[r - 1][0].toLongLong() > linhas[r][0].toLongLong()) return ordenaPorValor(linhas, 0);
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
  QSqlQuery q(conexaoAberta(kCnBanco));
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("SELECT column1 FROM (VALUES ") + marcas.join(',') +
            QStringLiteral(") ORDER BY column1 COLLATE ") + QLatin1String(kColacaoTexto));
  for (const QVariant& v : params) q.addBindValue(v);
  if (!q.exec()) throw dbError(q.lastError());
  QStringList r;
  while (q.next()) r << q.value(0).toString();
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
  r.reserve(t.linhas.size());
  for (const QVariantList& l : t.linhas) r << l.value(0).toString();
  return r;
}

// A set of order numbers, asked once per item.
class ConjuntoPedidos {
 public:
  explicit ConjuntoPedidos(std::vector<qint64> numeros) {
    std::sort(numeros.begin(), numeros.end());
    if (numeros.empty()) return;
    m_base = numeros.front();
    const quint64 faixa = quint64(numeros.back()) - quint64(m_base);
    if (faixa < quint64(numeros.size()) * 16 + 1'000'000) {
      m_bits.assign(size_t(faixa) + 1, false);
      for (qint64 n : numeros) m_bits[size_t(quint64(n) - quint64(m_base))] = true;
    } else {
      m_lista = std::move(numeros);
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

// Sums the number columns of a query per group of its first `chaves` text
// columns, keys compared without regard to letter case as the database
// compares them; the groups come in the database's order of their keys.
// The rows are summed as they come: grouping millions of them in the
// database would sort them all first.
// With aceita, the query's last column serves only to choose the rows
// aceita keeps.
QList<Grupo> agrupa(const QString& sql, const QVariantList& params, int chaves,
                    const std::function<bool(sqlite3_stmt*, int)>& aceita = {}) {
  Comando cmd(sql, params);
  sqlite3_stmt* st = cmd.st();
  const int colunas = sqlite3_column_count(st) - (aceita ? 1 : 0);
  const int numeros = colunas - chaves;

  // First by the texts exactly as stored: a separator after each, a mark
  // for Null.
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

  // Then the spellings of one text join, each key ranked in the database's
  // order (Null first).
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
    for (int n = 0; n < numeros; ++n) {
      it->somas[n] += g.somas[n];
      it->temSoma[n] = it->temSoma[n] || g.temSoma[n];
    }
  }
  return grupos.values();
}

}  // namespace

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
  QString filtro;
  QVariantList params;
  bool tudo = true;
  switch (criterio.tipo) {
    case CriterioPedidos::PorPeriodo:
      filtro = QStringLiteral(" WHERE ") + condicaoPeriodo(QStringLiteral("ped_Data"), criterio.periodo, params, &tudo);
      break;
    case CriterioPedidos::PorPedido:
      filtro = QStringLiteral(" WHERE ped_Ono BETWEEN ? AND ?");
      params << criterio.primeiro << criterio.ultimo;
      break;
    case CriterioPedidos::Todos:
      break;
  }

  // One pass over the orders: the summary and the totals come from the
  // listed rows themselves, so they always agree with them.
  // Sorted here, by number, then by the chosen column; ties keep the order
  // numbers' order, so the same data prints the same.
  const QString sql =
      QStringLiteral("SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido") + filtro +
      (tudo ? QStringLiteral(" ORDER BY ped_Ono") : QString());
  DadosPedidos d;
  d.detalhe = consulta(sql, params, {QStringLiteral("ped_Data")});
  ordenaPorPedido(d.detalhe.linhas);
  if (coluna == QLatin1String("ped_Total")) ordenaPorValor(d.detalhe.linhas, 2);

  // Payment methods group without regard to letter case, as the database
  // compares them; the orders without one form a group of their own.
  QHash<QString, int> grupoDe;   // by the method without regard to case
  QHash<QString, int> grafiaDe;  // by the text as stored: most rows hit it
  QList<ResumoFormaPagamento> grupos;
  bool semForma = false;
  ResumoFormaPagamento nulo;
  for (const QVariantList& l : d.detalhe.linhas) {
    const QVariant& total = l[2];
    const QVariant& forma = l[3];
    ResumoFormaPagamento* g = &nulo;
    if (forma.isNull()) {
      semForma = true;
    } else {
      const QString nome = forma.toString();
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
      g = &grupos[*grafia];
    }
    ++d.pedidos;
    if (total.isNull()) continue;
    const Money m = Money::fromSql(total);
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
  QStringList condicoes;
  QVariantList params;
  if (periodo) condicoes << condicaoPeriodo(QStringLiteral("ped_Data"), *periodo, params);
  if (forma != kTodos) {
    condicoes << QStringLiteral("ped_Forma_Pagamento = ?");
    params << forma;
  }
  QString sql = QStringLiteral("SELECT ped_Forma_Pagamento, ") + kCentavosPedido + QStringLiteral(" FROM TB_Pedido");
  if (!condicoes.isEmpty()) sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
  TabelaRelatorio t;
  t.colunas = {QStringLiteral("ped_Forma_Pagamento"), QStringLiteral("SomaDeped_total")};
  for (const Grupo& g : agrupa(sql, params, 1))
    t.linhas << QVariantList{g.chaves[0],
                             g.temSoma[0] ? QVariant(Money::fromCents(g.somas[0]).toDouble()) : QVariant()};
  return t;
}

QStringList entregadores() { return lista(QStringLiteral("SELECT ent_Nome FROM TB_Entregador ORDER BY ent_Nome")); }

TabelaRelatorio dadosEntregador(const std::optional<Periodo>& periodo, const QString& nome) {
  QStringList condicoes;
  QVariantList params;
  bool tudo = true;
  if (periodo) condicoes << condicaoPeriodo(QStringLiteral("ped_Data"), *periodo, params, &tudo);
  if (nome != kTodos) {
    condicoes << QStringLiteral("ped_Entregador = ?");
    params << nome;
  }
  QString sql = QStringLiteral("SELECT ped_Ono, ped_Entregador, ped_Status, ped_Total FROM TB_Pedido");
  if (!condicoes.isEmpty()) sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
  // By name, then order number, sorted here.
  TabelaRelatorio t = consulta(sql + (tudo ? QStringLiteral(" ORDER BY ped_Ono") : QString()), params);
  ordenaPorPedido(t.linhas);
  if (ordenaPorTexto(t.linhas, 1)) return t;
  return consulta(sql + QStringLiteral(" ORDER BY ped_Entregador, ped_Ono"), params);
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
  QVariantList params;
  QString filtro;
  if (periodo) filtro = QStringLiteral(" WHERE ") + condicaoPeriodo(QStringLiteral("ped_Data"), *periodo, params);
  std::vector<qint64> numeros;
  {
    Comando c(QStringLiteral("SELECT ped_Ono FROM TB_Pedido") + filtro, params);
    while (c.proxima()) numeros.push_back(sqlite3_column_int64(c.st(), 0));
  }
  const qint64 itens = ValorUnico(QStringLiteral("SELECT max(rowid) FROM TB_Item")).toLongLong();
  QString where = condicao.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicao;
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
  const ConjuntoPedidos pedidos(std::move(numeros));
  return agrupa(QStringLiteral("SELECT ") + colunas + QStringLiteral(", i.ite_Ono FROM TB_Item i") + where, valores,
                chaves, [&pedidos](sqlite3_stmt* st, int coluna) {
                  return sqlite3_column_type(st, coluna) == SQLITE_INTEGER &&
                         pedidos.contem(sqlite3_column_int64(st, coluna));
                });
}

}  // namespace

QStringList categoriasVendidas() {
  QStringList r;
  for (const Grupo& g :
       agrupaItens(QStringLiteral("i.ite_cat"), QStringLiteral("i.ite_cat IS NOT NULL"), {}, std::nullopt, 1))
    r << g.chaves[0].toString();
  return r;
}

TabelaRelatorio dadosVendaCategoria(const CriterioVendaCategoria& criterio) {
  QString condicao;
  QVariantList valores;
  if (!criterio.categoria.isEmpty()) {
    condicao = QStringLiteral("i.ite_cat = ?");
    valores << criterio.categoria;
  }
  const QList<Grupo> grupos =
      agrupaItens(QStringLiteral("i.ite_cat, i.ite_Nome, i.ite_Quantidade, CAST(round(i.ite_Total * 100) AS INTEGER)"),
                  condicao, valores, criterio.periodo, 2);

  TabelaRelatorio t;
  t.colunas = {QStringLiteral("ite_cat"), QStringLiteral("ite_Nome"), QStringLiteral("Quantidade"),
               QStringLiteral("Total")};
  for (const Grupo& g : grupos)
    t.linhas << QVariantList{g.chaves[0], g.chaves[1], g.temSoma[0] ? QVariant(g.somas[0]) : QVariant(),
                             g.temSoma[1] ? QVariant(Money::fromCents(g.somas[1]).toDouble()) : QVariant()};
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
