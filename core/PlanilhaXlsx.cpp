/*
 * Streams rows into an .xlsx file through libxlsxwriter in constant-memory mode, starting a new
 * worksheet every m_linhasPorFolha rows and alternating two band fills. The constructor opens the
 * workbook and its first sheet and builds the formats. cabecalho writes the header and marks it to
 * be repeated on each new sheet. linha writes one row, typing each cell by its column and falling
 * back to text. fecha sets column widths on every sheet from the widest content seen anywhere,
 * then closes the file.
 */
#include "core/PlanilhaXlsx.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "core/AppError.h"

namespace {

// Indices into each band's row of m_formatos.
constexpr int kTexto = 0, kInteiro = 1, kDinheiro = 2, kData = 3;
// The first day Excel's day numbers count right (it takes 1900 for a leap year).
const QDate kPrimeiroDia(1900, 3, 1);
// A date's serial number is its Julian day minus this; e.g. 1900-03-01 gives 61.
const qint64 kDiaZero = QDate(1899, 12, 30).toJulianDay();
// Widths in characters of the default font; capitals, which most of the
// program's texts are, run wider than the average character.
constexpr double kPorCaractere = 1.15;
// A column's final width is characters x kPorCaractere + kMargem, clamped between kMinima and
// kMaxima; 255 is Excel's widest column.
constexpr double kMargem = 1.5;
constexpr double kMinima = 4.0;
constexpr double kMaxima = 255.0;

// Every format gets a solid fill in fundo; numero, when given, sets the number format.
lxw_format* formato(lxw_workbook* wb, unsigned fundo, const char* numero = nullptr, bool negrito = false) {
  lxw_format* f = workbook_add_format(wb);
  format_set_pattern(f, LXW_PATTERN_SOLID);
  format_set_bg_color(f, fundo);
  if (numero) format_set_num_format(f, numero);
  if (negrito) format_set_bold(f);
  return f;
}

// The text shown for a number with thousands separators and two decimals.
int caracteresDinheiro(double v) {
  // E.g. -1234.5 gives 4 digits, 1 separator, 3 characters for ",dd" and 1 for the sign, 9 in all,
  // as in "-1,234.50". An amount under 1 counts one digit.
  const double inteiro = std::floor(std::fabs(v));
  int digitos = inteiro < 1 ? 1 : int(std::floor(std::log10(inteiro))) + 1;
  return digitos + (digitos - 1) / 3 + 3 + (v < 0 ? 1 : 0);
}

}  // namespace

PlanilhaXlsx::PlanilhaXlsx(const QString& arquivo, QList<ColunaPlanilha> colunas, const QString& pastaTemporaria,
                           int linhasPorFolha)
    : m_arquivo(arquivo),
      m_arquivoLocal(QFile::encodeName(arquivo)),
      m_pastaTemporaria(QFile::encodeName(pastaTemporaria)),
      m_colunas(std::move(colunas)),
      m_linhasPorFolha(std::clamp(linhasPorFolha, 2, kMaximoLinhas)),
      m_larguras(m_colunas.size(), 0.0) {
  lxw_workbook_options opcoes{};
  // Constant-memory mode writes each row out as it goes, so rows must arrive in order. tmpdir,
  // when set, holds the library's temporary files.
  opcoes.constant_memory = LXW_TRUE;
  opcoes.tmpdir = m_pastaTemporaria.isEmpty() ? nullptr : m_pastaTemporaria.data();
  opcoes.use_zip64 = LXW_TRUE;
  m_workbook = workbook_new_opt(m_arquivoLocal.constData(), &opcoes);
  if (!m_workbook) throw AppError(kErroBanco, QStringLiteral("Não foi possível criar a planilha %1").arg(arquivo));
  novaFolha();
  m_branco = formato(m_workbook, kBranco);
  m_cabecalho = formato(m_workbook, kCabecalho, nullptr, true);
  // Two bands, each with a text, an integer, a money and a date format over its own fill.
  for (int b = 0; b < 2; ++b) {
    m_formatos[b][kTexto] = formato(m_workbook, kFaixa[b]);
    m_formatos[b][kInteiro] = formato(m_workbook, kFaixa[b], "0");
    m_formatos[b][kDinheiro] = formato(m_workbook, kFaixa[b], "#,##0.00");
    m_formatos[b][kData] = formato(m_workbook, kFaixa[b], "dd/mm/yyyy");
  }
}

PlanilhaXlsx::~PlanilhaXlsx() {
  // A workbook never finished is dropped without writing its file.
  if (m_workbook) lxw_workbook_free(m_workbook);
}

// Turns any libxlsxwriter error code into an AppError naming the file, the call and the library's
// message.
void PlanilhaXlsx::confere(int erro, const char* onde) const {
  if (erro == LXW_NO_ERROR) return;
  throw AppError(kErroBanco,
                 QStringLiteral("%1 (%2): %3")
                     .arg(m_arquivo, QLatin1String(onde), QString::fromUtf8(lxw_strerror(lxw_error(erro)))),
                 QStringLiteral("PlanilhaXlsx"));
}

void PlanilhaXlsx::largura(int coluna, double caracteres) {
  // Widths only grow, so each column keeps its widest content across all sheets.
  if (caracteres > m_larguras[coluna]) m_larguras[coluna] = caracteres;
}

