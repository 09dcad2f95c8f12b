#pragma once

#include "core/Sincronizacao.h"
#include "platform/Form.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The online copy's window: shown modally, it runs the copy as soon as it
// is active, on a thread of its own with connections of its own (the
// window goes on painting), and closes itself when done. The user cannot
// stop the copy; a failure stays on the window with a button that closes it.
class FrmSincroniza : public Form {
  Q_OBJECT
 public:
  FrmSincroniza();

  // The whole run: the copy of every table, then the window unloads.
  void SincronizaDados();
  bool falhou() const { return m_falhou; }

  QLabel* Label3;
  QLabel* lblProcesso;
  QLabel* lblTabela;
  QProgressBar* pbProcesso;
  QProgressBar* pbTabela;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* btnFechar;

 protected:
  void Form_Activate() override;
  bool queryUnload() override { return !m_copiando; }
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void mostraProgresso(const Sincronizacao::Progresso& p);
  void mostraFalha(const QString& texto);

  bool m_iniciada = false;
  bool m_copiando = false;
  bool m_falhou = false;
};

FrmSincroniza* frmSincroniza();
