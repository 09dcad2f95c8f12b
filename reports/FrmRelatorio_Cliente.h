#pragma once

#include "reports/FrmRelatorio.h"

// The client list in the order of the option clicked, or the clients
// whose birthday falls in the current month.
class FrmRelatorio_Cliente : public FrmRelatorio {
  Q_OBJECT
 public:
  FrmRelatorio_Cliente();

  QRadioButton* optCodigo = nullptr;
  QRadioButton* optTelefone = nullptr;
  QRadioButton* optNome = nullptr;
  QRadioButton* optBairro = nullptr;
  QRadioButton* optAniversariante = nullptr;

 protected:
  void GeraRelatorio() override;
  void Form_Activate() override;
};

FrmRelatorio_Cliente* frmRelatorio_Cliente();
