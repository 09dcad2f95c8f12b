#pragma once

#include "core/UltimoBackup.h"
#include "platform/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Cópia de Segurança": copies the database to a folder the user picks and
// puts a chosen copy back in its place.
class FrmBackup : public Form {
  Q_OBJECT
 public:
  FrmBackup();

  QGroupBox* fra_back;
  QLineEdit* Dir1;           // the destination folder
  QToolButton* btnProcurar;  // chooses it
  QPushButton* btnSalvar;
  QPushButton* btnRestaurar;
  QPushButton* btnCancelar;
  QGroupBox* fra_last;
  QLabel* lbl_ultimaData;
  QLabel* lbl_ultimaHora;
  QLabel* lbl_destino;
  QLabel* lbl_Status;

  void btnProcurar_Click();
  void btnSalvar_Click();
  void btnRestaurar_Click();
  void btnCancelar_Click();

 private:
  void Form_Load();

  UltimoBackup m_ultimo;  // as read when the window opened
};

FrmBackup* frmBackup();
