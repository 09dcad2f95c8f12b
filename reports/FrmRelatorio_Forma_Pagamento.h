#pragma once

#include "reports/FrmRelatorio.h"

// Sales summed per payment method, for a period or all dates, for every
// method or one.
class FrmRelatorio_Forma_Pagamento : public FrmRelatorio {
  Q_OBJECT
 public:
  FrmRelatorio_Forma_Pagamento();

  QGroupBox* fraEntregador = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* cboFormaPagamento = nullptr;
  QPushButton* btnImprimir = nullptr;

 protected:
  void GeraRelatorio() override;
};

FrmRelatorio_Forma_Pagamento* frmRelatorio_Forma_Pagamento();
