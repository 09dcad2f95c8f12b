#pragma once

#include <QString>

#include "core/Dados.h"
#include "core/PedidoDados.h"

// Stores an order as the next order number: the order row ("CONCLUIDO")
// and one item row per grid line, in one transaction, the number (last
// stored + 1, or 1) taken inside it, so that two counters never share a
// number and a failure leaves no row. Money texts ("R$ 1.234,50", an empty
// box stored as Null) and the dd/MM/yyyy date are converted before anything
// is written; texts are stored as shown, an empty one as the empty text.
// The order's own number is not read. Returns the new number; throws
// AppError.
qint64 storeOrder(const PedidoDados& order, const QString& connection = kCnAuxiliar);
