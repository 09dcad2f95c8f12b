/*
 * Supplies the product table's description and the SQL, with bound parameters, that the product
 * dialogs run; every list query reads the same four columns from kColunasProduto and matches names
 * by a prefix pattern from Localizar::padraoInicio, with backslash as the LIKE escape.
 */
#include "core/Produto.h"

#include "core/Dados.h"

namespace Produto {

namespace {
const QString kColunasProduto = QStringLiteral("SELECT pro_ID, pro_Categoria, pro_Produto, pro_Preco FROM TB_Produto");
}

const Registro::Tabela& tabela() {
  // The third field names the flag column that Registro::altera sets to 'S' on every update of a
  // product.
  static const Registro::Tabela t{QStringLiteral("TB_Produto"), QStringLiteral("pro_ID"),
                                  QStringLiteral("fl_sincroniza")};
  return t;
}

const Localizar::Consulta& consulta() {
  static const Localizar::Consulta c{QStringLiteral("TB_Produto"),
                                     {QStringLiteral("pro_ID"), QStringLiteral("pro_Categoria"),
                                      QStringLiteral("pro_Produto"), QStringLiteral("pro_Preco")},
                                     QStringLiteral("pro_Produto"),
                                     QStringLiteral("pro_ID"),
                                     QStringLiteral("pro_ID")};
  return c;
}

QStringList categorias() {
  AbreConexao();
  // cat_ID breaks ties between equal names, so the list keeps a stable order.
  Recordset rs(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria ORDER BY cat_Categoria, cat_ID"), {});
  QStringList l;
  for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) l << rs.value(QStringLiteral("cat_Categoria")).toString();
  return l;
}

QStringList ordemPorCategoria() { return {QStringLiteral("pro_Categoria"), QStringLiteral("pro_ID")}; }

Localizar::Sql porCategoria(const QString& categoria) {
  // Within a category the products come in key order.
  const QString ordem = QStringLiteral(" ORDER BY ") + ordemPorCategoria().join(QStringLiteral(", "));
  if (categoria == kTodos) return {kColunasProduto + ordem, {}};
  return {kColunasProduto + QStringLiteral(" WHERE pro_Categoria LIKE ? ESCAPE '\\'") + ordem,
          {Localizar::padraoInicio(categoria)}};
}

Localizar::Sql porNome(const QString& categoria, const QString& nome) {
  const QString padrao = Localizar::padraoInicio(nome);
  if (categoria == kTodos)
    return {kColunasProduto + QStringLiteral(" WHERE pro_Produto LIKE ? ESCAPE '\\' ORDER BY pro_ID"), {padrao}};
  // Unlike porCategoria, the category must match exactly here; the two values bind in placeholder
  // order.
  return {
      kColunasProduto + QStringLiteral(" WHERE pro_Categoria = ? AND pro_Produto LIKE ? ESCAPE '\\' ORDER BY pro_ID"),
      {categoria, padrao}};
}

bool existe(qint64 chave, const QString& conexao) {
  return ValorUnico(QStringLiteral("SELECT 1 FROM TB_Produto WHERE pro_ID = ?"), {chave}, conexao).isValid();
}

}  // namespace Produto
