#pragma once

// The category register's own rules: a product stores its category's name,
// so a category in use by products cannot be deleted, and a new name is
// carried to its products in the transaction that renames the category.

#include <QString>

#include "core/Localizar.h"
#include "core/Registro.h"

namespace Categoria {

const Registro::Tabela& tabela();
// The category dialogs' list: key and name, in key order, narrowed by name.
const Localizar::Consulta& consulta();

// Products whose category is the one keyed chave (0 when there is none).
int produtosDaCategoria(qint64 chave, const QString& conexao = kCnAuxiliar);

// Inside the rename's transaction: the products of the category keyed chave
// take novoNome (and are marked for the online copy). Returns the products
// changed.
int levaNomeAosProdutos(qint64 chave, const QString& novoNome, const QString& conexao = kCnAuxiliar);

}  // namespace Categoria
