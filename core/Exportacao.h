#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <atomic>

#include "core/Dados.h"
#include "core/PlanilhaXlsx.h"

// The spreadsheet exports of clients, products and the orders of a period:
// one table per export, read and written by the same procedure.
struct DefinicaoExportacao {
  QString janela;   // the window's name
  QString rotulo;   // the window's title label
  QString arquivo;  // the workbook's file name in the export folder
  QString tabelas;  // FROM clause
  QString filtro;   // WHERE clause with '?' for the period, or empty
  QString ordem;    // ORDER BY clause: the rows of one band come together
  // Header text, SQL expression and cell type of each column, in order.
  struct Coluna {
    QString nome;
    QString expressao;
    TipoCelula tipo;
  };
  QList<Coluna> colunas;
  int chave = 0;  // the column whose value changes the band
  bool periodo = false;
  QString tituloSucesso;
  QString tituloVazio;
  QString mensagemVazio;

  QString sqlContagem() const;
  QString sqlLinhas() const;
  QList<ColunaPlanilha> colunasPlanilha() const;
};

const DefinicaoExportacao& exportacaoCliente();
const DefinicaoExportacao& exportacaoProduto();
const DefinicaoExportacao& exportacaoPedido();

// The bound values of an export's filter: the period's first and last day.
QVariantList parametrosPeriodo(const QDate& inicio, const QDate& fim);

// The folder exports are written to: "Frumento_Relatorios" in the user's
// home folder, unless the per-user settings name another.
QString pastaExportacao();

// The rows an export would write. Throws AppError.
qint64 contaExportacao(const DefinicaoExportacao& d, const QVariantList& parametros, const QString& conexao = kCnBanco);

// The same over a connection of its own to the database file, opened and
// closed in the calling thread. Throws AppError.
qint64 contaExportacaoDoArquivo(const DefinicaoExportacao& d, const QVariantList& parametros,
                                const QString& arquivoBanco);

struct ResultadoExportacao {
  bool gravado = false;  // false: the selection had no row, nothing written
  QString arquivo;       // the full file name
  qint64 linhas = 0;
  int folhas = 0;  // sheets of the workbook
};

// Writes the export's rows, read over the open connection, into the
// workbook pasta/arquivo. The workbook is written under a temporary name in
// the folder and takes the file's name only once complete, so an old file
// stays as it was when anything fails. progresso counts the rows written;
// cancelar set ends the export early, writing nothing. Rows past a sheet's
// linhasPorFolha go on in further sheets. Throws AppError; a file that
// cannot be replaced gives kErroArquivoEmUso.
ResultadoExportacao exportaPlanilha(const DefinicaoExportacao& d, const QVariantList& parametros,
                                    const QString& conexao, const QString& pasta,
                                    std::atomic<qint64>* progresso = nullptr,
                                    const std::atomic<bool>* cancelar = nullptr,
                                    int linhasPorFolha = PlanilhaXlsx::kMaximoLinhas);

// The same over a connection of its own to the database file, opened and
// closed in the calling thread (an export may run outside the user
// interface's thread). Throws AppError.
ResultadoExportacao exportaPlanilhaDoArquivo(const DefinicaoExportacao& d, const QVariantList& parametros,
                                             const QString& arquivoBanco, const QString& pasta,
                                             std::atomic<qint64>* progresso = nullptr,
                                             const std::atomic<bool>* cancelar = nullptr,
                                             int linhasPorFolha = PlanilhaXlsx::kMaximoLinhas);
