#pragma once

// A small pizzeria's orders for the follow-up tests: telephones that begin
// one another, names in both cases with accents, cancelled orders in both
// cases, Null values, and items under two categories of one name.

#include <QStringList>

#include "core/Dados.h"
#include "tests/common/Linhas.h"

inline void pedido(int ono, const QVariant& telefone, const QVariant& nome, const char* data, const QVariant& total,
                   const char* status) {
  linhaPedido(ono, QString())
      .com("ped_cli_Telefone", telefone)
      .com("ped_cli_Nome", nome)
      .com("ped_Data", data)
      .com("ped_Total", total)
      .com("ped_Status", status)
      .com("ped_usu_id", 1)
      .com("fl_sincroniza", "N")
      .insere();
}

inline void pedidosExemplo() {
  const QVariant nulo(QMetaType::fromType<QString>());
  linhaUsuario(1, QStringLiteral("ana"), QStringLiteral("ANA MARIA"), 1).insere();
  pedido(1, "3456-7890", "JOÃO SILVA", "2026-12-13", 45.5, "CONCLUIDO");
  pedido(2, "3456-7890", "JOÃO SILVA", "2026-12-12", 30, "cancelado");
  pedido(5, "3456-7890", "JOÃO SILVA", "2026-11-30", 1234.5, "CONCLUIDO");
  pedido(6, "3456-78901", "PEDRO", "2026-11-30", 20, "CONCLUIDO");
  pedido(10, "34567890", "josé souza", "2026-12-13", 12.25, "CONCLUIDO");
  pedido(11, "3456-1111", "MARIA", "2026-12-13", 9.9, "CONCLUIDO");
  pedido(15, "9999-0000", "JO%O", "2026-12-11", 10, "CONCLUIDO");
  pedido(100, "3456-7890", "Ana", "2026-12-13", 0, "CANCELADO");
  pedido(123, nulo, nulo, "2026-12-13", 7, "CONCLUIDO");
  // Items of the telephone 3456-7890 and of its neighbours.
  linhaItem(1, "CALABRESA", 2, 45, "PIZZAS").insere();
  linhaItem(1, "COCA", 1, 8, "BEBIDAS").insere();
  linhaItem(1, "TAXA CENTRO", 1, 5, "TAXA DE ENTREGA").insere();
  linhaItem(5, "CALABRESA", 1, 45, "PIZZAS").insere();
  linhaItem(5, "COCA", 3, 8, "BEBIDAS").insere();
  linhaItem(5, "CALABRESA", 1, 20, "ESFIHAS").insere();
  linhaItem(2, "MUSSARELA", 5, 40, "PIZZAS").insere();
  linhaItem(100, "CALABRESA", 9, 45, "PIZZAS").insere();
  linhaItem(6, "PORTUGUESA", 7, 50, "PIZZAS").insere();
}

// The order numbers a list query returns, in its order.
inline QStringList numeros(const QString& sql, const QVariantList& valores) {
  QStringList l;
  Recordset rs(sql, valores, kCnAuxiliar);
  for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) l << rs.text(QStringLiteral("ped_Ono"));
  return l;
}
