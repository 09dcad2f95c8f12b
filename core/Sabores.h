#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/Money.h"

// What the flavour pickers read and compute, without their windows: the
// lists of products they show and the item that a chain of up to four
// flavours makes. The lists come from TB_Produto and TB_Categoria through
// the main connection.
namespace Sabores {

// A list entry.
struct Produto {
  QString produto;    // pro_Produto
  QString preco;      // "R$ 1.234,50"; empty when the product has no price
  QString categoria;  // pro_Categoria
};

// The category names in order, then "TODOS".
QStringList categorias();

// The products whose category begins with categoria, by name; every
// product for "TODOS", by name or (todosPorCategoria) by category and name.
QList<Produto> daCategoria(const QString& categoria, bool todosPorCategoria);

// The products whose name contains texto and whose category is categoria
// (any for "TODOS"); by name when porNome, else in the table's own order.
QList<Produto> busca(const QString& categoria, const QString& texto, bool porNome);

// Keeps flavour k (1 to 4) in strSabor<k> and dblPrecoSabor<k>.
void guardaSabor(int k, const QString& nome, Money preco);

struct Item {
  QString texto;  // the flavours' names joined by " / "
  Money preco;    // the highest of their prices
};

// Ends a chain at flavour k (2 to 4): flavours 1 to k make the item, which
// is also left in strSabor1 and dblPrecoSabor1.
Item fecha(int k);

}  // namespace Sabores
