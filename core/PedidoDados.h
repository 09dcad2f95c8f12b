#pragma once

#include <QList>
#include <QString>

// One order as the order window shows it, every value the text on screen.
// The ticket, the kitchen message and the storage of an order read it; the
// reprint of a stored order fills one from the tables.
struct ItemPedido {
  QString categoria;   // grid column 1 (cat_Categoria, "TAXA DE ENTREGA" for a fee)
  QString produto;     // column 2: product, flavours joined by " / ", or discount text
  QString quantidade;  // column 3
  QString preco;       // column 4, e.g. "R$ 45,50"
  QString total;       // column 5
};

struct PedidoDados {
  QString numero;     // lblPedido
  QString usuarioId;  // lblUsu_Id
  QString usuario;    // lblUsuario
  QString data;       // lblData, dd/MM/yyyy
  QString telefone;   // mskTelefone
  QString nome, tipo, logradouro, numeroEndereco, complemento, bairro, cidade, uf, cep, observacao;
  QString formaPagamento, valorPago, troco, total;
  QString mensagem;  // strMensagemPedido
  QList<ItemPedido> itens;
};
