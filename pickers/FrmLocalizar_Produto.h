#pragma once

#include "pickers/DialogoProduto.h"

// The product find dialog: shows the chosen product, its category
// included, in the register.
class FrmLocalizar_Produto : public DialogoProduto {
  Q_OBJECT
 public:
  FrmLocalizar_Produto();

 protected:
  void writeRecord(QWidget* target, const Recordset& rs) override;
};

FrmLocalizar_Produto* frmLocalizar_Produto();
