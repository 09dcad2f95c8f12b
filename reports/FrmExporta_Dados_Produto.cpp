/*
 * Makes the product export window from the shared export form and hands it out through globalForm
 * with a static guarded pointer.
 */
#include "reports/FrmExporta_Dados_Produto.h"

#include <QPointer>

#include "platform/FormRegistry.h"

FrmExporta_Dados_Produto::FrmExporta_Dados_Produto() : FrmExportaDados(exportacaoProduto()) {}

FrmExporta_Dados_Produto* frmExporta_Dados_Produto() {
  static QPointer<FrmExporta_Dados_Produto> p;
  return globalForm(p);
}
