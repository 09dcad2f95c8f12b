#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/Money.h"

// The payment dialog's methods and sums, without its window.
namespace Pagamento {

struct Metodo {
  QString imagem;       // the picture's object name
  QString caixa;        // its highlight box
  QStringList legenda;  // caption lines under the picture
  QString texto;        // method written to the order; empty for money and "Outros", which are confirmed
  QString figura;       // the picture's resource
};

// The nine methods, left to right: money first, "Outros" last.
const QList<Metodo>& metodos();

struct Nota {
  QString tag;  // its value as written on it, e.g. "0,50"
  QString figura;
};

// The five banknotes, then the five coins.
const QList<Nota>& notas();

// The change of a card, a cheque or another method.
inline const QString kSemTroco = QStringLiteral("R$ 0,00");
// Change colours (0xBBGGRR): what the operator hands back, and a shortfall.
constexpr unsigned int kCorTroco = 0xCE393E;
constexpr unsigned int kCorFalta = 0x0000FF;

// The amount box after a banknote or coin is clicked: the box's amount
// (0 when it holds none) plus the value on the picture.
QString somaNota(const QString& valor, const QString& tag);

unsigned int corTroco(Money troco);

// The order's total as the payment takes it: 0 for an empty box; nothing
// when the box holds no amount.
std::optional<Money> totalDoPedido(const QString& texto);

}  // namespace Pagamento
