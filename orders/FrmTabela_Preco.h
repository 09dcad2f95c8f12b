#pragma once

#include "platform/Form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTreeWidget;

// The read-only price list: every product, or those of one category, with
// its description and price.
class FrmTabela_Preco : public Form {
  Q_OBJECT
 public:
  FrmTabela_Preco();

  QLabel* lblTitulo;
  QGroupBox* fraCategoria;
  QComboBox* cboCategoria;
  QTreeWidget* lstTabela_Preco;

 protected:
  void imgClose_Click() override;

 private:
  void CarregaCategoriasTabela();
  void CarregaProdutosTabela(const QString& categoria);
};

FrmTabela_Preco* frmTabela_Preco();
