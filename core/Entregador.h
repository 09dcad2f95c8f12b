#pragma once

// The delivery-person register's table and the query of its dialogs.
// Outside the register a delivery person is known by name; the register
// and its dialogs go by the key.

#include <QString>

#include "core/Dados.h"
#include "core/Localizar.h"
#include "core/Registro.h"

namespace Entregador {

// An edit marks the row for the online copy, as the other registers do.
const Registro::Tabela& tabela();
// Key, name and telephone, in key order, narrowed by name.
const Localizar::Consulta& consulta();

// True when the delivery person keyed chave is still stored.
bool existe(qint64 chave, const QString& conexao = kCnAuxiliar);

}  // namespace Entregador
