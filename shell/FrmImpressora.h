#pragma once

#include "platform/Form.h"

class QComboBox;
class QPushButton;

// "Impressora": where the order ticket is printed (configuration key "6").
class FrmImpressora : public Form {
  Q_OBJECT
 public:
  FrmImpressora();

  // Typed names are upper-cased; the list offers the printers the system knows.
  QComboBox* txtImpressora;
  QPushButton* btnAdicionar;

  void btnAdicionar_Click();

 private:
  void Form_Load();
};

FrmImpressora* frmImpressora();
