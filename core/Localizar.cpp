/*
 * Builds the SQL text and bound values for the find and pick dialogs from a Consulta. lista,
 * filtro and porChave each return a Sql pair that the caller runs. The pattern helpers escape or
 * keep LIKE wildcards and add a range on the column before the first wildcard. peloMenos runs its
 * count at once, over the connection it is given.
 */
#include "core/Localizar.h"

namespace Localizar {

namespace {
QString selecao(const Consulta& c) {
  return QStringLiteral("SELECT %1 FROM %2").arg(c.colunas.join(QStringLiteral(", ")), c.tabela);
}
QString ordemConsulta(const Consulta& c) {
  return c.ordem.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + c.ordem;
}
}  // namespace

QString padraoInicio(const QString& prefixo) { return escapeLike(prefixo) + u'%'; }

namespace {
// Beside LIKE, it adds a range: for inicio "ab" the values are "ab" and "ab" followed by U+FFFF.
// With an empty inicio only the LIKE is written.
QString condicaoPadrao(const QString& coluna, const QString& padrao, const QString& inicio, QVariantList& valores) {
  QString sql = QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(coluna);
  valores << padrao;
  if (!inicio.isEmpty()) {
    sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(coluna);
    valores << inicio << inicio + QChar(0xFFFF);
  }
  return sql;
}
}  // namespace

// Only the backslash is doubled, so "%" and "_" stay wildcards: "a\b_" becomes "a\\b_%".
QString padraoComCuringas(const QString& texto) {
  QString out;
  out.reserve(texto.size() + 4);
  for (QChar c : texto) {
    if (c == u'\\') out.append(u'\\');
    out.append(c);
  }
  return out + u'%';
}

// For "ab_c" this gives "ab"; for "%x" it gives an empty text, so no range is added.
QString inicioSemCuringas(const QString& texto) {
  qsizetype i = 0;
  while (i < texto.size() && texto[i] != u'%' && texto[i] != u'_') ++i;
  return texto.left(i);
}

QString comecaComPadrao(const QString& coluna, const QString& texto, QVariantList& valores) {
  return condicaoPadrao(coluna, padraoComCuringas(texto), inicioSemCuringas(texto), valores);
}

// The inner LIMIT stops the scan at n rows. n is bound after the condition's own values, matching
// the order of the "?" marks.
bool peloMenos(const QString& tabela, const QString& condicao, const QVariantList& valores, int n,
               const QString& conexao) {
  QVariantList v = valores;
  v << n;
  return ValorUnico(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT ?)").arg(tabela, condicao), v,
                    conexao)
             .toLongLong() >= n;
}

Sql lista(const Consulta& c) { return {selecao(c) + ordemConsulta(c), {}}; }

Sql filtro(const Consulta& c, const QString& prefixo) {
  if (prefixo.isEmpty()) return lista(c);
  return {selecao(c) + QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(c.colunaFiltro) + ordemConsulta(c),
          {padraoInicio(prefixo)}};
}

// The dialog's column list and order are not used here; every column of the row is read.
Sql porChave(const Consulta& c, const QVariant& chave) {
  return {QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(c.tabela, c.chave), {chave}};
}

}  // namespace Localizar
