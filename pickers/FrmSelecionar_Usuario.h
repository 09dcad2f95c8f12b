#pragma once

#include "pickers/SearchDialog.h"

// The user pick dialog of the register's Editar and Deletar; the register shows
// the rights itself when Editar resumes.
class FrmSelecionar_Usuario : public SearchDialog {
  Q_OBJECT
 public:
  FrmSelecionar_Usuario();

 protected:
  void writeRecord(QWidget* target, const Recordset& rs) override;
};

FrmSelecionar_Usuario* frmSelecionar_Usuario();
