#pragma once

#include <QString>

#include "core/PedidoDados.h"

// Replaces the clipboard's content by text; false when the clipboard does
// not hold the text afterwards (no clipboard, or another program took it).
bool copyToClipboard(const QString& text);

// Puts the message on the clipboard and tells the operator whether it is
// there. Never fails: finalisation goes on whatever happens here.
void geraMensagem(const PedidoDados& pedido, bool (*copy)(const QString&) = copyToClipboard);
