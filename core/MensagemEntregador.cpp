/*
 * Builds the plain text for the kitchen or the delivery person from an order's data, one CR LF
 * line at a time. OpcoesMensagem.pedidoGravado adds the address, the telephone, the totals and the
 * payment.
 */
#include "core/MensagemEntregador.h"

#include "core/CupomPedido.h"
#include "core/Globals.h"
#include "platform/Clock.h"

QString MensagemEntregador(const PedidoDados& p, const QDateTime& agora, const OpcoesMensagem& o) {
  const QString nl = QStringLiteral("\r\n");
  const QString tracos(48, u'-');
  const QString iguais(36, u'=');
  QString t;
  t += iguais + nl;
  t += QStringLiteral("Frumento System - Frumento v") + kVersao + nl;
  t += iguais + nl;
  t += QStringLiteral("PEDIDO: ") + p.numero + nl;
  t += QStringLiteral("CLIente: ") + p.nome.toUpper() + nl;
  t += QStringLiteral("  ") + nl;
  if (o.pedidoGravado) {
    // The street and the number are joined by one space; the complement is shown in capitals.
    t += QStringLiteral("RUA: ") + p.logradouro + u' ' + p.numeroEndereco + nl;
    t += QStringLiteral("COMPL.: ") + p.complemento.toUpper() + nl;
    t += QStringLiteral("  ") + nl;
    t += QStringLiteral("Tel: ") + p.telefone + nl;
  }
  t += tracos + nl;
  for (const ItemPedido& i : p.itens) {
    t += QStringLiteral("QTD.....:") + i.quantidade + nl;
    t += QStringLiteral("PRODUTO.: ") + i.produto + nl;
    // For an order not yet stored, hyphens follow each item; a stored order gets a single rule
    // after the list.
    if (!o.pedidoGravado) t += tracos + nl;
  }
  if (o.pedidoGravado) {
    t += tracos + nl;
    t += QStringLiteral("ITEM(S) ") + QString::number(p.itens.size()) + nl;
    t += QStringLiteral("TROCO R$ ") + p.troco + nl;
    t += QStringLiteral("TOTAL R$ ") + p.total + nl;
    t += QStringLiteral("  ") + nl;
    t += QStringLiteral("FORMA DE PAGAMENTO: ") + p.formaPagamento + nl;
    t += QStringLiteral("RECEBER: R$") + p.valorPago + nl;
    t += tracos + nl;
  }
  if (!p.mensagem.isEmpty()) {
    t += QStringLiteral("MENSAGEM") + nl;
    // Empty slices are skipped, so no blank lines appear.
    for (const QString& f : fatias48(p.mensagem))
      if (!f.isEmpty()) t += f + nl;
    t += tracos + nl;
  }
  // The date and the time are formatted separately and joined by " : ", for example "Gerado às
  // 05/03/2024 : 18:07:00".
  t += QStringLiteral("Gerado às ") + agora.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" : ") +
       agora.time().toString(QStringLiteral("HH:mm:ss")) + nl;
  return t;
}
