/*
 * Makes the client export window from the shared export form and hands it out through globalForm
 * with a static guarded pointer.
 */
#include "reports/FrmExporta_Dados_Cliente.h"

#include <QPointer>

#include "platform/FormRegistry.h"

FrmExporta_Dados_Cliente::FrmExporta_Dados_Cliente() : FrmExportaDados(exportacaoCliente()) {}

FrmExporta_Dados_Cliente* frmExporta_Dados_Cliente() {
  static QPointer<FrmExporta_Dados_Cliente> p;
  return globalForm(p);
}
