#pragma once

#include <QDateTime>
#include <QString>

#include "core/PedidoDados.h"

// The text for the kitchen or the delivery person: order number, client
// name in capitals, each item with its quantity, the order's message in
// 48-character slices, and when the text was made; CR LF after every line.
//
// The text of a stored order (the order query window's) also carries the
// address, the telephone, the totals and the payment, and closes the item
// list with one line of hyphens instead of one after each item.
struct OpcoesMensagem {
  bool pedidoGravado = false;
};
QString MensagemEntregador(const PedidoDados& pedido, const QDateTime& agora, const OpcoesMensagem& opcoes = {});
