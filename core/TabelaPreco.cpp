#include "core/TabelaPreco.h"

#include "core/Dados.h"
#include "core/Money.h"

QStringList categoriasTabela() {
  AbreConexao();
  strSQL = QStringLiteral("SELECT DISTINCT pro_Categoria AS pro_Categoria FROM TB_Produto ORDER BY 1");
  FechaRecordset();
  rsDados.Open(strSQL);
  QStringList lista;
  for (; !rsDados.eof(); rsDados.MoveNext()) {
    const QString c = rsDados.text(QStringLiteral("pro_Categoria")).toUpper();
    if (!c.trimmed().isEmpty() && !lista.contains(c)) lista.append(c);
  }
  FechaRecordset();
  return lista;
}

QList<LinhaTabelaPreco> produtosTabela(const QString& categoria) {
  AbreConexao();
  strSQL = QStringLiteral("SELECT pro_Produto, pro_Descricao, pro_Preco, pro_Categoria FROM TB_Produto ");
  QVariantList valores;
  if (categoria != kTodasCategorias) {
    strSQL += QStringLiteral("WHERE pro_Categoria = ? ");
    valores << categoria;
  }
  strSQL += QStringLiteral("ORDER BY pro_Produto DESC");
  FechaRecordset();
  rsDados.Open(strSQL, valores);
  QList<LinhaTabelaPreco> linhas;
  linhas.reserve(rsDados.RecordCount());
  for (; !rsDados.eof(); rsDados.MoveNext()) {
    const QVariant preco = rsDados.value(QStringLiteral("pro_Preco"));
    linhas.append({rsDados.text(QStringLiteral("pro_Produto")), rsDados.text(QStringLiteral("pro_Descricao")),
                   preco.isNull() ? QString() : Money::fromSql(preco).formatReais()});
  }
  FechaRecordset();
  return linhas;
}
