#pragma once

#include "pickers/SearchDialog.h"

// The delivery-person find dialog: shows the chosen delivery person in the
// register.
class FrmLocalizar_Entregador : public SearchDialog {
  Q_OBJECT
 public:
  FrmLocalizar_Entregador();

 protected:
  void writeRecord(QWidget* target, const Recordset& rs) override;
};

FrmLocalizar_Entregador* frmLocalizar_Entregador();
