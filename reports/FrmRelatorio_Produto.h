#pragma once

#include "reports/FrmRelatorio.h"

// The product list, in the order of the option clicked.
class FrmRelatorio_Produto : public FrmRelatorio {
  Q_OBJECT
 public:
  FrmRelatorio_Produto();

  QRadioButton* optCodigo = nullptr;
  QRadioButton* optCategoria = nullptr;
  QRadioButton* optProduto = nullptr;
  QRadioButton* optPreco = nullptr;

 protected:
  void GeraRelatorio() override;
  void Form_Activate() override;
};

FrmRelatorio_Produto* frmRelatorio_Produto();
