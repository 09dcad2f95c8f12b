#pragma once

#include "reports/FrmRelatorio.h"

// The orders per delivery person, for a period or all dates, for every
// person or one.
class FrmRelatorio_Entregador : public FrmRelatorio {
  Q_OBJECT
 public:
  FrmRelatorio_Entregador();

  QGroupBox* fraEntregador = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* cboEntregador = nullptr;
  QPushButton* btnImprimir = nullptr;

  void optTodos_Click();
  void optPeriodo_Click();
  void btnImprimir_Click();

 protected:
  void GeraRelatorio() override;

 private:
  void CarregaEntregadores();
};

FrmRelatorio_Entregador* frmRelatorio_Entregador();
