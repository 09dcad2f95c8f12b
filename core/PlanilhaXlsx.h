#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// How a column's values are written into its cells.
enum class TipoCelula {
  Texto,     // as text, whatever the value
  Inteiro,   // a number without decimals
  Dinheiro,  // a number shown with two decimals
  Data,      // an ISO date (yyyy-MM-dd...) as a date shown dd/mm/yyyy
};

struct ColunaPlanilha {
  QString nome;  // the header text
  TipoCelula tipo = TipoCelula::Texto;
};

// An .xlsx workbook written row by row: a bold header row on its own fill,
// then data rows filled with one of two band shades, the rest of the sheet
// white, and every column as wide as its widest text. Rows past a sheet's
// last row go on in a further sheet, under the header again. Rows are
// streamed to the file as they come, so the memory used stays flat however
// many rows there are. A value that does not read as its column's type is
// written as text rather than lost; Null leaves the cell empty but filled.
class PlanilhaXlsx {
 public:
  // Fill colours, as RGB.
  static constexpr unsigned kBranco = 0xFFFFFF;
  static constexpr unsigned kCabecalho = 0xF79646;
  static constexpr unsigned kFaixa[2] = {0xE5E0EC, 0xCCC0DA};
  // The most characters a cell holds.
  static constexpr int kMaximoTexto = 32767;
  // The most rows a sheet holds, the header's among them.
  static constexpr int kMaximoLinhas = 1'048'576;

  // The workbook is created at arquivo when fecha() runs; pastaTemporaria
  // holds the row data until then; a sheet takes at most linhasPorFolha
  // rows. Throws AppError.
  PlanilhaXlsx(const QString& arquivo, QList<ColunaPlanilha> colunas, const QString& pastaTemporaria,
               int linhasPorFolha = kMaximoLinhas);
  ~PlanilhaXlsx();
  PlanilhaXlsx(const PlanilhaXlsx&) = delete;
  PlanilhaXlsx& operator=(const PlanilhaXlsx&) = delete;

  // Writes the header row (and again atop each further sheet). Throws AppError.
  void cabecalho();
  // Writes the next data row, one value per column, in band 0 or 1.
  // Throws AppError.
  void linha(const QVector<QVariant>& valores, int faixa);
  // Sets the column widths and writes the file. Throws AppError.
  void fecha();

  int folhas() const { return int(m_folhas.size()); }

 private:
  void escreveCabecalho();
  void novaFolha();
  void confere(int erro, const char* onde) const;
  void texto(int coluna, const QString& valor, lxw_format* formato);
  void largura(int coluna, double caracteres);

  QString m_arquivo;
  QByteArray m_arquivoLocal;
  QByteArray m_pastaTemporaria;
  QList<ColunaPlanilha> m_colunas;
  lxw_workbook* m_workbook = nullptr;
  lxw_worksheet* m_sheet = nullptr;
  QList<lxw_worksheet*> m_folhas;
  int m_linhasPorFolha = kMaximoLinhas;
  bool m_comCabecalho = false;
  lxw_format* m_branco = nullptr;
  lxw_format* m_cabecalho = nullptr;
  // Per band: text, integer, money and date cells.
  lxw_format* m_formatos[2][4] = {};
  QVector<double> m_larguras;
  int m_linha = 0;  // in the current sheet
  QByteArray m_utf8;
};
