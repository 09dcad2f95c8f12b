#pragma once

#include "pickers/SearchDialog.h"

// The category find dialog: shows the chosen category in the register.
class FrmLocalizar_Categoria : public SearchDialog {
  Q_OBJECT
 public:
  FrmLocalizar_Categoria();
};

FrmLocalizar_Categoria* frmLocalizar_Categoria();
