#pragma once

#include "platform/Form.h"

class QLabel;

// "Informação": whose installation this is, the product and its version,
// and the maker's contacts.
class FrmInformacoes : public Form {
  Q_OBJECT
 public:
  FrmInformacoes();

  QLabel* lblRegistro;  // the owner's name
  QLabel* lblEmpresa;   // the company's name
  QLabel* lblProductName;
  QLabel* lblVersion;

 private:
  void Form_Load();
};

FrmInformacoes* frmInformacoes();
