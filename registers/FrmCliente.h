#pragma once

#include "registers/RegisterForm.h"

class CamposCliente;
class ConsultaCep;
struct RespostaCep;

// The client register (TB_Cliente), a child window of the main frame. A
// client is known by the telephone: stored as nnnn-nnnn or nnnnn-nnnn,
// never shared by two clients (checked on leaving the box and again inside
// the save's transaction, when adding and when editing). Edits and deletes
// go by cli_ID.
class FrmCliente : public RegisterForm {
  Q_OBJECT
 public:
  FrmCliente();

  CamposCliente* campos = nullptr;
  QPushButton* btnCep = nullptr;

  void btnCep_Click();
  // A postal-code lookup is waiting for the service.
  bool consultandoCep() const;

 protected:
  void aplicaBotoes(Event e) override;
  void LimpaCampos() override;
  void HabilitaCampos() override;
  void DesabilitaCampos() override;
  bool aoIncluir() override;
  void aposEscolher(bool paraExcluir) override;
  bool escolhaFeita() const override;
  bool validaExtra() override;
  QList<Registro::Valor> valores() const override;
  void verificaNaGravacao(const QVariant& chave) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void mskTelefone_LostFocus();
  void BuscaCEP(const RespostaCep& resposta);
  void cancelaCep();

  ConsultaCep* m_cep = nullptr;
  QString m_digitosCep;
};

FrmCliente* frmCliente();
