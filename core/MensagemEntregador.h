#pragma once

#include <QDateTime>
#include <QString>

#include "core/PedidoDados.h"

// The text for the kitchen or the delivery person: order number, client
// name in capitals, each item with its quantity, the order's message in
// 48-character slices, and when the text was made; CR LF after every line.
QString MensagemEntregador(const PedidoDados& pedido, const QDateTime& agora);
