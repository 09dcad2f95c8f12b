#pragma once

#include "pickers/BuscaCliente.h"

// The client find dialog: lists every client with the order history, and
// shows the chosen one in the register, or, opened by the order window
// (Origem "frmPedido"), hands the chosen telephone to it.
class FrmLocalizar_Cliente : public BuscaCliente {
  Q_OBJECT
 public:
  FrmLocalizar_Cliente();

 protected:
  void CarregaRegistro() override;
  void lst_DblClick() override;

 private:
  bool paraPedido() const;
};

FrmLocalizar_Cliente* frmLocalizar_Cliente();
