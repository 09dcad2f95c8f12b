#pragma once

#include "platform/Form.h"

class QPlainTextEdit;
class QPushButton;

// The order's free message: up to 144 characters in capitals, a line break
// counting as two (CR LF), handed to strMensagemPedido by "&Adicionar".
class FrmMensagem : public Form {
  Q_OBJECT
 public:
  static constexpr int kMaximo = 144;

  FrmMensagem();

  // Length of a message as stored: each line break counts as CR LF.
  static int comprimento(const QString& texto);
  // The box's text as the order keeps it, line breaks written CR LF.
  QString mensagem() const;

  QPlainTextEdit* txtMensagem = nullptr;
  QPushButton* btnAdicionar = nullptr;

 signals:
  // The window has closed, whichever way (Adicionar, Esc, its close picture,
  // the order window's Limpar).
  void fechada();

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Centred by the chrome at each activation, and brought to the front.
  void Form_Activate() override;

 private:
  void btnAdicionar_Click();
};

// The global instance, loaded on first use.
FrmMensagem* frmMensagem();
