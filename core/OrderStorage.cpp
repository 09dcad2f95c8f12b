/*
 * Turns an order's on-screen texts into typed values and writes the order row and its item rows
 * under one Transaction. storeOrder first converts every field (date, user id, money texts,
 * quantities), so a bad text throws before any database work starts. Only then does it open the
 * transaction, take the next key inside it and prepend that key to the order's values. It then
 * inserts the order and runs one prepared item insert per item, with that key bound first. commit
 * is the last step, reached only when every insert returned without throwing.
 */
#include "core/OrderStorage.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include "core/Money.h"
#include "core/Texto.h"

namespace {

// Every conversion failure goes through this, carrying the field's name and the offending text in
// its message.
AppError typeMismatch(const QString& what, const QString& text) {
  return AppError(kErroTipo, QStringLiteral("Tipo incompatível: %1 \"%2\"").arg(what, text),
                  QStringLiteral("Frumento"));
}

// An empty or blank box gives a Null of type double, so the column gets Null rather than 0. Any
// other text must parse as Money, e.g. "R$ 1.234,50" binds as 1234.5.
QVariant money(const QString& text, const QString& what) {
  if (text.trimmed().isEmpty()) return QVariant(QMetaType::fromType<double>());
  const auto m = Money::parse(text);
  if (!m) throw typeMismatch(what, text);
  return m->toSql();
}

// A text of the window: an empty box is stored as the empty text, never as
// Null (Qt may hand an empty box over as a null string, which binds as Null).
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Quantities and the user id must be whole numbers after trimming; an empty text fails here too,
// since toLongLong reports no number for it.
QVariant whole(const QString& text, const QString& what) {
  bool ok = false;
  const qlonglong n = text.trimmed().toLongLong(&ok);
  if (!ok) throw typeMismatch(what, text);
  return n;
}

}  // namespace

qint64 storeOrder(const PedidoDados& p, const QString& conn) {
  // Every value is converted first: a bad one fails before the transaction.
  const QDate date = parseDateBr(p.data);
  // A date parseDateBr cannot read is rejected before any database work; a valid one is stored as
  // an ISO yyyy-MM-dd text.
  if (!date.isValid()) throw typeMismatch(QStringLiteral("data"), p.data);
  QVariantList order = {whole(p.usuarioId, QStringLiteral("usuário")),
                        date.toString(Qt::ISODate),
                        text(p.nome),
                        text(p.tipo),
                        text(p.logradouro),
                        text(p.numeroEndereco),
                        text(p.complemento),
                        text(p.bairro),
                        text(p.cidade),
                        text(p.uf),
                        text(p.cep),
                        text(p.observacao),
                        text(p.formaPagamento),
                        money(p.valorPago, QStringLiteral("valor pago")),
                        money(p.troco, QStringLiteral("troco")),
                        money(p.total, QStringLiteral("total")),
                        text(p.telefone),
                        text(p.mensagem)};
  // Items are converted now, in the item insert's column order after ite_Ono, so a bad quantity or
  // price also fails before the transaction opens.
  QList<QVariantList> items;
  items.reserve(p.itens.size());
  for (const ItemPedido& i : p.itens)
    items.append({text(i.produto), whole(i.quantidade, QStringLiteral("quantidade")),
                  money(i.preco, QStringLiteral("preço")), money(i.total, QStringLiteral("total do item")),
                  text(i.categoria)});

  // The next number is read inside the same transaction that writes the rows carrying it.
  Transaction t(conn);
  const qint64 number = ProximaChave(QStringLiteral("TB_Pedido"), QStringLiteral("ped_Ono"), conn);
  // The number goes first, matching ped_Ono; the 18 converted values follow in column order,
  // filling the 19 placeholders.
  order.prepend(number);
  Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_usu_id, ped_Data, ped_cli_Nome, ped_cli_Tipo, "
                         "ped_cli_Logradouro, ped_cli_Numero, ped_cli_Complemento, ped_cli_Bairro, ped_cli_Cidade, "
                         "ped_cli_UF, ped_cli_CEP, ped_cli_Observacao, ped_Forma_Pagamento, ped_Valor_Pago, ped_Troco, "
                         "ped_Total, ped_cli_Telefone, ped_Mensagem, ped_Status) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'CONCLUIDO')"),
          order, conn);
  // Prepared once on the same connection and executed once per item; database(conn, false) does
  // not try to open the connection.
  QSqlQuery insertItem(QSqlDatabase::database(conn, false));
  if (!insertItem.prepare(QStringLiteral("INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, "
                                         "ite_Total, ite_cat) VALUES (?, ?, ?, ?, ?, ?)")))
    throw dbError(insertItem.lastError());
  for (const QVariantList& item : items) {
    insertItem.bindValue(0, number);
    // Position 0 is the order number; the item's five values fill positions 1 to 5.
    for (int i = 0; i < item.size(); ++i) insertItem.bindValue(i + 1, item[i]);
    if (!insertItem.exec()) throw dbError(insertItem.lastError());
  }
  t.commit();
  return number;
}
