#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/PedidoDados.h"

// What the order ticket takes from the configuration.
struct OpcoesCupom {
  bool cabecalho = false;   // key "8": the header block
  QString empresa;          // key "2"
  QString enderecoEmpresa;  // key "4"
  QString telefoneEmpresa;  // key "3"
  // Marks around the total: "**" on the ticket of a new order, "*" on the
  // reprint of a stored one.
  QString marcaTotal = QStringLiteral("**");
};

// The options of the configuration record (strEmpresa, blnCabecalhoCupom...).
OpcoesCupom opcoesCupomConfiguradas();

// The order ticket: 48-column raw text in Windows-1252, CR LF line ends and
// the receipt printer's control codes. Control characters in the order's
// values are dropped (line breaks and tabs become a blank) so that no value
// can drive the printer; only the remark and the message keep their line
// breaks, printed as CR LF.
QByteArray CupomPedido(const PedidoDados& pedido, const OpcoesCupom& opcoes, const QDateTime& agora);

// Characters 1-48, 49-96 and 97-144 of a text (each may be empty); the rest
// is not printed. A character outside the basic plane counts as one.
QStringList fatias48(const QString& text);
