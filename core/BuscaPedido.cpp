#include "core/BuscaPedido.h"

#include <limits>

#include "core/Registro.h"

namespace BuscaPedido {

namespace {

const QString kColunas = QStringLiteral(
    "SELECT ped_Ono, ped_cli_Telefone, ped_cli_Nome, ped_Data, ped_Total, ped_Status, ped_Entregador FROM TB_Pedido");
// "+": the number order must not make the planner walk the whole table
// instead of the searched column's index.
const QString kOrdem = QStringLiteral(" ORDER BY +ped_Ono DESC");

Localizar::Sql prefixo(const QString& coluna, const QString& texto) {
  Localizar::Sql s{kColunas + QStringLiteral(" WHERE "), {}};
  s.texto += Localizar::comecaComPadrao(coluna, texto, s.valores) + kOrdem;
  return s;
}

}  // namespace

Localizar::Sql porData(const QDate& data) {
  return {kColunas + QStringLiteral(" WHERE ped_Data = ?") + kOrdem, {data.toString(Qt::ISODate)}};
}

Localizar::Sql porTelefone(const QString& texto) { return prefixo(QStringLiteral("ped_cli_Telefone"), texto); }

Localizar::Sql porNome(const QString& texto) { return prefixo(QStringLiteral("ped_cli_Nome"), texto); }

Localizar::Sql porNumero(const QString& texto) {
  if (texto.isEmpty()) return {kColunas + QStringLiteral(" WHERE ped_Ono IS NOT NULL ORDER BY ped_Ono DESC"), {}};
  bool digitos = texto.size() <= 18;
  for (QChar c : texto) digitos = digitos && c >= u'0' && c <= u'9';
  if (!digitos) return {kColunas + QStringLiteral(" WHERE 0"), {}};
  const qint64 p = texto.toLongLong();
  if (texto.front() == u'0') {
    // Only the number 0 itself is written with a leading zero.
    if (p != 0 || texto.size() > 1) return {kColunas + QStringLiteral(" WHERE 0"), {}};
    return {kColunas + QStringLiteral(" WHERE ped_Ono = 0"), {}};
  }
  // The numbers written p, p0 to p9, p00 to p99...: one key range each.
  Localizar::Sql s{kColunas + QStringLiteral(" WHERE"), {}};
  qint64 de = p, ate = p;
  const qint64 limite = std::numeric_limits<qint64>::max() / 10;
  for (int k = 0;; ++k) {
    s.texto += QStringLiteral("%1 ped_Ono BETWEEN ? AND ?").arg(k ? QStringLiteral(" OR") : QString());
    s.valores << de << ate;
    if (de > limite || ate > limite - 1) break;
    de *= 10;
    ate = ate * 10 + 9;
  }
  s.texto += kOrdem;
  return s;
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
  return {QStringLiteral("SELECT i.ite_cat, i.ite_Nome, SUM(i.ite_Quantidade) AS Qtd, SUM(i.ite_Preco) AS Preco, "
                         "SUM(i.ite_Total) AS Total FROM TB_Pedido p JOIN TB_Item i ON i.ite_Ono = p.ped_Ono "
                         "WHERE p.ped_cli_Telefone = ? AND p.ped_Status <> 'CANCELADO' "
                         "GROUP BY i.ite_Nome, i.ite_cat ORDER BY 3 DESC, i.ite_cat"),
          {telefone}};
}

bool cancelado(const QVariant& status) {
  return !status.isNull() && status.toString().toUpper() == QStringLiteral("CANCELADO");
}

void Resumo::soma(const QVariant& valor, const QVariant& status) {
  ++pedidos;
  if (cancelado(status)) ++cancelados;
  if (!valor.isNull()) total += Money::fromSql(valor);
}

QString textoData(const QVariant& valor) { return Registro::textoDoValor(Registro::Tipo::Data, valor); }

QString textoReais(const QVariant& valor) { return valor.isNull() ? QString() : Money::fromSql(valor).formatReais(); }

QString textoValor(const QVariant& valor) { return valor.isNull() ? QString() : Money::fromSql(valor).format(); }

}  // namespace BuscaPedido
