#pragma once

// What the order query window changes in a stored order: its cancellation
// and the delivery person assigned to it. Both mark what they change for
// the online copy.

#include <QString>

namespace AcoesPedido {

enum class Situacao { NaoCadastrado, Ativo, Cancelado };

// The order's state as stored (status compared in any letter case).
// Throws AppError.
Situacao situacao(qint64 numero);

// Cancels the order in one transaction: status "CANCELADO", paid amount,
// change and total 0, and its items' quantity, price and total 0; order and
// items are marked as changed. False, with nothing changed, when the order
// is not stored. Throws AppError (nothing changed then either).
bool cancela(qint64 numero);

// Stores nome as the order's delivery person and marks the order as
// changed. True only when an order row was changed. Throws AppError.
bool atribuiEntregador(qint64 numero, const QString& nome);

}  // namespace AcoesPedido
