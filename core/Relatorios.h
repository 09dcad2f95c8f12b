#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/Money.h"
#include "core/TabelaRelatorio.h"

// The data of the printable reports. Each report reads one snapshot of
// cnBanco (one read transaction) with its values bound by their types;
// money is summed in whole cents. A report's rows are its own copy, so a
// later query leaves an open preview as it was. Every function throws
// AppError when the database fails.

// The first and last day of a period, both included.
struct Periodo {
  QDate inicio;
  QDate fim;
};

// The date as the report windows' boxes and the reports print it.
QString dataTela(const QDate& data);

// An order number typed into a report window: digits with an optional sign,
// blanks around them ignored. Anything else is a type mismatch (AppError).
qint64 numeroPedido(const QString& texto);

// Orders (the order report).
struct CriterioPedidos {
  enum Tipo { Todos, PorPeriodo, PorPedido };
  Tipo tipo = Todos;
  Periodo periodo;
  qint64 primeiro = 0;
  qint64 ultimo = 0;
};

struct ResumoFormaPagamento {
  QString forma;
  qint64 quantidade = 0;  // orders with a total
  Money soma;
};

struct DadosPedidos {
  QList<ResumoFormaPagamento> resumo;  // by payment method, in the method's order
  qint64 pedidos = 0;
  Money total;
  TabelaRelatorio detalhe;  // ped_Ono, ped_Data, ped_Total, ped_forma_pagamento, ped_Status
};

// The orders' sort columns: "ped_Ono" or "ped_Total" (letter case ignored).
DadosPedidos dadosRelatorioPedidos(const CriterioPedidos& criterio, const QString& ordem);

// The summary captions of the order report: names, counts and sums, one
// line per payment method, each line ended by CR LF.
struct TextosResumo {
  QString formas;
  QString quantidades;
  QString somas;
};
TextosResumo textosResumo(const QList<ResumoFormaPagamento>& resumo);

// Payment methods (the payment-method report). kTodos chooses every one.
inline const QString kTodos = QStringLiteral("TODOS");
// The methods that occur in the orders, in their order.
QStringList formasPagamento();
// ped_Forma_Pagamento, SomaDeped_total: one row per method.
TabelaRelatorio dadosFormaPagamento(const std::optional<Periodo>& periodo, const QString& forma);

// Delivery persons (the delivery-person report).
QStringList entregadores();
// ped_Ono, ped_Entregador, ped_Status, ped_Total: one row per order, by name
// (orders without a delivery person first).
TabelaRelatorio dadosEntregador(const std::optional<Periodo>& periodo, const QString& nome);

// The register lists. ordem is one of the list's sort columns.
TabelaRelatorio dadosProdutos(const QString& ordem);
// mesAniversario 1-12 keeps the clients born in that month; 0 keeps all.
TabelaRelatorio dadosClientes(const QString& ordem, int mesAniversario = 0);

// Products sold per category (the category sales report).
struct CriterioVendaCategoria {
  // None: every category. The empty text is a category of its own: the
  // items stored with it (a discount entered before any product).
  std::optional<QString> categoria;
  std::optional<Periodo> periodo;
};
// The categories that occur in ordered items, in their order.
QStringList categoriasVendidas();
// ite_cat, ite_Nome, Quantidade, Total: one row per product of a category,
// by category and product.
TabelaRelatorio dadosVendaCategoria(const CriterioVendaCategoria& criterio);
// The two criterion lines the report prints.
QString textoCategoria(const CriterioVendaCategoria& criterio);
QString textoPeriodo(const CriterioVendaCategoria& criterio);
