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

 protected:
  void GeraRelatorio() override;
};

FrmRelatorio_Entregador* frmRelatorio_Entregador();
