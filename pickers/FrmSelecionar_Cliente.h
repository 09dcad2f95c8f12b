#pragma once

#include "pickers/BuscaCliente.h"

// The client pick dialog of the register's Editar and Deletar.
class FrmSelecionar_Cliente : public BuscaCliente {
  Q_OBJECT
 public:
  FrmSelecionar_Cliente();

 protected:
  void cancel(bool byPicture) override;
};

FrmSelecionar_Cliente* frmSelecionar_Cliente();
