#pragma once

#include "registers/RegisterForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// The user register (TB_Usuario) with the two rights of each user, a child
// window of the main frame. Passwords are stored as salted hashes and never
// come back into the boxes: an edit with empty password boxes keeps the
// stored one. The operator may grant only the rights he holds himself.
class FrmUsuario : public RegisterForm {
  Q_OBJECT
 public:
  FrmUsuario();

  QGroupBox* fraData = nullptr;
  QLabel* lblData = nullptr;
  QLineEdit* txtNome = nullptr;
  QLineEdit* txtUsuario = nullptr;
  QLineEdit* txtSenha = nullptr;
  QLineEdit* txtConfirmacao = nullptr;
  QGroupBox* fraAcesso = nullptr;
  QCheckBox* ckbCadUsuarios = nullptr;
  QCheckBox* ckbRelatorio = nullptr;

 protected:
  void LimpaCampos() override;
  void aplicaBotoes(Event e) override;
  bool aoIncluir() override;
  void aposEscolher(bool paraExcluir) override;
  void mostraLinha(const Registro::Linha& linha) override;
  bool validaExtra() override;
  QList<Registro::Valor> valores() const override;
  void verificaNaGravacao(const QVariant& chave) override;
  void antesDeExcluir(qint64 chave) override;

 private:
  // Which rights boxes the logged-in user may change, read at each load.
  void direitosDoOperador();
};

FrmUsuario* frmUsuario();
