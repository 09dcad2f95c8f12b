#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/Money.h"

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

// A report's rows: the column names and each row's values as stored
// (whole numbers, reals, texts; anything else kept as given). A report of
// millions of rows keeps a type and 8 bytes per value, and each text
// that repeats down a column (dates, payment methods) once. Dates stay the
// stored text (yyyy-MM-dd): the columns named in datas print them as dates.
// Copies share the values until one of them adds a row.
class TabelaRelatorio {
 public:
  enum Tipo : quint8 { Nulo, Inteiro, Real, Texto, Outro };

  QStringList colunas;
  QStringList datas;

  TabelaRelatorio() = default;
  explicit TabelaRelatorio(const QStringList& nomes, const QVector<QVariantList>& linhas = {});

  int coluna(const QString& nome) const;  // -1 when missing; letter case ignored
  int linhas() const;
  // Cells: the row and column must be in range.
  Tipo tipo(int linha, int coluna) const { return Tipo(m_d->tipos[celula(linha, coluna)]); }
  qint64 inteiro(int linha, int coluna) const { return m_d->valores[celula(linha, coluna)]; }
  double real(int linha, int coluna) const;
  // Texts: cells of one column with the same index hold the same text.
  int indiceTexto(int linha, int coluna) const { return int(m_d->valores[celula(linha, coluna)]); }
  const QString& texto(int linha, int coluna) const { return m_d->textos[indiceTexto(linha, coluna)]; }
  // Null for a row or column out of range.
  QVariant valor(int linha, int coluna) const;
  QVariantList linha(int linha) const;

  // A row of values, one per column (missing ones Null).
  void acrescenta(const QVariantList& linha);
  // The next cell, row by row: a text given as UTF-8 bytes.
  void acrescentaNulo() { acrescentaCelula(Nulo, 0); }
  void acrescentaInteiro(qint64 v) { acrescentaCelula(Inteiro, v); }
  void acrescentaReal(double v);
  void acrescentaTexto(const char* utf8, int bytes);
  void acrescentaValor(const QVariant& v);
  // The rows in another order: row i is the old row ordem[i].
  TabelaRelatorio reordenada(const std::vector<int>& ordem) const;

 private:
  struct Dados {
    // Row by row; a deque grows without moving what it holds.
    std::deque<quint8> tipos;
    std::deque<qint64> valores;  // numbers, reals' bits, indexes into textos or outros
    QVector<QString> textos;
    QVector<QVariant> outros;
    // Per column, while it repeats few texts: each text's index by its bytes.
    std::vector<QHash<QByteArray, int>> indice;
    std::vector<bool> semIndice;
  };
  size_t celula(int linha, int coluna) const { return size_t(linha) * size_t(colunas.size()) + size_t(coluna); }
  Dados& escreve();
  void acrescentaCelula(Tipo tipo, qint64 valor);
  std::shared_ptr<Dados> m_d;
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
  QString categoria;  // empty: every category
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
