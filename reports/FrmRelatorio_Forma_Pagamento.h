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

  void optTodos_Click();
  void optPeriodo_Click();
  void btnImprimir_Click();

 protected:
  void GeraRelatorio() override;

 private:
  void CarregaFormasPagamento();
};

FrmRelatorio_Forma_Pagamento* frmRelatorio_Forma_Pagamento();
