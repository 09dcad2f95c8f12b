#pragma once

#include "pickers/SearchDialog.h"

// The category pick dialog of the register's Editar and Deletar.
class FrmSelecionar_Categoria : public SearchDialog {
  Q_OBJECT
 public:
  FrmSelecionar_Categoria();
};

FrmSelecionar_Categoria* frmSelecionar_Categoria();
