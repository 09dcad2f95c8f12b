#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/Money.h"
#include "core/PedidoDados.h"

// The items and the total of the order being entered: what the order
// window's grid and total box show. Rows are numbered as on the grid: row 0
// is the header, item rows start at 1. The grid always has at least one
// item row (an empty one while there is no item). Works on the global
// counter intLinhaGrid, which the client lookup's fee row also sets.
class PedidoRascunho {
 public:
  // Header texts of the grid's design state and after a clear.
  static const QStringList kCabecalhoDesenho;
  static const QStringList kCabecalhoLimpo;

  PedidoRascunho();

  // Price x quantity, an empty text counting as 0; nothing when either is
  // not a number.
  static std::optional<Money> totalLinha(const QString& preco, const QString& quantidade);
  // A quantity text as a whole number (empty: 0); nothing when it is not one.
  static std::optional<qint64> quantidade(const QString& texto);
  // Add is allowed only when every item box holds a text.
  static bool podeAdicionar(const QString& produto, const QString& preco, const QString& quantidade,
                            const QString& precoTotal);

  const QStringList& cabecalho() const { return m_cabecalho; }
  const QList<ItemPedido>& linhas() const { return m_linhas; }
  // Rows of the grid, header included.
  int rowCount() const { return int(m_linhas.size()) + 1; }
  // The items of the order: every item row unless the grid holds only its
  // empty row.
  QList<ItemPedido> itens() const;

  // The text of the total box. Another window may write the box; the window
  // hands that text back here so that the next addition counts it.
  const QString& totalTexto() const { return m_totalTexto; }
  void setTotalTexto(const QString& texto) { m_totalTexto = texto; }

  // Appends the item: the counter goes up, the target row is currentRow when
  // that equals the counter, else a new row after the last; the rows after
  // the target are dropped. The total is the total text (empty: 0) plus the
  // item's line total. Returns the row written. Throws AppError, changing
  // nothing, when the item's line total or the total text is no amount.
  int adiciona(const ItemPedido& item, int currentRow);

  // Deletes item row r. With more than one item row its line total leaves the
  // running total; with one, the grid goes back to its design state. Throws
  // AppError, changing nothing, when the row's line total is no amount.
  void exclui(int r);

  // The delivery fee as the only item row; the counter becomes 2.
  void taxaEntrega(const QString& nome, const QString& quantidade, Money preco);

  // The grid after a clear: cleared header, one empty row, counter 0. The
  // total text and the running total are left to the caller.
  void limpaGrade();

  Money dblTotalPedido;    // running total, reloaded from the total text at each addition
  int intUltimaLinha = 0;  // the last item row written

 private:
  QStringList m_cabecalho;
  QList<ItemPedido> m_linhas;
  QString m_totalTexto;
};
