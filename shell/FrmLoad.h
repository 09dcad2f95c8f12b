#pragma once

#include "platform/Form.h"

class QLabel;
class QProgressBar;
class QTimer;

// The splash window between the login and the main window.
class FrmLoad : public Form {
  Q_OBJECT
 public:
  FrmLoad();

  void Timer1_Timer();

  QLabel* lblProductName = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblNomeRegistro = nullptr;
  QLabel* lblEmpresa = nullptr;
  QLabel* Label2 = nullptr;
  QProgressBar* pb1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override;
  // Closed by the window manager before the main window shows: the program
  // ends, as it does when the login is cancelled.
  void closeEvent(QCloseEvent* e) override;

 private:
  void Form_Load();

  bool m_descarregando = false;
};

FrmLoad* frmLoad();
