/*
 * Builds the user find dialog and lists the table; a chosen user's columns are written by
 * SearchDialog's write, then escreveAutoridade adds the rights.
 */
#include "pickers/FrmLocalizar_Usuario.h"

#include <QPointer>

#include "pickers/DefinicoesUsuario.h"
#include "platform/FormRegistry.h"

FrmLocalizar_Usuario* frmLocalizar_Usuario() {
  static QPointer<FrmLocalizar_Usuario> p;
  return globalForm(p);
}

FrmLocalizar_Usuario::FrmLocalizar_Usuario() : DialogoUsuario(definicaoLocalizarUsuario()) { Form_Load(); }

void FrmLocalizar_Usuario::writeRecord(QWidget* target, const Recordset& rs) {
  SearchDialog::writeRecord(target, rs);
  // The pick dialog passes false here.
  escreveAutoridade(target, rs, true);
}
