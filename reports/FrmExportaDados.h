#pragma once

#include <QPointer>
#include <atomic>
#include <optional>

#include "core/AppError.h"
#include "core/Exportacao.h"
#include "platform/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

// The window of one spreadsheet export: a button that writes the workbook,
// a progress bar and the count of rows written; the order export adds the
// period. The rows are written, and counted for the bar, outside the user
// interface's thread, both at once, so the window answers from the click on
// and its count moves from the first row; it cannot be closed until the rows
// are written.
class FrmExportaDados : public Form {
  Q_OBJECT
 public:
  explicit FrmExportaDados(const DefinicaoExportacao& definicao);
  ~FrmExportaDados() override;

  QLabel* Label9;
  QPushButton* btnExportar;
  QProgressBar* pb1;
  QLabel* lblReg;
  // The order export only.
  QGroupBox* Frame1 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* mskData_Inicio = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* mskData_Fim = nullptr;

  void btnExportar_Click();
  bool exportando() const { return m_trabalho != nullptr; }

 protected:
  bool queryUnload() override;

 private:
  void ExportaExcel();
  // The period's date when the box holds one; otherwise the message, the
  // box emptied and focused.
  std::optional<QDate> confereData(QLineEdit* caixa, const QString& vazia, const QString& incorreta);
  void atualizaProgresso();
  void terminou();

  const DefinicaoExportacao& m_definicao;
  QThread* m_trabalho = nullptr;
  QThread* m_contagem = nullptr;
  std::atomic<qint64> m_total{-1};  // the rows to write; -1 until counted
  QTimer* m_relogio = nullptr;
  std::atomic<qint64> m_progresso{0};
  std::atomic<bool> m_cancelar{false};
  ResultadoExportacao m_resultado;
  std::optional<AppError> m_erro;
};
