#include "core/Localizar.h"

namespace Localizar {

namespace {
QString selecao(const Consulta& c) {
  return QStringLiteral("SELECT %1 FROM %2").arg(c.colunas.join(QStringLiteral(", ")), c.tabela);
}
QString ordem(const Consulta& c) { return c.ordem.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + c.ordem; }
}  // namespace

QString padraoInicio(const QString& prefixo) { return escapeLike(prefixo) + u'%'; }

QString comecaCom(const QString& coluna, const QString& prefixo, QVariantList& valores) {
  QString sql = QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(coluna);
  valores << padraoInicio(prefixo);
  if (!prefixo.isEmpty()) {
    sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(coluna);
    valores << prefixo << prefixo + QChar(0xFFFF);
  }
  return sql;
}

Sql lista(const Consulta& c) { return {selecao(c) + ordem(c), {}}; }

Sql filtro(const Consulta& c, const QString& prefixo) {
  if (prefixo.isEmpty()) return lista(c);
  return {selecao(c) + QStringLiteral(" WHERE %1 LIKE ? ESCAPE '\\'").arg(c.colunaFiltro) + ordem(c),
          {padraoInicio(prefixo)}};
}

Sql porChave(const Consulta& c, const QVariant& chave) {
  return {QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(c.tabela, c.chave), {chave}};
}

}  // namespace Localizar
