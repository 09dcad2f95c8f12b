#pragma once

// The product register's own rules and the queries of its dialogs. A
// product stores its category's name, not its key; the dialogs list the
// products by category and by the beginning of their name, and read the
// chosen one again by its key.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/Localizar.h"
#include "core/Registro.h"

namespace Produto {

// The entry of the dialogs' category list that lists every product.
inline const QString kTodos = QStringLiteral("TODOS");

const Registro::Tabela& tabela();
// Key, category, name and price; read again by key.
const Localizar::Consulta& consulta();

// The category names in name order.
QStringList categorias();

// The products of every category whose name begins with categoria (every
// product for "TODOS"), by category.
Localizar::Sql porCategoria(const QString& categoria);
// The columns porCategoria sorts by.
QStringList ordemPorCategoria();
// The products of exactly that category (any for "TODOS") whose name
// begins with nome, in key order.
Localizar::Sql porNome(const QString& categoria, const QString& nome);

// True when the product keyed chave is still stored; on cnAuxiliar, for the
// checks inside a write transaction.
bool existe(qint64 chave, const QString& conexao = kCnAuxiliar);

}  // namespace Produto
