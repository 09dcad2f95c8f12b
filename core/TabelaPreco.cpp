/*
 * Reads TB_Produto on the main connection for the price list: the category choices, and the
 * products of one category or of all, with prices formatted as reais.
 */
#include "core/TabelaPreco.h"

#include "core/Dados.h"
#include "core/Money.h"

QStringList categoriasTabela() {
  AbreConexao();
  Recordset rs(QStringLiteral("SELECT DISTINCT pro_Categoria AS pro_Categoria FROM TB_Produto ORDER BY 1"), {});
  QStringList lista;
  for (; !rs.eof(); rs.MoveNext()) {
    const QString c = rs.text(QStringLiteral("pro_Categoria")).toUpper();
    // DISTINCT may keep spellings that differ only in case; upper-casing then dedupes them here,
    // and blank categories are dropped.
    if (!c.trimmed().isEmpty() && !lista.contains(c)) lista.append(c);
  }
  return lista;
}

QList<LinhaTabelaPreco> produtosTabela(const QString& categoria) {
  AbreConexao();
  QString sql = QStringLiteral("SELECT pro_Produto, pro_Descricao, pro_Preco, pro_Categoria FROM TB_Produto ");
  QVariantList valores;
  if (categoria != kTodasCategorias) {
    sql += QStringLiteral("WHERE pro_Categoria = ? ");
    valores << categoria;
  }
  sql += QStringLiteral("ORDER BY pro_Produto DESC");
  Recordset rs(sql, valores);
  QList<LinhaTabelaPreco> linhas;
  linhas.reserve(rs.RecordCount());
  for (; !rs.eof(); rs.MoveNext()) {
    const QVariant preco = rs.value(QStringLiteral("pro_Preco"));
    linhas.append({rs.text(QStringLiteral("pro_Produto")), rs.text(QStringLiteral("pro_Descricao")),
                   preco.isNull() ? QString() : Money::fromSql(preco).formatReais()});
  }
  return linhas;
}
