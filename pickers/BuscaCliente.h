#pragma once

#include <optional>

#include "core/Cliente.h"
#include "pickers/SearchDialog.h"

class QLineEdit;
class QRadioButton;
class QTimer;

// What the client find and pick dialogs share: three search boxes
// (telephone, name, street), each with its option, the list of clients,
// and the choose that writes the client into the register. Typing waits a
// short moment before the list is rebuilt, so that a fast typist on a large
// table does not wait for every key.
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
  // The search that is waiting runs now (tests, and Enter right after typing).
  void buscaAgora();
  // Milliseconds a search waits for the next key.
  static constexpr int kEsperaBuscaMs = 150;
  // The whole table is listed in parts of this many clients: the first at
  // once, the others one by one while the dialog already answers.
  static constexpr int kLoteLista = 500;

 protected:
  BuscaCliente(const Definition& definition, bool estatisticas);

  Localizar::Sql listQuery() const override;
  void refill() override;
  void closeEvent(QCloseEvent* e) override;
  void fillRow(QTreeWidgetItem* item, const Recordset& rs) override;
  void CarregaRegistro() override;
  void writeRecord(QWidget* target, const Recordset& rs) override;

  bool m_estatisticas;

 private:
  void mudou(Cliente::Busca busca);
  Cliente::Lista opcoes() const;
  // Adds the next part of the whole table to the list.
  void continuaLista();

  Cliente::Busca m_busca = Cliente::Busca::Todos;
  QTimer* m_espera = nullptr;
  QTimer* m_continua = nullptr;
  mutable std::optional<bool> m_temResumo;  // whether the client summary table exists
};

// The columns every client dialog writes into the register.
QList<SearchDialog::Write> escritasCliente();
// The find dialog's table; the pick dialog's is made from it.
const SearchDialog::Definition& definicaoLocalizarCliente();
