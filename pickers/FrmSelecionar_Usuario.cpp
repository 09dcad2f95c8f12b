/*
 * Builds the user pick dialog and lists the table; the chosen row is written by SearchDialog's
 * write, then escreveAutoridade.
 */
#include "pickers/FrmSelecionar_Usuario.h"

#include <QPointer>

#include "pickers/DefinicoesUsuario.h"
#include "platform/FormRegistry.h"

FrmSelecionar_Usuario* frmSelecionar_Usuario() {
  static QPointer<FrmSelecionar_Usuario> p;
  return globalForm(p);
}

FrmSelecionar_Usuario::FrmSelecionar_Usuario() : DialogoUsuario(definicaoSelecionarUsuario()) { Form_Load(); }

void FrmSelecionar_Usuario::writeRecord(QWidget* target, const Recordset& rs) {
  SearchDialog::writeRecord(target, rs);
  // The find dialog passes true here.
  escreveAutoridade(target, rs, false);
}
