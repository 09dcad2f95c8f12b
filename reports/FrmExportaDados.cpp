/*
 * Runs one spreadsheet export window: the constructor lays out the title, an optional period frame
 * with two masked date boxes, the progress bar, the row label and Exportar. A click checks the
 * dates, opens the connection on the interface's thread and starts two threads that both read the
 * database file: one counts the rows, the other writes the workbook. A 50 ms timer copies the
 * shared atomic progress and total into the bar. When the writing thread ends, terminou reports an
 * error, an empty selection or the written file. The count may finish before or after the export,
 * and both finish handlers allow either order.
 */
#include "reports/FrmExportaDados.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "core/Dados.h"
#include "platform/MessageBox.h"
#include "ui/TrataErro.h"

namespace {
// A '9' in the mask takes one digit and '_' marks an empty position, so an untouched box displays
// exactly kDataVazia.
const QString kMascaraDataExporta = QStringLiteral("99/99/9999;_");
const QString kDataVazia = QStringLiteral("__/__/____");
// How often the window shows the rows written while an export runs.
constexpr int kIntervaloProgressoMs = 50;

QLabel* legendaExporta(QWidget* parent, const char* nome, const QString& texto, const QRect& onde) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QString::fromLatin1(nome));
  l->setGeometry(onde);
  return l;
}

QLineEdit* caixaDataExporta(QWidget* parent, const char* nome, const QRect& onde) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nome));
  e->setInputMask(kMascaraDataExporta);
  e->setGeometry(onde);
  return e;
}
}  // namespace

FrmExportaDados::FrmExportaDados(const DefinicaoExportacao& definicao)
    : Form(definicao.janela), m_definicao(definicao) {
  Chrome c;
  c.place = Place::CentreBoth;
  setChrome(c);
  const bool periodo = definicao.periodo;
  // The bar's row: 130 leaves room for the period frame at 52 to 118. The window's height is then
  // 250 with the period and 180 without.
  const int topo = periodo ? 130 : 60;
  setFixedSize(440, topo + 120);
  setWindowTitle(definicao.rotulo);

  Label9 = legendaExporta(this, "Label9", definicao.rotulo, QRect(20, 16, 340, 28));
  QFont f = Label9->font();
  f.setPointSize(12);
  f.setBold(true);
  Label9->setFont(f);

  if (periodo) {
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(20, 52, 400, 66);
    Label3 = legendaExporta(Frame1, "Label3", QStringLiteral("Data Inicial"), QRect(16, 8, 150, 20));
    mskData_Inicio = caixaDataExporta(Frame1, "mskData_Inicio", QRect(16, 30, 150, 26));
    Label1 = legendaExporta(Frame1, "Label1", QStringLiteral("Data Final"), QRect(200, 8, 150, 20));
    mskData_Fim = caixaDataExporta(Frame1, "mskData_Fim", QRect(200, 30, 150, 26));
    Label3->setBuddy(mskData_Inicio);
    Label1->setBuddy(mskData_Fim);
    addRoundedFrame(Frame1);
  }

  pb1 = new QProgressBar(this);
  pb1->setObjectName(QStringLiteral("pb1"));
  pb1->setGeometry(20, topo, 400, 22);
  pb1->setRange(0, 100);
  pb1->setValue(0);
  pb1->setTextVisible(false);
  lblReg = legendaExporta(this, "lblReg", QString(), QRect(20, topo + 28, 250, 20));

  btnExportar =
      new QPushButton(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")), QStringLiteral("&Exportar"), this);
  btnExportar->setObjectName(QStringLiteral("btnExportar"));
  btnExportar->setGeometry(300, topo + 64, 120, 34);
  connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportar_Click(); });

  m_relogio = new QTimer(this);
  m_relogio->setInterval(kIntervaloProgressoMs);
  connect(m_relogio, &QTimer::timeout, this, &FrmExportaDados::atualizaProgresso);
}

FrmExportaDados::~FrmExportaDados() {
  // Both thread lambdas capture this, so the window must wait for them before its members go away.
  if (m_trabalho) {
    // Only when the program ends under a running export: nothing is written.
    m_cancelar = true;
    m_trabalho->wait();
    delete m_trabalho;
  }
  // The count has no cancel flag, so this waits until its read of the rows ends.
  if (m_contagem) {
    m_contagem->wait();
    delete m_contagem;
  }
}

// Closing is refused only while the writing thread exists; a count still running is waited for by
// the destructor.
bool FrmExportaDados::queryUnload() { return !m_trabalho; }

void FrmExportaDados::btnExportar_Click() { ExportaExcel(); }

std::optional<QDate> FrmExportaDados::confereData(QLineEdit* caixa, const QString& vazia, const QString& incorreta) {
  const QString texto = caixa->displayText();
  // fromString rejects a date that cannot exist, so "31/02/2024" counts as incorrect rather than
  // empty.
  const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
  if (texto != kDataVazia && data.isValid()) return data;
  if (texto == kDataVazia)
    MessageBox::show(vazia, MessageBox::Information, QStringLiteral("Aviso"), this);
  else
    MessageBox::show(incorreta, MessageBox::Exclamation, QStringLiteral("Aviso"), this);
  caixa->setInputMask(QString());
  caixa->clear();
  caixa->setInputMask(kMascaraDataExporta);
  caixa->setFocus();
  return std::nullopt;
}

