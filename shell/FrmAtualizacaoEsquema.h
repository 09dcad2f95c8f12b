#pragma once

#include <QDialog>
#include <optional>

#include "core/AppError.h"

class QLabel;
class QProgressBar;

// Shown while the login brings the database to the current schema: the
// step that runs and a bar of the steps. The steps run on a thread of their
// own, so the window keeps painting; it cannot be closed meanwhile.
class FrmAtualizacaoEsquema : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAtualizacaoEsquema(QWidget* parent = nullptr);

  // The bar counts a thousand for each step.
  void mostraPasso(int passo, int total, const QString& nome);
  // How far the step shown has gone, in thousandths.
  void mostraAndamento(int milesimos);

  QLabel* lblPasso = nullptr;
  QProgressBar* pbrPassos = nullptr;

  // What the update of the database `arquivo` ended with: the widening of
  // the names' failure, and a later step's.
  struct Resultado {
    std::optional<AppError> nomes;
    std::optional<AppError> passos;
  };
  // Runs the login's schema update on a connection of its own while this
  // window shows it (modal over `parent`); returns once it has ended.
  static Resultado executa(QWidget* parent, const QString& arquivo);

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool m_terminou = false;
  int m_passo = 1;
};
