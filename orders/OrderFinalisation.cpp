/*
 * Runs the order window's finalisation through the OrderWindow interface, so the checks and
 * prompts work on any window that implements it, and prints the ticket. The checks run in a fixed
 * order, each one sending the operator back to the control that lacks something and stopping. Only
 * after a yes is the order stored, numbered, reported, printed and cleared.
 */
#include "orders/OrderFinalisation.h"

#include "core/Configuracao.h"
#include "core/CupomPedido.h"
#include "core/Globals.h"
#include "core/MensagemEntregador.h"
#include "core/OrderStorage.h"
#include "orders/GeraMensagem.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PrintWait.h"
#include "ui/TrataErro.h"

namespace {
const QString kAviso = QStringLiteral("Aviso");

bool yes(const QString& question) {
  // The answer also goes to the global intResposta before it is tested.
  intResposta = qint16(MessageBox::show(question, MessageBox::YesNo | MessageBox::Information, kAviso));
  return intResposta == MessageBox::Yes;
}
}  // namespace

void finaliseOrder(OrderWindow& window) {
  // Stored without it, the order would reach the kitchen without the
  // product the operator chose.
  if (window.productWaiting()) {
    MessageBox::show(QStringLiteral("O produto escolhido ainda não foi adicionado ao pedido"), MessageBox::Information,
                     kAviso);
    window.focusAdd();
    return;
  }
  PedidoDados pedido = window.pedido();
  // A first item with an empty product counts as no items at all.
  if (pedido.itens.isEmpty() || pedido.itens.first().produto.isEmpty()) {
    MessageBox::show(QStringLiteral("Não existem produtos adicionados ao pedido"), MessageBox::Information, kAviso);
    window.openFlavourPicker();
    return;
  }
  // Payment counts as missing only when both the amount paid and the change are empty.
  if (pedido.valorPago.isEmpty() && pedido.troco.isEmpty()) {
    MessageBox::show(QStringLiteral("Informe a forma de pagamento"), MessageBox::OkOnly, QStringLiteral("Pedido"));
    window.openPayment();
    return;
  }
  if (!yes(QStringLiteral("Confirma finalização do pedido?"))) {
    MessageBox::show(QStringLiteral("Pedido não foi finalizado!!! Informe a forma de pagamento"),
                     MessageBox::Information, kAviso);
    return;
  }
  qint64 number = 0;
  // trapErrors returns false when storing fails; the function then ends before any number is shown
  // or the window is cleared.
  if (!trapErrors(QStringLiteral("frmPedido"), [&] { number = storeOrder(pedido); })) return;
  pedido.numero = QString::number(number);
  window.showOrderNumber(pedido.numero);

  const QString blanks(8, u' ');
  const QString nl = QStringLiteral("\r\n");
  MessageBox::show(QStringLiteral("Pedido..: ") + pedido.numero + blanks + nl + nl + QStringLiteral("Cliente.: ") +
                       pedido.nome + blanks + nl + QStringLiteral("Telefone: ") + pedido.telefone + blanks + nl +
                       QStringLiteral("Data....: ") + pedido.data + blanks + nl + nl +
                       QStringLiteral("Finalizado com sucesso!!!"),
                   MessageBox::Information, kAviso);
  if (yes(QStringLiteral("Deseja imprimir o cupom ?"))) {
    ImprimeCupom(pedido);
    if (yes(QStringLiteral("Deseja imprimir o cupom novamente?"))) ImprimeCupom(pedido);
  }
  geraMensagem(pedido);
  window.clearOrder();
}

bool ImprimeCupom(const PedidoDados& pedido, const OpcoesCupom& opcoes) {
  const QByteArray cupom = CupomPedido(pedido, opcoes, Clock::now());
  const TicketPrinter::Result r = PrintWait::print(strImpressora, cupom, ProgramFolder());
  // On failure the printer's code and message reach TrataErro under the context ImprimeCupom.
  if (r.ok()) return true;
  TrataErro(AppError(r.code, r.message, QStringLiteral("ImprimeCupom")));
  return false;
}
