#pragma once

#include <QString>

// A discount as an order item with a negative price, by value or by a
// percentage of the order's total, without the dialog's window.
namespace Desconto {

enum class Resultado {
  Item,                // the item below is ready for the order window
  SemValor,            // neither a value nor a percentage
  ValorInvalido,       // a value not above 0 or above the total
  PercentualInvalido,  // a percentage not above 0 or above 100
  TotalZero,           // a percentage of an order without a total
};

struct Calculo {
  Resultado resultado = Resultado::SemValor;
  QString produto;  // the item's text
  QString preco;    // unit price and line total, e.g. "R$ -4,55"
};

// The value wins when both boxes hold a number. Amounts are whole cents; a
// percentage rounds to the cent, halves away from zero.
Calculo calcula(const QString& valor, const QString& percentual, const QString& detalhe, const QString& total);

}  // namespace Desconto
