#pragma once

#include "orders/PedidoDados.h"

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
  p.valorPago = QStringLiteral("100,00");
  p.troco = QStringLiteral("40,10");
  p.total = QStringLiteral("59,90");
  p.itens = {{QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), QStringLiteral("1"), QStringLiteral("R$ 47,90"),
              QStringLiteral("R$ 47,90")},
             {QStringLiteral("BEBIDAS"), QStringLiteral("REFRIGERANTE LATA"), QStringLiteral("2"), QStringLiteral("R$ 6,00"),
              QStringLiteral("R$ 12,00")}};
  return p;
}
