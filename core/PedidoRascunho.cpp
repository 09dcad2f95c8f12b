/*
 * Keeps the order grid's rows, header and total text, with the running total in dblTotalPedido and
 * the row counter in the global intLinhaGrid. adiciona and exclui keep dblTotalPedido and the
 * total text in step. Both read amounts through Money::parse and throw AppError before any change
 * when an amount is unreadable. taxaEntrega replaces the rows and sets the total text but not
 * dblTotalPedido; limpaGrade replaces the rows and leaves both totals alone.
 */
#include "core/PedidoRascunho.h"

#include "core/AppError.h"
#include "core/Globals.h"

const QStringList PedidoRascunho::kCabecalhoDesenho = {QString(),
                                                       QStringLiteral("CATEGORIA"),
                                                       QStringLiteral("DETALHE DO ITEM"),
                                                       QStringLiteral("QTD"),
                                                       QStringLiteral("PRC UNIT."),
                                                       QStringLiteral("PRC TOTAL")};
const QStringList PedidoRascunho::kCabecalhoLimpo = {QString(),
                                                     QStringLiteral("CATEGORIA"),
                                                     QStringLiteral("PRODUTO DETALHES"),
                                                     QStringLiteral("QUANTIDADE"),
                                                     QStringLiteral("PREÇO UNIT."),
                                                     QStringLiteral("PREÇO TOTAL")};

namespace {
AppError tiposIncompativeis() {
  return AppError(kErroTipo, QStringLiteral("Tipos incompatíveis"), QStringLiteral("frmPedido"));
}

Money valor(const QString& texto) {
  const auto m = Money::parse(texto);
  if (!m) throw tiposIncompativeis();
  return *m;
}

bool vazia(const ItemPedido& i) {
  return i.categoria.isEmpty() && i.produto.isEmpty() && i.quantidade.isEmpty() && i.preco.isEmpty() &&
         i.total.isEmpty();
}
}  // namespace

// Starts in the design state: the design header and one empty item row, so rowCount is 2.
PedidoRascunho::PedidoRascunho() : m_cabecalho(kCabecalhoDesenho), m_linhas{ItemPedido{}} {}

std::optional<qint64> PedidoRascunho::quantidade(const QString& texto) {
  const QString t = texto.trimmed();
  // Empty means 0, so an empty quantity gives a line total of 0.
  if (t.isEmpty()) return 0;
  bool ok = false;
  const qint64 q = t.toLongLong(&ok);
  // Beyond this no line total fits in the amount's range.
  if (!ok || q > 1'000'000'000LL || q < -1'000'000'000LL) return std::nullopt;
  return q;
}

std::optional<Money> PedidoRascunho::totalLinha(const QString& preco, const QString& quantidadeTexto) {
  const auto q = quantidade(quantidadeTexto);
  // An empty price is 0; e.g. "R$ 45,50" with quantity "2" gives 91,00.
  const auto p = preco.isEmpty() ? std::optional<Money>(Money()) : Money::parse(preco);
  if (!q || !p) return std::nullopt;
  return *p * *q;
}

bool PedidoRascunho::podeAdicionar(const QString& produto, const QString& preco, const QString& quantidadeTexto,
                                   const QString& precoTotal) {
  return !produto.isEmpty() && !preco.isEmpty() && !quantidadeTexto.isEmpty() && !precoTotal.isEmpty();
}

QList<ItemPedido> PedidoRascunho::itens() const {
  // The lone empty row is a placeholder rather than an item, so an untouched grid gives no items.
  if (m_linhas.size() == 1 && vazia(m_linhas[0])) return {};
  return m_linhas;
}

int PedidoRascunho::adiciona(const ItemPedido& item, int currentRow) {
  // Both amounts are read before anything changes, so a throw leaves rows, counter and totals as
  // they were. The total restarts from the total text, not from dblTotalPedido, so an amount
  // another window wrote there is counted.
  const Money anterior = m_totalTexto.isEmpty() ? Money() : valor(m_totalTexto);
  const Money linha = valor(item.total);

  intLinhaGrid = qint16(intLinhaGrid + 1);
  // E.g. on a fresh grid the counter goes 0 to 1, and a current row of 1 overwrites the empty row
  // 1. With rows 1 and 2 filled and the counter at 2, a current row of 1 goes to row 3, which is
  // rowCount.
  const int r = currentRow == intLinhaGrid ? currentRow : rowCount();
  // resize keeps rows 1 to r-1, drops any row after r, and adds an empty target row when r is one
  // past the end.
  m_linhas.resize(r);  // item rows 1..r
  m_linhas[r - 1] = item;
  intUltimaLinha = r;

  dblTotalPedido = anterior + linha;
  m_totalTexto = dblTotalPedido.format();
  return r;
}

void PedidoRascunho::exclui(int r) {
  // Row 0 is the header, so r must name an existing item row.
  if (r < 1 || r >= rowCount()) return;
  if (m_linhas.size() > 1) {
    // valor may throw here, before the row or the total has changed.
    dblTotalPedido -= valor(m_linhas[r - 1].total);
    m_totalTexto = dblTotalPedido.format();
    m_linhas.removeAt(r - 1);
    if (intLinhaGrid != 0) intLinhaGrid = qint16(intLinhaGrid - 1);
    return;
  }
  // Deleting the only row resets the grid to its design state without reading any amount.
  m_linhas = {ItemPedido{}};
  dblTotalPedido = Money();
  m_totalTexto.clear();
  m_cabecalho = kCabecalhoDesenho;
  intLinhaGrid = 0;
}

void PedidoRascunho::taxaEntrega(const QString& nome, const QString& quantidadeTexto, Money preco) {
  // dblTotalPedido is not touched; the next adiciona picks up the fee from the total text set
  // here.
  intLinhaGrid = 2;
  m_linhas = {
      ItemPedido{QStringLiteral("TAXA DE ENTREGA"), nome, quantidadeTexto, preco.formatReais(), preco.formatReais()}};
  m_totalTexto = preco.formatReais();
}

void PedidoRascunho::limpaGrade() {
  m_linhas = {ItemPedido{}};
  // Uses the cleared header, unlike the design header that exclui restores.
  m_cabecalho = kCabecalhoLimpo;
  intLinhaGrid = 0;
}
