#pragma once

#include "platform/Form.h"

class ConsultaCep;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct RespostaCep;

// Looks an address up by postal code and writes it into the client
// registration from an order. The request runs in the background: the
// dialog stays responsive but takes no second lookup while one runs.
class FrmCep_Ped_Cad_Cli : public Form {
  Q_OBJECT

 public:
  FrmCep_Ped_Cad_Cli();
  bool ocupada() const;

  QGroupBox* fraCEP;
  QLineEdit* mskCEP;
  QPushButton* btnOk;
  QLabel* LblStatusCEP_0;
  QLabel* LblStatusCEP_1;

 protected:
  bool queryUnload() override;

 private:
  void btnOk_Click();
  void LocalizaCEPOnLine(const QString& digitos);
  void recebe(const RespostaCep& resposta);
  void conclui();
  QWidget* destino() const;

  ConsultaCep* m_consulta;
  QString m_digitos;
};

FrmCep_Ped_Cad_Cli* frmCep_Ped_Cad_Cli();
