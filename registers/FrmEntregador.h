#pragma once

#include "registers/RegisterForm.h"

class CaixaMaiusculas;
class QGroupBox;
class QLabel;
class QLineEdit;

// The delivery-person register (TB_Entregador), a child window of the main
// frame. The registration date is the day of Incluir and is never edited.
class FrmEntregador : public RegisterForm {
  Q_OBJECT
 public:
  FrmEntregador();

  QGroupBox* fraTelefone = nullptr;
  QLineEdit* mskTelefone = nullptr;
  QGroupBox* fraData = nullptr;
  QLabel* lblData = nullptr;
  QLineEdit* txtNome = nullptr;
  CaixaMaiusculas* txtObservacao = nullptr;

 protected:
  void LimpaCampos() override;
  void HabilitaCampos() override;
  void DesabilitaCampos() override;
  QList<Registro::Valor> valores() const override;
  void antesDeExcluir(qint64 chave) override;
};

FrmEntregador* frmEntregador();
