/*
 * Makes the order export window from the shared export form and hands it out through globalForm
 * with a static guarded pointer.
 */
#include "reports/FrmExporta_Dados_Pedido.h"

#include <QPointer>

#include "platform/FormRegistry.h"

FrmExporta_Dados_Pedido::FrmExporta_Dados_Pedido() : FrmExportaDados(exportacaoPedido()) {}

FrmExporta_Dados_Pedido* frmExporta_Dados_Pedido() {
  static QPointer<FrmExporta_Dados_Pedido> p;
  return globalForm(p);
}
