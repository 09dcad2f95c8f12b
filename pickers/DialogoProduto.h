#pragma once

#include "pickers/SearchDialog.h"

class QComboBox;
class QLabel;

// What the product find and pick dialogs share: a category list ("TODOS"
// last) beside the name box. Choosing a category lists the products of it;
// typing a name lists those of exactly that category whose name begins so.
class DialogoProduto : public SearchDialog {
  Q_OBJECT
 public:
  QLabel* Label2 = nullptr;
  QComboBox* cboCategoria = nullptr;

  void cboCategoria_Click();

 protected:
  explicit DialogoProduto(const Definition& definition);
  // Loads the dialog: the categories, then every product.
  void carrega();

  Localizar::Sql listQuery() const override;
  QStringList listOrder() const override;

 private:
  void CarregaCategorias();
  bool m_porCategoria = false;
};

// The tables of the two product dialogs.
const SearchDialog::Definition& definicaoLocalizarProduto();
const SearchDialog::Definition& definicaoSelecionarProduto();
