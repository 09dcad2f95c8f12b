#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;

// The login window: the first window of the program, and again (modally)
// after a user switch.
class FrmAutenticacao : public Form {
  Q_OBJECT
 public:
  FrmAutenticacao();

  // Brings the database to the current schema (first the item and product
  // names to 100 characters) under a window that shows the steps; a failure
  // is reported in its own box and never stops the login.
  void US_AtualizaTamanhoNomeItem();

  void imgEntrar_Click();
  void imgCancelar_Click();
  void lblVersao_Click();

  QLineEdit* txtUsuario = nullptr;
  QLineEdit* txtSenha = nullptr;
  QLabel* imgEntrar = nullptr;
  QLabel* imgCancelar = nullptr;
  QLabel* lblVersao = nullptr;
  QLabel* lblIdEmpresa = nullptr;

 protected:
  void Command1_Click() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  // Closed by the window manager (Alt+F4, the title bar): the program ends,
  // as by the cancel picture; unloads of the program's own do not.
  void closeEvent(QCloseEvent* e) override;

 private:
  void Form_Load();
  void Autentica();
  // A successful login: the splash takes over and the main window learns
  // the user's name.
  void entra(const QString& nome);
  void tentativaFalhou();
  // Ends the program: at once at the start, through the main window's exit
  // when the login came from a change of user. descarrega: the login goes
  // first.
  void terminaPrograma(bool descarrega);
  // Opens both connections when they are not open; a failure, or a file
  // that is not the program's database, is reported (naming the file) and
  // false returned.
  bool abreBanco();

  bool m_descarregando = false;  // unloaded by the program, not closed from outside
};

FrmAutenticacao* frmAutenticacao();
