#pragma once

#include "registers/RegisterForm.h"

class QLabel;
class QLineEdit;

// The category register (TB_Categoria), a child window of the main frame.
// A category that products use cannot be deleted, and a new name reaches
// its products in the same transaction.
class FrmCategoria : public RegisterForm {
  Q_OBJECT
 public:
  FrmCategoria();

  QLabel* Label1 = nullptr;
  QLineEdit* txtCategoria = nullptr;

 protected:
  void antesDeAlterar(qint64 chave) override;
  void antesDeExcluir(qint64 chave) override;
};

FrmCategoria* frmCategoria();
