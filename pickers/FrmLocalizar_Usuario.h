#pragma once

#include "pickers/DefinicoesUsuario.h"

// The user find dialog: shows the chosen user, with his rights, in the register.
class FrmLocalizar_Usuario : public DialogoUsuario {
  Q_OBJECT
 public:
  FrmLocalizar_Usuario();

 protected:
  void writeRecord(QWidget* target, const Recordset& rs) override;
};

FrmLocalizar_Usuario* frmLocalizar_Usuario();
