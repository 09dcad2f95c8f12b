/*
 * Reads what is needed about one telephone number: the client's row, whether today is the
 * birthday, the latest order holding an item of category kCategoriaTaxa, and the price to offer
 * for it now. Each function runs its own query on the given connection. ultimaTaxa's result is the
 * input taxaOferecida needs.
 */
#include "core/ConsultaTelefone.h"

#include <cmath>

#include "core/Texto.h"

namespace ConsultaTelefone {

namespace {
QString texto(const Recordset& rs, const QString& coluna) { return textoCaixa(rs.value(coluna)); }

// A stored whole number as the grid shows it ("2", not "2.0").
QString numeroTexto(const QVariant& v) {
  if (v.isNull()) return {};
  bool ok = false;
  const double d = v.toDouble(&ok);
  // Whole values under 1e15 convert to qint64 exactly: 2.0 gives "2". Anything else keeps its own
  // text, so 2.5 gives "2.5".
  if (ok && std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
  return v.toString();
}
}  // namespace

QString textoCaixa(const QVariant& coluna) {
  // A Null column becomes a single blank, a non-Null value with a null string becomes "", and any
  // other value becomes its text.
  if (coluna.isNull()) return QStringLiteral(" ");
  const QString t = coluna.toString();
  return t.isNull() ? QStringLiteral("") : t;
}

std::optional<Cliente> cliente(const QString& telefone, const QString& conexao) {
  Recordset rs;
  rs.Open(QStringLiteral("SELECT * FROM TB_Cliente WHERE cli_Telefone = ?"), {telefone}, conexao);
  if (rs.RecordCount() == 0) return std::nullopt;
  Cliente c;
  c.telefone = rs.text(QStringLiteral("cli_Telefone"));
  c.nome = texto(rs, QStringLiteral("cli_Nome"));
  c.tipo = texto(rs, QStringLiteral("cli_Tipo"));
  c.logradouro = texto(rs, QStringLiteral("cli_Logradouro"));
  c.numero = texto(rs, QStringLiteral("cli_Numero"));
  c.complemento = texto(rs, QStringLiteral("cli_Complemento"));
  c.bairro = texto(rs, QStringLiteral("cli_Bairro"));
  c.cidade = texto(rs, QStringLiteral("cli_Cidade"));
  c.uf = texto(rs, QStringLiteral("cli_UF"));
  c.cep = texto(rs, QStringLiteral("cli_CEP"));
  c.observacao = texto(rs, QStringLiteral("cli_Observacao"));
  c.dataNascimento = rs.value(QStringLiteral("cli_Data_Nasc"));
  return c;
}

bool aniversario(const QVariant& dataNascimento, const QDate& hoje) {
  if (dataNascimento.isNull()) return false;
  // Three readings are tried in turn: a date value, the first ten characters as ISO (so
  // "1990-05-17 00:00:00" works), then parseDateBr. Only month and day are compared, so 29
  // February matches only in leap years.
  QDate d = dataNascimento.toDate();
  if (!d.isValid()) d = QDate::fromString(dataNascimento.toString().left(10), Qt::ISODate);
  if (!d.isValid()) d = parseDateBr(dataNascimento.toString());
  return d.isValid() && d.month() == hoje.month() && d.day() == hoje.day();
}

std::optional<UltimaTaxa> ultimaTaxa(const QString& telefone, const QString& conexao) {
  Recordset rs;
  // Each fee item name is grouped with its latest order, the latest first, so the first row is the
  // client's most recent order holding a fee item, with that item's name.
  rs.Open(QStringLiteral("SELECT MAX(ped_Ono), ite_Nome FROM TB_Pedido P, TB_Item I"
                         " WHERE ped_Ono = ite_Ono AND ped_cli_Telefone = ? AND ite_cat = ?"
                         " GROUP BY ite_Nome ORDER BY 1 DESC"),
          {telefone, kCategoriaTaxa}, conexao);
  // With no matching rows MAX can come back Null, and that counts as no fee.
  if (rs.RecordCount() == 0 || rs.value(0).isNull()) return std::nullopt;
  return UltimaTaxa{rs.value(0).toLongLong(), rs.value(1).toString()};
}

std::optional<TaxaOferecida> taxaOferecida(const UltimaTaxa& ultima, const QString& conexao) {
  // A product that is gone, or has no price, leaves today's price at 0.
  const QVariant hoje =
      ValorUnico(QStringLiteral("SELECT pro_Preco FROM TB_Produto WHERE pro_Categoria = ? AND pro_Produto = ?"),
                 {kCategoriaTaxa, ultima.nome}, conexao);
  Money preco = Money::fromSql(hoje);

  Recordset rs;
  rs.Open(QStringLiteral("SELECT ite_Nome, ite_Preco, ite_Quantidade, ite_Total FROM TB_Item"
                         " WHERE ite_cat = ? AND ite_Ono = ?"),
          {kCategoriaTaxa, ultima.pedido}, conexao);
  // The order no longer holds an item of the category: nothing to offer.
  if (rs.RecordCount() == 0) return std::nullopt;
  const Money anterior = Money::fromSql(rs.value(QStringLiteral("ite_Preco")));
  // Example: a price of 7,00 today after 6,00 before is offered as 7,00 and marked changed. A
  // price of 0 today offers 6,00, not marked as changed.
  if (preco == Money()) preco = anterior;
  return TaxaOferecida{rs.text(QStringLiteral("ite_Nome")), numeroTexto(rs.value(QStringLiteral("ite_Quantidade"))),
                       preco, preco != anterior};
}

}  // namespace ConsultaTelefone
