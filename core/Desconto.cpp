/*
 * Builds the discount line from the dialog's texts. A readable value wins and is checked against
 * the total; otherwise a percentage, written the Brazilian way, is taken of the total. Each
 * refusal returns its Resultado with empty texts.
 */
#include "core/Desconto.h"

#include <QLocale>
#include <cmath>
#include <optional>

#include "core/Money.h"

namespace {

// A number as the Brazilian regional settings write it: "10", "12,5", "1.000".
std::optional<double> numero(const QString& texto) {
  bool ok = false;
  const double d = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto.trimmed(), &ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

namespace Desconto {

Calculo calcula(const QString& valorTexto, const QString& percentualTexto, const QString& detalhe,
                const QString& totalTexto) {
  const auto valor = Money::parse(valorTexto);
  const auto percentual = numero(percentualTexto);
  const auto total = Money::parse(totalTexto);
  if (valor) {
    // A value equal to the total passes, and an unreadable total refuses any value.
    if (*valor <= Money() || !total || *valor > *total) return {Resultado::ValorInvalido, {}, {}};
    return {Resultado::Item, detalhe, (-*valor).formatReais()};
  }
  if (!percentual) return {Resultado::SemValor, {}, {}};
  if (*percentual <= 0 || *percentual > 100) return {Resultado::PercentualInvalido, {}, {}};
  if (!total || *total <= Money()) return {Resultado::TotalZero, {}, {}};
  // For example, 12,5 of a total of 80,00 gives -10,00, and the item text is prefixed with "% ".
  return {Resultado::Item, QStringLiteral("% ") + detalhe, (-total->percent(*percentual)).formatReais()};
}

}  // namespace Desconto
