#pragma once

// The order search, the order query and the client history without their
// windows: the list queries, the order with its items, the history's
// summary and the products a client orders most.
//
// Typed texts are bound values. In the telephone and name boxes "%" matches
// any run of characters and "_" any one, as the operators use them; the
// part before the first of them is also given as a range of the column's
// collation so that the column's index does the narrowing on a large table.

#include <QDate>
#include <QString>
#include <QVariant>

#include "core/Localizar.h"
#include "core/Money.h"

namespace BuscaPedido {

// Each list query returns ped_Ono, ped_cli_Telefone, ped_cli_Nome,
// ped_Data, ped_Total, ped_Status and ped_Entregador, highest number first.

// The orders of one day.
Localizar::Sql porData(const QDate& data);
// The orders whose telephone text begins with prefixo (every order with a
// telephone when it is empty).
Localizar::Sql porTelefone(const QString& prefixo);
// The same by client name; letter case and accents do not count.
Localizar::Sql porNome(const QString& prefixo);
// The orders whose number, written in decimal, begins with prefixo: "1"
// finds 1, 10 to 19, 100 to 199... A text with anything but digits finds
// nothing; an empty one finds every order.
Localizar::Sql porNumero(const QString& prefixo);

// The order with the name of the user who took it (usu_Nome, Null when that
// user is gone); no row when there is no such order.
Localizar::Sql pedido(qint64 numero);
// The order's items in the order they were stored.
Localizar::Sql itens(qint64 numero);

// The products ordered under exactly that telephone, cancelled orders left
// out: ite_cat, ite_Nome, Qtd, Preco, Total, the largest quantity first,
// then by category.
Localizar::Sql topProdutos(const QString& telefone);

// A status counts as cancelled in any letter case.
bool cancelado(const QVariant& status);

// The summary rows of a client's history, added up over the listed orders.
struct Resumo {
  Money total;  // a Null total counts as nothing
  int pedidos = 0;
  int cancelados = 0;
  void soma(const QVariant& total, const QVariant& status);
};

// The texts the list shows: a stored date as dd/MM/yyyy, an amount as
// "R$ 1.234,50" or "1.234,50"; Null gives the empty text.
QString textoData(const QVariant& valor);
QString textoReais(const QVariant& valor);
QString textoValor(const QVariant& valor);

}  // namespace BuscaPedido
