#pragma once

#include "reports/FrmRelatorio.h"

// The products sold, per category, for one category or all and for a
// period or all dates. The window stays open for the next report.
class FrmRelatorio_Produto_Venda : public FrmRelatorio {
  Q_OBJECT
 public:
  FrmRelatorio_Produto_Venda();

  QGroupBox* fraProduto = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* cboCategoria = nullptr;
  QPushButton* btnImprimir = nullptr;

  void optPeriodo_Click() override;

 protected:
  void GeraRelatorio() override;
};

FrmRelatorio_Produto_Venda* frmRelatorio_Produto_Venda();
