#pragma once

#include "pickers/SearchDialog.h"

class Recordset;

// The tables of the two user dialogs: the pick dialog is the find dialog
// with its own differences.
const SearchDialog::Definition& definicaoLocalizarUsuario();
const SearchDialog::Definition& definicaoSelecionarUsuario();

// After the listed columns are written: the register's password boxes are
// emptied (a stored password never comes back to the screen) and
// intAutoridadeCadastro takes the chosen user's level, shown in the rights
// boxes when exibe. A level that is none of 1 to 4 is taken as no right.
void escreveAutoridade(QWidget* registro, const Recordset& rs, bool exibe);

// The base of the two user dialogs: once the list has first been filled,
// every listing that follows a change of the filter shows the person's
// name in the third column, as the filtered lists have always done.
class DialogoUsuario : public SearchDialog {
  Q_OBJECT
 protected:
  using SearchDialog::SearchDialog;
  void refill() override;
  QVariant celula(const LinhaLista& linha, int coluna, int role) const override;

 private:
  bool m_listada = false;
  bool m_mostraNome = false;  // the list shown is one that follows a change of the filter
};
