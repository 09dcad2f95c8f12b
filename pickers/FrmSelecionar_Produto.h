#pragma once

#include "pickers/DialogoProduto.h"

// The product pick dialog of the register's Editar and Deletar; the
// register reads the category itself.
class FrmSelecionar_Produto : public DialogoProduto {
  Q_OBJECT
 public:
  FrmSelecionar_Produto();
};

FrmSelecionar_Produto* frmSelecionar_Produto();
