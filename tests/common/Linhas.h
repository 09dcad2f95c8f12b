#pragma once

// Rows of the program's tables for tests: a builder per table with the
// values most tests want, each column changeable before the insert.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include "core/Dados.h"

class Linha {
 public:
  explicit Linha(QString tabela) : m_tabela(std::move(tabela)) {}
  // Sets a column (a later call for the same column replaces the value).
  Linha& com(const QString& coluna, const QVariant& valor);
  // Leaves the column out of the insert (the table's default, mostly Null).
  Linha& sem(const QString& coluna);
  // Inserts the row through cnAuxiliar. Throws AppError.
  void insere(const QString& conexao = kCnAuxiliar) const;

 private:
  QString m_tabela;
  QList<QPair<QString, QVariant>> m_valores;
};

// TB_Categoria; the key is the table's next one unless set.
Linha linhaCategoria(const QString& nome);
// TB_Produto.
Linha linhaProduto(const QString& categoria, const QString& nome, const QVariant& preco);
// TB_Cliente with an address: RUA DAS FLORES, 12, APTO 3, CENTRO, SÃO PAULO,
// SP, 01001-000, remark "PORTÃO AZUL".
Linha linhaCliente(const QString& telefone, const QString& nome);
// TB_Usuario; the password column is left to the caller (a hash).
Linha linhaUsuario(int id, const QString& usuario, const QString& nome, const QVariant& nivel);
// TB_Entregador.
Linha linhaEntregador(int id, const QString& nome, const QString& telefone);
// TB_Pedido of a client, concluded.
Linha linhaPedido(int ono, const QString& telefone);
// TB_Item of an order; the total is quantity times price.
Linha linhaItem(int ono, const QString& nome, int quantidade, double preco, const QString& categoria);
