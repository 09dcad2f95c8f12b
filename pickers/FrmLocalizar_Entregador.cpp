/*
 * Builds the delivery-person find dialog from its shared definition and lists the table from the
 * constructor.
 */
#include "pickers/FrmLocalizar_Entregador.h"

#include <QPointer>

#include "pickers/DefinicoesEntregador.h"
#include "platform/FormRegistry.h"

FrmLocalizar_Entregador* frmLocalizar_Entregador() {
  static QPointer<FrmLocalizar_Entregador> p;
  return globalForm(p);
}

FrmLocalizar_Entregador::FrmLocalizar_Entregador() : SearchDialog(definicaoLocalizarEntregador()) { Form_Load(); }

void FrmLocalizar_Entregador::writeRecord(QWidget* target, const Recordset& rs) {
  // The base write is not called here directly; it runs only as the callable handed to
  // escreveEntregador.
  escreveEntregador(target, [&] { SearchDialog::writeRecord(target, rs); });
}
