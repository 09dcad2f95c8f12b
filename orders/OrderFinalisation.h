#pragma once

#include <QString>

#include "core/CupomPedido.h"
#include "core/PedidoDados.h"

// What finalising an order needs of the order window (frmPedido).
class OrderWindow {
 public:
  virtual ~OrderWindow() = default;
  // The order as the window shows it (grid rows 1 to the last, in order).
  virtual PedidoDados pedido() const = 0;
  // lblPedido's caption, repainted at once.
  virtual void showOrderNumber(const QString& number) = 0;
  // frmSelecionar_Sabor, shown modally (no product yet).
  virtual void openFlavourPicker() = 0;
  // frmPagamento, shown modally (no payment yet).
  virtual void openPayment() = 0;
  // LimpaPedido.
  virtual void clearOrder() = 0;
  // A product chosen and not yet added waits in the item boxes.
  virtual bool productWaiting() const { return false; }
  // The keyboard on "&Adicionar", which adds the waiting product.
  virtual void focusAdd() {}
};

// The "&Finalizar" button: checks the order, asks for confirmation, stores
// it under the next number, reports it, offers the ticket (zero, one or two
// copies), puts the kitchen message on the clipboard and clears the window.
// When storing fails the error is reported and the window is left as it
// was, with no number shown.
void finaliseOrder(OrderWindow& window);

// Builds the ticket with the configured options and the current time and
// sends it to the configured printer (strImpressora). A failure is shown
// through TrataErro; false then.
bool ImprimeCupom(const PedidoDados& pedido, const OpcoesCupom& opcoes = opcoesCupomConfiguradas());
