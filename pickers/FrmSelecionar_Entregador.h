#pragma once

#include "pickers/SearchDialog.h"

// The delivery-person pick dialog of the register's Editar and Deletar.
class FrmSelecionar_Entregador : public SearchDialog {
  Q_OBJECT
 public:
  FrmSelecionar_Entregador();

 protected:
  void writeRecord(QWidget* target, const Recordset& rs) override;
};

FrmSelecionar_Entregador* frmSelecionar_Entregador();
