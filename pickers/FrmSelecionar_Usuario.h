#pragma once

#include "pickers/DefinicoesUsuario.h"

// The user pick dialog of the register's Editar and Deletar; the register shows
// the rights itself when Editar resumes.
class FrmSelecionar_Usuario : public DialogoUsuario {
  Q_OBJECT
 public:
  FrmSelecionar_Usuario();

 protected:
  void writeRecord(QWidget* target, const Recordset& rs) override;
};

FrmSelecionar_Usuario* frmSelecionar_Usuario();
