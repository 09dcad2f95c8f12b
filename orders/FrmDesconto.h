#pragma once

#include "platform/Form.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A discount by value or by percentage of the order's total, written into
// the order window's item boxes as an item with a negative price; the
// order window's "&Adicionar" then adds it. Not modal: the order may change
// while it is open, and a percentage is taken of the total at that moment.
class FrmDesconto : public Form {
  Q_OBJECT
 public:
  static constexpr int kMaximoDetalhe = 144;

  FrmDesconto();

  QLineEdit* txtValor_Desconto = nullptr;
  QLineEdit* txtPc_Desconto = nullptr;
  QPlainTextEdit* txtDetalhe = nullptr;
  QPushButton* btnAdicionar = nullptr;

 private:
  void btnAdicionar_Click();
};

// The global instance, loaded on first use.
FrmDesconto* frmDesconto();
