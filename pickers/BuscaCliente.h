#pragma once

#include <optional>

#include "core/Cliente.h"
#include "pickers/SearchDialog.h"

class QLineEdit;
class QRadioButton;

// What the client find and pick dialogs share: three search boxes
// (telephone, name, street), each with its option, the list of clients,
// and the choose that writes the client into the register. Every change of
// a box lists again; the list reads its clients a page at a time.
class BuscaCliente : public SearchDialog {
  Q_OBJECT
 public:
  QRadioButton* optTelefone = nullptr;
  QRadioButton* optNome = nullptr;
  QRadioButton* optEndereco = nullptr;
  QLineEdit* mskTelefone = nullptr;  // the base's filter box
  QLineEdit* txtNome = nullptr;
  QLineEdit* txtEndereco = nullptr;

  void optTelefone_Click();
  void optNome_Click();
  void optEndereco_Click();

 protected:
  BuscaCliente(const Definition& definition, bool estatisticas);

  Localizar::Sql listQuery() const override;
  void refill() override;
  QVariant celula(const LinhaLista& linha, int coluna, int role) const override;
  void writeRecord(QWidget* target, const Recordset& rs) override;

  bool m_estatisticas;

 private:
  void mudou(Cliente::Busca busca);
  Cliente::Lista opcoes() const;
  // The text of the box the list is searched by.
  QString textoBusca() const;

  Cliente::Busca m_busca = Cliente::Busca::Todos;
};

// The columns every client dialog writes into the register.
QList<SearchDialog::Write> escritasCliente();
// The find dialog's table; the pick dialog's is made from it.
const SearchDialog::Definition& definicaoLocalizarCliente();
