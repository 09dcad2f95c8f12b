#pragma once

#include <QVariant>

#include "core/CadastroCliente.h"
#include "platform/Form.h"

class CamposCliente;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Registers a new client while an order is taken: opened modally by the
// order window for a telephone number it does not know, stores the client
// and writes the telephone and address into the order window.
class FrmCad_Cli_Ped : public Form {
  Q_OBJECT
 public:
  FrmCad_Cli_Ped();

  // This window's own insert mode; the register windows keep theirs, so
  // opening this one never switches an open register's mode.
  const QVariant& varInclusao() const { return m_varInclusao; }
  qint16 intModoCadastro() const { return m_intModoCadastro; }

  CamposCliente* campos;
  QLabel* lblTitulo;
  QGroupBox* fraCodigo;
  QLineEdit* txtCodigo;
  QGroupBox* fraTelefone;
  QLineEdit* mskTelefone;
  QLineEdit* txtNome;
  QLabel* lblRG;
  QLineEdit* txtRG;
  QComboBox* cboTipo;
  QLineEdit* txtLogradouro;
  QLineEdit* txtNumero;
  QLineEdit* txtComplemento;
  QLineEdit* txtBairro;
  QLineEdit* txtCidade;
  QComboBox* cboUF;
  QLineEdit* mskCEP;
  QPushButton* btnCep;
  QLineEdit* mskData_Nasc;
  QLineEdit* txtEmail;
  QPlainTextEdit* txtObservacao;
  QPushButton* btnSalvar;
  QPushButton* btnSair;

 protected:
  bool queryUnload() override;

 private:
  void Form_Load();
  void LimpaCampos();
  void limpaTelefone();
  void PreencheTipoLogradouro();
  void PreencheUF();
  void mskTelefone_LostFocus();
  void btnCep_Click();
  void btnSalvar_Click();
  void IncluiCliente();
  void telefoneJaCadastrado();
  ClienteNovo clienteDaTela() const;
  void copiaParaPedido(const ClienteNovo& c);

  QVariant m_varInclusao;
  qint16 m_intModoCadastro = 0;
  bool m_fechando = false;
};

FrmCad_Cli_Ped* frmCad_Cli_Ped();
