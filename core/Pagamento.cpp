/*
 * Holds the payment dialog's fixed tables of methods and notes, and the small sums it does on
 * amount texts. Both lists are built on the first call and returned by reference afterwards. The
 * sums go through Money, so texts like "R$ 1.234,50" and "0,50" add in whole cents.
 */
#include "core/Pagamento.h"

namespace Pagamento {

const QList<Metodo>& metodos() {
  static const QList<Metodo> lista = {
      {"imgDinheiro", "shpDinheiro", {"Dinheiro"}, {}, ":/orders/pagamento/dinheiro.svg"},
      {"imgMaster", "shpMaster", {"Master", "Débito"}, "MASTERCARD", ":/orders/pagamento/master.svg"},
      {"imgVisa", "shpVisa", {"Visa", "Débito"}, "VISA", ":/orders/pagamento/visa.svg"},
      {"imgMasterCrédito",
       "shpMasterCredito",
       {"Master", "Crédito"},
       "MASTERCARD CRÉDITO",
       ":/orders/pagamento/master.svg"},
      {"imgVisaCredito", "shpVisaCredito", {"Visa", "Crédito"}, "VISA CRÉDITO", ":/orders/pagamento/visa.svg"},
      {"imgAmex", "shpAmex", {"Amex"}, "AMERICAN EXPRESS", ":/orders/pagamento/amex.svg"},
      {"imgElo", "shpElo", {"Elo"}, "ELO", ":/orders/pagamento/elo.svg"},
      {"imgCheque", "shpCheque", {"Cheque"}, "CHEQUE", ":/orders/pagamento/cheque.svg"},
      {"imgOutros", "shpOutros", {"Outros"}, {}, ":/orders/pagamento/outros.svg"},
  };
  return lista;
}

const QList<Nota>& notas() {
  // Coins are written as amounts too; "1" parses as 1,00 when somaNota adds it.
  static const QList<Nota> lista = {
      {"5,00", ":/orders/pagamento/nota5.svg"},     {"10,00", ":/orders/pagamento/nota10.svg"},
      {"20,00", ":/orders/pagamento/nota20.svg"},   {"50,00", ":/orders/pagamento/nota50.svg"},
      {"100,00", ":/orders/pagamento/nota100.svg"}, {"1", ":/orders/pagamento/moeda100.svg"},
      {"0,50", ":/orders/pagamento/moeda50.svg"},   {"0,25", ":/orders/pagamento/moeda25.svg"},
      {"0,10", ":/orders/pagamento/moeda10.svg"},   {"0,05", ":/orders/pagamento/moeda5.svg"},
  };
  return lista;
}

QString somaNota(const QString& valor, const QString& tag) {
  // An amount that does not parse counts as 0 rather than failing: "abc" plus "0,50" gives "0,50",
  // and "10,00" plus "5,00" gives "15,00".
  return (Money::parse(valor).value_or(Money()) + Money::parse(tag).value_or(Money())).format();
}

// Zero change counts as change, not as a shortfall, so an exact payment shows kCorTroco.
unsigned int corTroco(Money troco) { return troco >= Money() ? kCorTroco : kCorFalta; }

std::optional<Money> totalDoPedido(const QString& texto) {
  // Only the exactly empty text is taken as 0 here; anything else is left to Money::parse, and a
  // text it rejects gives nothing.
  if (texto.isEmpty()) return Money();
  return Money::parse(texto);
}

}  // namespace Pagamento
