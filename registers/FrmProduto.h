#pragma once

#include "registers/RegisterForm.h"

class CaixaMaiusculas;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The product register (TB_Produto), a child window of the main frame. A
// product takes its category from the stored categories; its price is
// typed in the Brazilian form and stored as a number.
class FrmProduto : public RegisterForm {
  Q_OBJECT
 public:
  FrmProduto();

  QComboBox* cboCategoria = nullptr;
  QLineEdit* txtProduto = nullptr;
  QPushButton* btnTrocar = nullptr;
  QLineEdit* txtPreco = nullptr;
  CaixaMaiusculas* txtDescricao = nullptr;
  QLineEdit* txtFornecedor = nullptr;
  QLineEdit* txtRepresentante = nullptr;
  QLineEdit* mskRep_Telefone = nullptr;

  void btnTrocar_Click();

 protected:
  void LimpaCampos() override;
  bool aoIncluir() override;
  void aposEscolher(bool paraExcluir) override;
  bool validaExtra() override;
  void antesDeExcluir(qint64 chave) override;

 private:
  // Fills the category list and selects its first entry; false (after its
  // box) when there is no category.
  bool CarregaCategorias();
};

FrmProduto* frmProduto();