void PlanilhaXlsx::texto(int coluna, const QString& valor, lxw_format* f) {
  // Texts are cut to kMaximoTexto characters before writing, and the width is measured on the cut
  // text.
  const QString cabe = valor.size() > kMaximoTexto ? valor.left(kMaximoTexto) : valor;
  m_utf8 = cabe.toUtf8();
  confere(worksheet_write_string(m_sheet, lxw_row_t(m_linha), lxw_col_t(coluna), m_utf8.constData(), f),
          "write_string");
  // The longest line of the text sets the width.
  int maior = 0;
  // The loop runs while inicio <= size so the last line and an empty text are measured; "ab\ncde"
  // gives lines of 2 and 3, so width 3.
  for (qsizetype inicio = 0; inicio <= cabe.size();) {
    qsizetype fim = cabe.indexOf(QLatin1Char('\n'), inicio);
    if (fim < 0) fim = cabe.size();
    maior = std::max(maior, int(fim - inicio));
    inicio = fim + 1;
  }
  largura(coluna, maior);
}

void PlanilhaXlsx::novaFolha() {
  m_sheet = workbook_add_worksheet(m_workbook, nullptr);
  if (!m_sheet) throw AppError(kErroBanco, QStringLiteral("Não foi possível criar a planilha %1").arg(m_arquivo));
  m_folhas.append(m_sheet);
  m_linha = 0;
}

void PlanilhaXlsx::escreveCabecalho() {
  for (int c = 0; c < m_colunas.size(); ++c) {
    const double antes = m_larguras[c];
    // A column whose width the header raises gets 10% more; a column already wider than its header
    // is unchanged.
    texto(c, m_colunas[c].nome, m_cabecalho);
    // Bold text is wider.
    if (m_larguras[c] != antes) m_larguras[c] = m_larguras[c] * 1.1;
  }
  ++m_linha;
}

void PlanilhaXlsx::cabecalho() {
  m_comCabecalho = true;
  escreveCabecalho();
}

void PlanilhaXlsx::linha(const QVector<QVariant>& valores, int faixa) {
  // A full sheet starts a new one with the header repeated when cabecalho was called, so the
  // header counts toward the sheet's rows.
  if (m_linha >= m_linhasPorFolha) {
    novaFolha();
    if (m_comCabecalho) escreveCabecalho();
  }
  // faixa picks the band: 0 the first, any other value the second.
  lxw_format* const* f = m_formatos[faixa ? 1 : 0];
  const auto r = lxw_row_t(m_linha);
  for (int c = 0; c < m_colunas.size(); ++c) {
    const QVariant& v = valores[c];
    const auto col = lxw_col_t(c);
    // A Null value leaves a blank cell with the band's fill, whatever the column type.
    if (v.isNull()) {
      confere(worksheet_write_blank(m_sheet, r, col, f[kTexto]), "write_blank");
      continue;
    }
    bool ok = false;
    switch (m_colunas[c].tipo) {
      case TipoCelula::Texto:
        break;
      case TipoCelula::Inteiro: {
        const qlonglong n = v.toLongLong(&ok);
        // Only whole numbers Excel keeps exactly (15 digits).
        ok = ok && std::llabs(n) < 1000000000000000LL;
        if (ok) {
          confere(worksheet_write_number(m_sheet, r, col, double(n), f[kInteiro]), "write_number");
          largura(c, QString::number(n).size());
        }
        break;
      }
      case TipoCelula::Dinheiro: {
        const double d = v.toDouble(&ok);
        // NaN and infinities fall back to text.
        ok = ok && std::isfinite(d);
        if (ok) {
          confere(worksheet_write_number(m_sheet, r, col, d, f[kDinheiro]), "write_number");
          largura(c, caracteresDinheiro(d));
        }
        break;
      }
      case TipoCelula::Data: {
        QDate d;
        // Only a QDate, or a 10-character ISO text, is read as a date.
        if (v.typeId() == QMetaType::QDate)
          d = v.toDate();
        else if (v.typeId() == QMetaType::QString && v.toString().size() == 10)
          d = QDate::fromString(v.toString(), Qt::ISODate);
        // Dates before kPrimeiroDia or past year 9999 are written as text instead.
        ok = d.isValid() && d >= kPrimeiroDia && d.year() <= 9999;
        if (ok) {
          confere(worksheet_write_number(m_sheet, r, col, double(d.toJulianDay() - kDiaZero), f[kData]),
                  "write_number");
          largura(c, 10);
        }
        break;
      }
    }
    // Every failed conversion, and every Texto column, writes v.toString() in the band's text
    // format.
    if (!ok) texto(c, v.toString(), f[kTexto]);
  }
  ++m_linha;
}

void PlanilhaXlsx::fecha() {
  for (lxw_worksheet* folha : m_folhas) {
    for (int c = 0; c < m_colunas.size(); ++c) {
      // A column that never received content keeps the default width.
      const double w =
          m_larguras[c] > 0 ? std::clamp(m_larguras[c] * kPorCaractere + kMargem, kMinima, kMaxima) : LXW_DEF_COL_WIDTH;
      confere(worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), w, m_branco), "set_column");
    }
    // The rest of the sheet white as well.
    if (m_colunas.size() < LXW_COL_MAX)
      confere(worksheet_set_column(folha, lxw_col_t(m_colunas.size()), LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH, m_branco),
              "set_column");
  }
  // m_workbook is cleared before closing, so the destructor does not free it again even when close
  // fails and confere throws.
  lxw_workbook* wb = m_workbook;
  m_workbook = nullptr;
  confere(workbook_close(wb), "close");
}
