/*
 * Declares the order export window and the function that returns it.
 */
#pragma once

#include "reports/FrmExportaDados.h"

class FrmExporta_Dados_Pedido : public FrmExportaDados {
  Q_OBJECT
 public:
  FrmExporta_Dados_Pedido();
};

FrmExporta_Dados_Pedido* frmExporta_Dados_Pedido();
