#pragma once

#include <QPointer>

#include "platform/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Assigns a delivery person to the order shown in the order query window:
// the registered delivery persons, narrowed by the beginning of the name.
class FrmSelecionar_Entregador_Pedido : public Form {
  Q_OBJECT
 public:
  FrmSelecionar_Entregador_Pedido();

  void btnProcurar1_Click();
  // Writes the selected delivery person into the shown order; true when the
  // order was changed (the window has then closed).
  bool AtribuiEntregador();

  QLabel* Label3 = nullptr;
  QGroupBox* fraNome = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtNome = nullptr;
  QTreeWidget* lstSelecionar_Entregador_Pedido = nullptr;
  QPushButton* btnProcurar1 = nullptr;

 protected:
  void Command1_Click() override { unload(); }
  void imgClose_Click() override { unload(); }
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Form_Load();
  void CarregaLista();
};

FrmSelecionar_Entregador_Pedido* frmSelecionar_Entregador_Pedido();
