/*
 * Declares the client export window and the function that returns it.
 */
#pragma once

#include "reports/FrmExportaDados.h"

class FrmExporta_Dados_Cliente : public FrmExportaDados {
  Q_OBJECT
 public:
  FrmExporta_Dados_Cliente();
};

FrmExporta_Dados_Cliente* frmExporta_Dados_Cliente();
