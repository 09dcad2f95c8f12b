#pragma once

#include "core/PedidoDados.h"

inline ItemPedido item(const char* categoria, const char* produto, const char* quantidade, const char* preco,
                       const char* total) {
  return {QString::fromUtf8(categoria), QString::fromUtf8(produto), QString::fromUtf8(quantidade),
          QString::fromUtf8(preco), QString::fromUtf8(total)};
}

// The payment boxes as the payment dialog and the items logic left them.
inline void pagamento(PedidoDados& p, const char* total, const char* pago, const char* troco) {
  p.total = QString::fromUtf8(total);
  p.valorPago = QString::fromUtf8(pago);
  p.troco = QString::fromUtf8(troco);
}

// The order most tests start from: order 125 of José da Silva taken by
// user 3 on 12/05/2016, a pizza and two cans, paid in cash.
inline PedidoDados pedidoExemplo() {
  PedidoDados p;
  p.numero = QStringLiteral("125");
  p.usuarioId = QStringLiteral("3");
  p.usuario = QStringLiteral("MARIA SOUZA");
  p.data = QStringLiteral("12/05/2016");
  p.telefone = QStringLiteral("3333-4444");
  p.nome = QStringLiteral("José da Silva");
  p.tipo = QStringLiteral("RUA");
  p.logradouro = QStringLiteral("DAS OLIVEIRAS");
  p.numeroEndereco = QStringLiteral("100");
  p.complemento = QStringLiteral("APTO 12");
  p.bairro = QStringLiteral("CENTRO");
  p.cidade = QStringLiteral("SÃO PAULO");
  p.uf = QStringLiteral("SP");
  p.cep = QStringLiteral("01234-567");
  p.formaPagamento = QStringLiteral("Dinheiro");
  pagamento(p, "59,90", "100,00", "40,10");
  p.itens = {item("PIZZAS", "CALABRESA", "1", "R$ 47,90", "R$ 47,90"),
             item("BEBIDAS", "REFRIGERANTE LATA", "2", "R$ 6,00", "R$ 12,00")};
  return p;
}
