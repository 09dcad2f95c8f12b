/*
 * Builds the delivery-person pick dialog from its shared definition and lists the table from the
 * constructor.
 */
#include "pickers/FrmSelecionar_Entregador.h"

#include <QPointer>

#include "pickers/DefinicoesEntregador.h"
#include "platform/FormRegistry.h"

FrmSelecionar_Entregador* frmSelecionar_Entregador() {
  static QPointer<FrmSelecionar_Entregador> p;
  return globalForm(p);
}

FrmSelecionar_Entregador::FrmSelecionar_Entregador() : SearchDialog(definicaoSelecionarEntregador()) { Form_Load(); }

void FrmSelecionar_Entregador::writeRecord(QWidget* target, const Recordset& rs) {
  // The base write is handed to escreveEntregador as a callable, not called here.
  escreveEntregador(target, [&] { SearchDialog::writeRecord(target, rs); });
}
