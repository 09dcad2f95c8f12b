/*
 * Copies the kitchen or delivery message to the clipboard and tells the operator whether it got
 * there.
 */
#include "orders/GeraMensagem.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/MensagemEntregador.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

bool copyToClipboard(const QString& text) {
  // Without a QGuiApplication there is no clipboard, so the result is false.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(text);
  // Reading the clipboard back confirms the text actually landed.
  return clipboard->text() == text;
}

void geraMensagem(const PedidoDados& pedido, bool (*copy)(const QString&)) {
  // The copy's result alone picks the success or the exclamation message.
  if (copy(MensagemEntregador(pedido, Clock::now())))
    MessageBox::show(
        QStringLiteral("Mensagem Gerada com Sucesso.\r\nVincule o ENTREGADOR quando o Produto estiver pronto."),
        MessageBox::Information, QStringLiteral("Frumento"));
  else
    MessageBox::show(QStringLiteral("A mensagem não foi copiada para a área de transferência.\r\n"
                                    "Copie-a depois pela consulta do pedido."),
                     MessageBox::Exclamation, QStringLiteral("Frumento"));
}
