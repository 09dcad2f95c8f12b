/*
 * Declares the product export window and the function that returns it.
 */
#pragma once

#include "reports/FrmExportaDados.h"

class FrmExporta_Dados_Produto : public FrmExportaDados {
  Q_OBJECT
 public:
  FrmExporta_Dados_Produto();
};

FrmExporta_Dados_Produto* frmExporta_Dados_Produto();
