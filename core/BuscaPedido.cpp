/*
 * Builds the SQL of the order searches: by day, telephone prefix, name prefix or decimal number
 * prefix, and the order-detail queries. Paginas holds one search and reads it by key: each page
 * goes on from the last number read. A number prefix becomes a list of key ranges. For a text
 * search, the choice between walking the numbers and sorting the matches from the column's index
 * is made on the first read and kept in m_percorre. conta and salta reuse the same condition
 * through condicao. Resumo and the texto functions format the history's rows.
 */
#include "core/BuscaPedido.h"

#include <algorithm>
#include <limits>

#include "core/Dados.h"
#include "core/Registro.h"
#include "core/Trecho.h"

namespace BuscaPedido {

namespace {

// The column order here is the one every list query and page returns.
const QString kColunas = QStringLiteral(
    "SELECT ped_Ono, ped_cli_Telefone, ped_cli_Nome, ped_Data, ped_Total, ped_Status, ped_Entregador FROM TB_Pedido");
// "+": the number order must not make the planner walk the whole table
// instead of the searched column's index.
const QString kOrdem = QStringLiteral(" ORDER BY +ped_Ono DESC");

Localizar::Sql prefixo(const QString& coluna, const QString& texto) {
  Localizar::Sql s{kColunas + QStringLiteral(" WHERE "), {}};
  // comecaComPadrao appends its bound values to s.valores and returns the matching condition text.
  s.texto += Localizar::comecaComPadrao(coluna, texto, s.valores) + kOrdem;
  return s;
}

// The key ranges of the numbers written with that beginning, highest first;
// none when no number is written so.
QList<std::pair<qint64, qint64>> faixasDoNumero(const QString& texto) {
  // At most 18 digits, so toLongLong cannot overflow.
  bool digitos = texto.size() <= 18;
  for (QChar c : texto) digitos = digitos && c >= u'0' && c <= u'9';
  if (!digitos) return {};
  // Empty text: one range that covers every key.
  if (texto.isEmpty()) return {{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}};
  const qint64 p = texto.toLongLong();
  // Only the number 0 itself is written with a leading zero.
  if (texto.front() == u'0')
    return p == 0 && texto.size() == 1 ? QList<std::pair<qint64, qint64>>{{0, 0}} : QList<std::pair<qint64, qint64>>{};
  // The numbers written p, p0 to p9, p00 to p99...: one key range each.
  QList<std::pair<qint64, qint64>> f;
  qint64 de = p, ate = p;
  const qint64 limite = std::numeric_limits<qint64>::max() / 10;
  for (;;) {
    f.prepend({de, ate});
    // The range is scaled only while de*10 and ate*10+9 stay within qint64. For "12" the ranges
    // are 12, 120–129, 1200–1299 and so on. Each one is prepended, so the widest, highest range
    // comes first.
    if (de > limite || ate > limite - 1) break;
    de *= 10;
    ate = ate * 10 + 9;
  }
  return f;
}

}  // namespace

Localizar::Sql porData(const QDate& data) {
  return {kColunas + QStringLiteral(" WHERE ped_Data = ?") + kOrdem, {data.toString(Qt::ISODate)}};
}

Localizar::Sql porTelefone(const QString& texto) { return prefixo(QStringLiteral("ped_cli_Telefone"), texto); }

Localizar::Sql porNome(const QString& texto) { return prefixo(QStringLiteral("ped_cli_Nome"), texto); }

Localizar::Sql porNumero(const QString& texto) {
  // An empty text lists every numbered order without building the full range.
  if (texto.isEmpty()) return {kColunas + QStringLiteral(" WHERE ped_Ono IS NOT NULL ORDER BY ped_Ono DESC"), {}};
  const QList<std::pair<qint64, qint64>> faixas = faixasDoNumero(texto);
  // " WHERE 0" matches nothing but still gives the result its columns.
  if (faixas.isEmpty()) return {kColunas + QStringLiteral(" WHERE 0"), {}};
  Localizar::Sql s{kColunas + QStringLiteral(" WHERE"), {}};
  for (qsizetype k = 0; k < faixas.size(); ++k) {
    // Only ranges after the first are preceded by " OR".
    s.texto += QStringLiteral("%1 ped_Ono BETWEEN ? AND ?").arg(k ? QStringLiteral(" OR") : QString());
    s.valores << faixas[k].first << faixas[k].second;
  }
  s.texto += kOrdem;
  return s;
}

Paginas Paginas::porData(const QDate& data) {
  Paginas p;
  p.m_tipo = Tipo::Data;
  p.m_condicao = QStringLiteral("ped_Data = ?");
  p.m_valores = {data.toString(Qt::ISODate)};
  return p;
}

Paginas Paginas::porTelefone(const QString& texto) {
  Paginas p;
  p.m_coluna = QStringLiteral("ped_cli_Telefone");
  p.m_texto = texto;
  p.m_condicao = Localizar::comecaComPadrao(p.m_coluna, texto, p.m_valores);
  // True when the text has characters before its first wildcard, so the column's index can narrow
  // the search.
  p.m_temInicio = !Localizar::inicioSemCuringas(texto).isEmpty();
  return p;
}

Paginas Paginas::porNome(const QString& texto) {
  Paginas p = porTelefone(texto);
  p.m_coluna = QStringLiteral("ped_cli_Nome");
  // The values are cleared because comecaComPadrao appends to them; otherwise the telephone values
  // would stay bound.
  p.m_valores.clear();
  p.m_condicao = Localizar::comecaComPadrao(p.m_coluna, texto, p.m_valores);
  return p;
}

Paginas Paginas::porNumero(const QString& texto) {
  Paginas p;
  p.m_tipo = Tipo::Numero;
  p.m_faixas = faixasDoNumero(texto);
  return p;
}

Paginas::Linhas Paginas::le(std::optional<qint64> abaixoDe, int limite, const QString& conexao) const {
  return leNoSentido(abaixoDe, limite, conexao, false);
}

Paginas::Linhas Paginas::leAcima(std::optional<qint64> acimaDe, int limite, const QString& conexao) const {
  return leNoSentido(acimaDe, limite, conexao, true);
}

Paginas::Linhas Paginas::leNoSentido(std::optional<qint64> chave, int limite, const QString& conexao,
                                     bool acima) const {
  // An empty connection name reads from kCnBanco.
  const QString cn = conexao.isEmpty() ? QString(kCnBanco) : conexao;
  // Upwards: numbers above the key, the lowest first.
  const QString alem = acima ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
  const QString sentido = acima ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  Linhas r;
  const auto junta = [&r](const Recordset& rs) {
    if (r.colunas.isEmpty()) r.colunas = rs.columns();
    r.linhas += rs.rows();
  };
  if (m_tipo == Tipo::Numero) {
    // Each range read by key from its end; the next one only when the page
    // is not yet full.
    for (qsizetype k = 0; k < m_faixas.size(); ++k) {
      // The ranges are stored highest first, so an upward read takes them from the end.
      const auto& [de, ate] = m_faixas[acima ? m_faixas.size() - 1 - k : k];
      const qint64 a = acima && chave ? std::max(de, *chave + 1) : de;
      // Each range is clipped to the far side of the key. With range 10–19 and key 15, a downward
      // read gives 10–14 and an upward read gives 16–19. A range left empty is skipped.
      const qint64 b = !acima && chave ? std::min(ate, *chave - 1) : ate;
      if (b < a) continue;
      Recordset rs(kColunas + QStringLiteral(" WHERE ped_Ono BETWEEN ? AND ? ORDER BY ped_Ono") + sentido +
                       QStringLiteral(" LIMIT ?"),
                   {a, b, limite - int(r.linhas.size())}, cn);
      junta(rs);
      if (r.linhas.size() >= limite) break;
    }
    // When every range was skipped, the page still gets its column names.
    if (r.colunas.isEmpty()) junta(Recordset(kColunas + QStringLiteral(" WHERE 0"), {}, cn));
    return r;
  }
  if (m_tipo == Tipo::Data) {
    QVariantList v = m_valores;
    QString sql = kColunas + QStringLiteral(" WHERE ") + m_condicao;
    if (chave) {
      sql += QStringLiteral(" AND ped_Ono") + alem;
      v << *chave;
    }
    junta(Recordset(sql + QStringLiteral(" ORDER BY ped_Ono") + sentido + QStringLiteral(" LIMIT ?"), v << limite, cn));
    return r;
  }
  // A text search: with many matches (a letter or two typed) the orders are
  // walked from the highest number and the page is found at once; with few,
  // the column's index (or, for a text that begins with a wildcard, the
  // substring index) gives them all and they are sorted.
  if (!m_percorre) {
    if (!m_temInicio) {
      // The substring narrowing also adds its condition to m_condicao for every later read. When
      // it cannot narrow, the numbers are walked.
      m_percorre = !estreitaPorTrechos(cn);
    } else {
      // Walks when at least m_muitos orders match. setMuitos clears this choice so that it is made
      // again.
      m_percorre = Localizar::peloMenos(QStringLiteral("TB_Pedido"), m_condicao, m_valores, m_muitos, cn);
    }
  }
  QVariantList v = m_valores;
  QString sql;
  if (*m_percorre) {
    // NOT INDEXED keeps SQLite off the searched column's index, so the walk goes by number and
    // LIMIT ends it once the page is full.
    sql = kColunas + QStringLiteral(" NOT INDEXED WHERE ") + m_condicao;
    if (chave) {
      sql += QStringLiteral(" AND ped_Ono") + alem;
      v << *chave;
    }
    sql += QStringLiteral(" ORDER BY ped_Ono") + sentido + QStringLiteral(" LIMIT ?");
  } else {
    // The page's numbers from the index alone; only their rows are read.
    sql = kColunas + QStringLiteral(" WHERE ped_Ono IN (SELECT ped_Ono FROM TB_Pedido WHERE ") + m_condicao;
    if (chave) {
      // Inside the subquery, "+" stops the number from steering the planner, so the column's index
      // picks the matching numbers. The outer query then reads only those rows.
      sql += QStringLiteral(" AND +ped_Ono") + alem;
      v << *chave;
    }
    // The outer ORDER BY is needed because IN does not keep the subquery's order.
    sql += QStringLiteral(" ORDER BY +ped_Ono") + sentido + QStringLiteral(" LIMIT ?) ORDER BY ped_Ono") + sentido;
  }
  junta(Recordset(sql, v << limite, cn));
  return r;
}

QString Paginas::condicao(QVariantList& valores) const {
  if (m_tipo != Tipo::Numero) {
    valores += m_valores;
    return m_condicao;
  }
  // A number search whose text cannot be a number matches nothing.
  if (m_faixas.isEmpty()) return QStringLiteral("0");
  QStringList l;
  for (const auto& [de, ate] : m_faixas) {
    l << QStringLiteral("ped_Ono BETWEEN ? AND ?");
    valores << de << ate;
  }
  return l.join(QStringLiteral(" OR "));
}

Paginas::Linhas Paginas::salta(qint64 posicao, int limite, const QString& conexao) const {
  QVariantList v;
  // condicao takes m_condicao as it stands, so the substring narrowing added by an earlier le is
  // included.
  const QString sql =
      kColunas + QStringLiteral(" WHERE ") + condicao(v) + QStringLiteral(" ORDER BY ped_Ono DESC LIMIT ? OFFSET ?");
  const Recordset rs(sql, v << limite << posicao, conexao.isEmpty() ? QString(kCnBanco) : conexao);
  return {rs.columns(), rs.rows()};
}

qint64 Paginas::conta(const QString& conexao) const {
  QVariantList v;
  // Every order: counted from the smallest index instead of walking the
  // whole table by number.
  const bool todos = m_tipo == Tipo::Numero && m_faixas.size() == 1 &&
                     m_faixas[0].first == std::numeric_limits<qint64>::min() &&
                     m_faixas[0].second == std::numeric_limits<qint64>::max();
  const QString sql =
      QStringLiteral("SELECT count(*) FROM TB_Pedido") + (todos ? QString() : QStringLiteral(" WHERE ") + condicao(v));
  return ValorUnico(sql, v, conexao.isEmpty() ? QString(kCnBanco) : conexao).toLongLong();
}

bool Paginas::estreitaPorTrechos(const QString& conexao) const {
  // No result means the substring index cannot narrow this text; m_condicao is then left
  // unchanged.
  const std::optional<QString> c = Trecho::estreita(Trecho::pedidos(), m_coluna, m_texto, m_muitos, conexao);
  if (!c) return false;
  const Trecho::Filtro f = Trecho::condicao(Trecho::pedidos(), QStringLiteral("ped_Ono"), *c);
  m_condicao += QStringLiteral(" AND ") + f.condicao;
  m_valores += f.valores;
  return true;
}

Localizar::Sql pedido(qint64 numero) {
  // An order stays readable when the user who took it has been deleted.
  return {QStringLiteral("SELECT p.*, u.usu_Nome FROM TB_Pedido p LEFT JOIN TB_Usuario u ON u.usu_ID = p.ped_usu_id "
                         "WHERE p.ped_Ono = ?"),
          {numero}};
}

Localizar::Sql itens(qint64 numero) {
  return {QStringLiteral("SELECT * FROM TB_Item WHERE ite_Ono = ? ORDER BY rowid"), {numero}};
}

Localizar::Sql topProdutos(const QString& telefone) {
  // ORDER BY 3 is the summed quantity, Qtd.
  return {QStringLiteral("SELECT i.ite_cat, i.ite_Nome, SUM(i.ite_Quantidade) AS Qtd, SUM(i.ite_Preco) AS Preco, "
                         "SUM(i.ite_Total) AS Total FROM TB_Pedido p JOIN TB_Item i ON i.ite_Ono = p.ped_Ono "
                         "WHERE p.ped_cli_Telefone = ? AND p.ped_Status <> 'CANCELADO' "
                         "GROUP BY i.ite_Nome, i.ite_cat ORDER BY 3 DESC, i.ite_cat"),
          {telefone}};
}

bool cancelado(const QVariant& status) {
  // A Null status is not cancelled.
  return !status.isNull() && status.toString().toUpper() == QStringLiteral("CANCELADO");
}

void Resumo::soma(const QVariant& valor, const QVariant& status) {
  ++pedidos;
  if (cancelado(status)) ++cancelados;
  // A Null total still counts as an order; it only adds nothing to total.
  if (!valor.isNull()) total += Money::fromSql(valor);
}

QString textoData(const QVariant& valor) { return Registro::textoDoValor(Registro::Tipo::Data, valor); }

// textoReais formats with formatReais and textoValor with format; both give empty text for Null.
QString textoReais(const QVariant& valor) { return valor.isNull() ? QString() : Money::fromSql(valor).formatReais(); }

QString textoValor(const QVariant& valor) { return valor.isNull() ? QString() : Money::fromSql(valor).format(); }

}  // namespace BuscaPedido