void FrmExportaDados::ExportaExcel() {
  // A click while either thread still exists is ignored; both pointers are cleared only in their
  // finish handlers.
  if (m_trabalho || m_contagem) return;
  pb1->setRange(0, 100);
  pb1->setValue(0);
  lblReg->setText(QString());

  QVariantList parametros;
  if (m_definicao.periodo) {
    const auto inicio =
        confereData(mskData_Inicio, QStringLiteral("Informe a data inicial"), QStringLiteral("Data inicial incorreta"));
    // The start date is checked first, so one failure shows one message and focuses one box.
    if (!inicio) return;
    const auto fim =
        confereData(mskData_Fim, QStringLiteral("Informe a data final"), QStringLiteral("Data final incorreta"));
    if (!fim) return;
    parametros = parametrosPeriodo(*inicio, *fim);
  }

  QString arquivoBanco;
  // trapErrors returns false when the lambda threw; the threads receive the file path by value and
  // open the file themselves.
  const bool ok = trapErrors(m_definicao.janela + QStringLiteral(".ExportaExcel"), [&] {
    AbreConexao();
    arquivoBanco = caminhoArquivoBanco();
  });
  if (!ok) return;

  // The count, a read of every row, goes on beside the export: until it is
  // known the bar only shows that the export runs. An empty selection is
  // told when the export finds no row.
  m_total = -1;
  // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a fraction.
  pb1->setRange(0, 0);
  // The threads dereference m_definicao, so the definition passed to the constructor must outlive
  // them.
  const DefinicaoExportacao* definicao = &m_definicao;
  m_contagem = QThread::create([this, definicao, parametros, arquivoBanco] {
    try {
      // A failed count leaves m_total at -1, which atualizaProgresso ignores.
      m_total = contaExportacaoDoArquivo(*definicao, parametros, arquivoBanco);
    } catch (const std::exception&) {
      // The bar goes on showing only that the export runs; the export
      // reports its own failure.
    }
  });
  connect(m_contagem, &QThread::finished, this, [this] {
    m_contagem->deleteLater();
    m_contagem = nullptr;
    // If the export still runs, the bar takes the new total at once instead of on the next tick.
    if (m_trabalho) atualizaProgresso();
  });
  m_contagem->start();

  // Reset before the thread starts so a second export shows nothing from the first.
  m_progresso = 0;
  m_cancelar = false;
  m_erro.reset();
  m_resultado = {};
  const QString pasta = pastaExportacao();
  m_trabalho = QThread::create([this, definicao, parametros, arquivoBanco, pasta] {
    try {
      m_resultado = exportaPlanilhaDoArquivo(*definicao, parametros, arquivoBanco, pasta, &m_progresso, &m_cancelar);
    } catch (const AppError& e) {
      m_erro = e;
    } catch (const std::exception& e) {
      // Any other exception becomes an AppError that terminou reports on the interface's thread.
      m_erro = AppError(kErroTipo, QString::fromLocal8Bit(e.what()));
    }
  });
  // terminou runs after the thread has ended, so it reads m_resultado and m_erro without a lock.
  connect(m_trabalho, &QThread::finished, this, &FrmExportaDados::terminou);
  btnExportar->setEnabled(false);
  if (Frame1) Frame1->setEnabled(false);
  m_relogio->start();
  m_trabalho->start();
}

void FrmExportaDados::atualizaProgresso() {
  const qint64 n = m_progresso.load(std::memory_order_relaxed);
  const qint64 total = m_total.load(std::memory_order_relaxed);
  // The maximum is the larger of total and rows written, clamped to int: total 1000 with 1200
  // written gives 1200, so the value never passes the end.
  if (total >= 0) pb1->setMaximum(int(std::min<qint64>(std::max(total, n), INT_MAX)));
  // While the maximum is 0 the busy indicator is kept by not setting a value.
  if (pb1->maximum() > 0) pb1->setValue(int(std::min<qint64>(n, INT_MAX)));
  const QString texto = QString::number(n) + QStringLiteral(" Registros");
  if (lblReg->text() != texto) lblReg->setText(texto);
}

void FrmExportaDados::terminou() {
  m_relogio->stop();
  // One last read after the timer stops shows the final count.
  atualizaProgresso();
  m_trabalho->deleteLater();
  m_trabalho = nullptr;
  // Not counted yet: the bar stops showing that the export runs.
  if (pb1->maximum() == 0) {
    // The clamp keeps the maximum at least 1: 0 rows gives range 0 to 1 with value 0, which ends
    // the busy indicator.
    pb1->setRange(0, int(std::clamp<qint64>(m_resultado.linhas, 1, INT_MAX)));
    pb1->setValue(int(std::min<qint64>(m_resultado.linhas, INT_MAX)));
  }
  btnExportar->setEnabled(true);
  if (Frame1) Frame1->setEnabled(true);
  if (m_erro) {
    AppError e = *m_erro;
    if (e.source.isEmpty()) e.source = m_definicao.janela + QStringLiteral(".ExportaExcel");
    TrataErro(e);
    return;
  }
  if (!m_resultado.gravado) {
    // The selection holds no row: the window is as before the click.
    lblReg->setText(QString());
    MessageBox::show(m_definicao.mensagemVazio, MessageBox::Information, m_definicao.tituloVazio, this);
    return;
  }
  if (m_definicao.periodo) pb1->setValue(pb1->maximum());
  FechaConexao();
  MessageBox::show(QStringLiteral("Arquivo gravado em: ") + m_resultado.arquivo, MessageBox::OkOnly,
                   m_definicao.tituloSucesso, this);
  // m_trabalho is already null here, so queryUnload lets the window close.
  unload();
}
