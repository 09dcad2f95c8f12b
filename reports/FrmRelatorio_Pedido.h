#pragma once

#include "reports/FrmRelatorio.h"

// Orders of a period, of a range of order numbers or all of them, sorted
// by number or by total, with the summary per payment method.
class FrmRelatorio_Pedido : public FrmRelatorio {
  Q_OBJECT
 public:
  FrmRelatorio_Pedido();

  QRadioButton* optPedido = nullptr;
  QLineEdit* txtPedido_Inicio = nullptr;
  QLineEdit* txtPedido_Final = nullptr;
  QRadioButton* optCodigo = nullptr;
  QRadioButton* optPreco = nullptr;

  void optTodos_Click() override;
  void optPeriodo_Click() override;
  void optPedido_Click();

 protected:
  void GeraRelatorio() override;
  void Form_Activate() override;

 private:
  void mostraCaixas(bool datas, bool pedidos);
  // Reads the data of the criterion and shows the report; false when no
  // order was found (the box shown under the title).
  bool imprime(const CriterioPedidos& criterio, const QString& tituloVazio);
};

FrmRelatorio_Pedido* frmRelatorio_Pedido();
