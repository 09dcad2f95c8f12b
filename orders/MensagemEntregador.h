#pragma once

#include <QDateTime>
#include <QString>

#include "orders/PedidoDados.h"

// The text for the kitchen or the delivery person: order number, client
// name in capitals, each item with its quantity, the order's message in
// 48-character slices, and when the text was made; CR LF after every line.
QString MensagemEntregador(const PedidoDados& pedido, const QDateTime& agora);

// Replaces the clipboard's content by text; false when the clipboard does
// not hold the text afterwards (no clipboard, or another program took it).
bool copyToClipboard(const QString& text);

// Puts the message on the clipboard and tells the operator whether it is
// there. Never fails: finalisation goes on whatever happens here.
void geraMensagem(const PedidoDados& pedido, bool (*copy)(const QString&) = copyToClipboard);
