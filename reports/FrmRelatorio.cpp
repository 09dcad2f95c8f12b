/*
 * Builds the parts every report window shares and runs the path from a click to a preview. The
 * constructor sets the heading, the picture and the instruction, and criaPeriodo, criaOpcaoOrdem,
 * criaQuadroLista and criaBotaoGerar add the controls a subclass asks for. Criterion and ordering
 * options are radio buttons without auto-exclusion, so marcaCriterio, opcaoOrdem_Click and
 * limpaOrdem decide which one is selected. In geraComPeriodo, ConferePeriodo checks the dates and
 * executa holds the wait cursor inside the error trap. The rows are then read off screen, and
 * mostraRelatorio lays out the first page and opens the preview. The m_espera flag, shared by
 * executa and fimEspera, makes sure the cursor comes back only once.
 */
#include "reports/FrmRelatorio.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include "core/Dados.h"
#include "core/Globals.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WindowManagerRelease.h"
#include "reports/engine/ReportOffScreen.h"
#include "reports/engine/ReportPreview.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

namespace {
// A 9 means a digit is required, and the blank shows as an underscore, so an empty box reads
// "__/__/____", which is the text ConferePeriodo compares against.
const QString kMascaraData = QStringLiteral("99/99/9999;_");
const QString kAviso = QStringLiteral("Aviso");

// Each helper here parents its widget to pai, so Qt deletes the widget along with that parent, and
// gives it an object name so findChild can look it up.
QLabel* rotuloEm(QWidget* pai, const char* nome, const QString& texto, const QRect& onde) {
  auto* l = new QLabel(texto, pai);
  l->setObjectName(QString::fromLatin1(nome));
  l->setGeometry(onde);
  return l;
}

QRadioButton* opcao(QWidget* pai, const char* nome, const QString& legenda, const QRect& onde) {
  auto* o = new QRadioButton(legenda, pai);
  o->setObjectName(QString::fromLatin1(nome));
  o->setGeometry(onde);
  // Handlers select and clear the options themselves: none may stay selected.
  o->setAutoExclusive(false);
  return o;
}

// The date box starts with only the blank mask, which dataDa reads as an invalid date.
QLineEdit* caixaData(QWidget* pai, const char* nome, const QString& dica, const QRect& onde) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(QString::fromLatin1(nome));
  e->setInputMask(kMascaraData);
  e->setToolTip(dica);
  e->setGeometry(onde);
  Form::installFocusColours(e);
  return e;
}
}  // namespace

// The locale is fixed to Brazilian Portuguese, so the title reads the same whatever the system
// locale is.
QString dataLonga(const QDate& data) {
  return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(data, QLocale::LongFormat);
}

// Fixed size and centred placement come first. The heading label is 150 pixels narrower than the
// window, so a window 470 wide gives it 320.
FrmRelatorio::FrmRelatorio(const QString& nome, const QString& titulo, const QSize& tamanho) : Form(nome) {
  Chrome c;
  c.place = Place::CentreBoth;
  setChrome(c);
  setFixedSize(tamanho);
  setWindowTitle(titulo);

  Image1 = rotuloEm(this, "Image1", QString(), QRect(16, 14, 40, 40));
  Image1->setPixmap(QIcon::fromTheme(QStringLiteral("x-office-document")).pixmap(40, 40));
  Label7 = rotuloEm(this, "Label7", titulo, QRect(64, 14, tamanho.width() - 150, 28));
  QFont f = Label7->font();
  f.setBold(true);
  // The heading keeps clear of the window buttons: a long one is set smaller, never cut.
  for (int pontos = 13; pontos >= 9; --pontos) {
    f.setPointSize(pontos);
    if (QFontMetrics(f).horizontalAdvance(titulo) <= Label7->width()) break;
  }
  // If even 9 points is too wide, the loop ends having set 9, so 9 points is the smallest size the
  // heading ever gets.
  Label7->setFont(f);
  // The instruction starts at the same x as the heading, one line lower, and is 80 pixels narrower
  // than the window.
  Label1 = rotuloEm(this, "Label1", QStringLiteral("Selecione o critério para a visualização do relatório"),
                    QRect(64, 42, tamanho.width() - 80, 20));
}

// Both criterion options are always created; criaTodosPrimeiro only swaps which one stands on the
// left.
void FrmRelatorio::criaPeriodo(const QRect& onde, bool criaTodosPrimeiro) {
  fraPeriodo = new QGroupBox(this);
  fraPeriodo->setObjectName(QStringLiteral("fraPeriodo"));
  fraPeriodo->setGeometry(onde);
  addRoundedFrame(fraPeriodo);
  if (criaTodosPrimeiro) {
    optTodos = opcao(fraPeriodo, "optTodos", QStringLiteral("Todos"), QRect(12, 10, 110, 24));
    optPeriodo = opcao(fraPeriodo, "optPeriodo", QStringLiteral("Por Período"), QRect(130, 10, 130, 24));
  } else {
    optPeriodo = opcao(fraPeriodo, "optPeriodo", QStringLiteral("Por Período"), QRect(12, 10, 130, 24));
    optTodos = opcao(fraPeriodo, "optTodos", QStringLiteral("Todos"), QRect(150, 10, 110, 24));
  }
  // criterios lists the options marcaCriterio keeps exclusive. Without them here, a click would
  // leave both options selected.
  criterios << optTodos << optPeriodo;
  Label3 = rotuloEm(fraPeriodo, "Label3", QStringLiteral("Inicial"), QRect(12, 40, 120, 18));
  Label2 = rotuloEm(fraPeriodo, "Label2", QStringLiteral("Final"), QRect(150, 40, 120, 18));
  mskData_Inicio = caixaData(fraPeriodo, "mskData_Inicio", QStringLiteral("Data Inicial"), QRect(12, 60, 120, 26));
  mskData_Fim = caixaData(fraPeriodo, "mskData_Fim", QStringLiteral("Data Final"), QRect(150, 60, 120, 26));
  // The boxes stay disabled until habilitaPeriodo turns them on.
  mskData_Inicio->setEnabled(false);
  mskData_Fim->setEnabled(false);
  // clicked fires on user clicks, not on setChecked, so the changes marcaCriterio makes do not
  // call these handlers again.
  connect(optTodos, &QRadioButton::clicked, this, [this] { optTodos_Click(); });
  connect(optPeriodo, &QRadioButton::clicked, this, [this] { optPeriodo_Click(); });
}

// With auto-exclusion off, clicking an option that is already selected unselects it, so
// marcaCriterio selects it again and clears the other option.
void FrmRelatorio::optTodos_Click() {
  marcaCriterio(optTodos);
  mskData_Inicio->setEnabled(false);
  mskData_Fim->setEnabled(false);
}

void FrmRelatorio::optPeriodo_Click() {
  habilitaPeriodo();
  mskData_Inicio->setFocus();
}

void FrmRelatorio::habilitaPeriodo() {
  marcaCriterio(optPeriodo);
  mskData_Inicio->setEnabled(true);
  mskData_Fim->setEnabled(true);
  ResetaData(mskData_Inicio);
  ResetaData(mskData_Fim);
}

// The option joins opcoesOrdem so that limpaOrdem and the click handler can reach it. The column
// is captured by value, so each option keeps its own.
QRadioButton* FrmRelatorio::criaOpcaoOrdem(const char* nome, const QString& legenda, const QString& coluna,
                                           const QRect& onde) {
  QRadioButton* o = opcao(this, nome, legenda, onde);
  opcoesOrdem << o;
  connect(o, &QRadioButton::clicked, this, [this, o, coluna] { opcaoOrdem_Click(o, coluna); });
  return o;
}

QComboBox* FrmRelatorio::criaLista(QWidget* pai, const char* nome, const QString& dica, const QRect& onde) {
  auto* c = new QComboBox(pai);
  c->setObjectName(QString::fromLatin1(nome));
  c->setToolTip(dica);
  c->setGeometry(onde);
  return c;
}

// The frame has a fixed place under the heading. The list starts 4 pixels after the caption and
// ends at 426: with larguraRotulo 80, x is 96 and the list is 330 wide. The caption is always
// named "Label4".
QComboBox* FrmRelatorio::criaQuadroLista(QGroupBox*& quadro, const char* nomeQuadro, QLabel*& rotulo,
                                         const QString& textoRotulo, int larguraRotulo, const char* nomeLista,
                                         const QString& dica) {
  quadro = new QGroupBox(this);
  quadro->setObjectName(QString::fromLatin1(nomeQuadro));
  quadro->setGeometry(16, 72, 438, 56);
  rotulo = rotuloEm(quadro, "Label4", textoRotulo, QRect(12, 16, larguraRotulo, 24));
  const int x = 12 + larguraRotulo + 4;
  QComboBox* lista = criaLista(quadro, nomeLista, dica, QRect(x, 14, 426 - x, 28));
  // The buddy link lets the caption's mnemonic move focus to the list.
  rotulo->setBuddy(lista);
  return lista;
}

// Runs inside the error trap named after the window and rotina. The values are fetched before
// anything is added, so an empty result adds nothing. When values do come, kTodos goes first and
// index 0 is chosen.
void FrmRelatorio::carregaLista(const char* rotina, QComboBox* lista, const std::function<QStringList()>& valores,
                                const QString& semValores) {
  trapErrors(objectName() + QLatin1Char('.') + QString::fromLatin1(rotina), [&] {
    AbreConexao();
    const QStringList v = valores();
    if (v.isEmpty()) {
      MessageBox::show(semValores, MessageBox::Information, QStringLiteral("Frumento"), this);
      return;
    }
    lista->addItem(kTodos);
    lista->addItems(v);
    lista->setCurrentIndex(0);
    FechaRecordset();
    FechaConexao();
  });
}

// The button has a fixed place and only calls the virtual GeraRelatorio.
QPushButton* FrmRelatorio::criaBotaoGerar() {
  QPushButton* b = botaoFigura(this, "btnImprimir", QStringLiteral("&Gerar Relatório"), "document-print");
  b->setGeometry(318, 196, 136, 40);
  connect(b, &QPushButton::clicked, this, [this] { GeraRelatorio(); });
  return b;
}

void FrmRelatorio::geraComPeriodo(const std::function<TabelaRelatorio(const std::optional<Periodo>&)>& dados,
                                  const std::function<QString(bool porPeriodo)>& tituloVazio,
                                  ReportLayout (*layout)()) {
  std::optional<Periodo> periodo;
  if (optPeriodo->isChecked()) {
    periodo = ConferePeriodo();
    if (!periodo) return;
  }
  executa([&] {
    AbreConexao();
    const TabelaRelatorio linhas = reportOffScreen<TabelaRelatorio>([&] { return dados(periodo); });
    if (linhas.linhas() == 0) {
      // The cursor is given back before the box, which waits for the user. The scope guard in
      // executa then finds nothing left to restore.
      fimEspera();
      MessageBox::show(QStringLiteral("Não existe relatório para exibir"), MessageBox::Information,
                       tituloVazio(periodo.has_value()), this);
      return;
    }
    ReportLayout r = layout();
    r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"),
                 periodo ? QStringLiteral("Período: De ") + mskData_Inicio->displayText() + QStringLiteral(" a ") +
                               mskData_Fim->displayText()
                         : QStringLiteral("Período: Todos"));
    r.setOrientation(1);
    mostraRelatorio(std::move(r), linhas);
  });
}

// Every listed option is set: the chosen one on, the rest off. Null entries are skipped, and a
// null escolhida clears every option.
void FrmRelatorio::marcaCriterio(QRadioButton* escolhida) {
  for (QRadioButton* o : criterios)
    if (o) o->setChecked(o == escolhida);
}

// The mask is taken off, the text cleared and the mask put back, so the box shows only the blank
// mask.
void FrmRelatorio::ResetaData(QLineEdit* caixa) {
  caixa->setInputMask(QString());
  caixa->clear();
  caixa->setInputMask(kMascaraData);
}

// The displayed text keeps underscores for unfilled places, so a half-typed box such as
// "12/0_/____" gives an invalid date.
QDate FrmRelatorio::dataDa(const QLineEdit* caixa) {
  return QDate::fromString(caixa->displayText(), QStringLiteral("dd/MM/yyyy"));
}

// The start box is checked before the end box, and the first failure ends the check: that box is
// reset and focused, and nullopt is returned. An empty box gets an information box; a filled but
// impossible date, such as day 31 of month 02, gets an exclamation box.
std::optional<Periodo> FrmRelatorio::ConferePeriodo() {
  const QString vazia = QStringLiteral("__/__/____");
  struct Caixa {
    QLineEdit* caixa;
    const char* vazia;
    const char* incorreta;
  };
  const Caixa caixas[] = {{mskData_Inicio, "Informe a data inicial", "Data inicial incorreta"},
                          {mskData_Fim, "Informe a data final", "Data final incorreta"}};
  for (const Caixa& c : caixas) {
    if (c.caixa->displayText() == vazia) {
      MessageBox::show(QString::fromUtf8(c.vazia), MessageBox::Information, kAviso, this);
    } else if (!dataDa(c.caixa).isValid()) {
      MessageBox::show(QString::fromUtf8(c.incorreta), MessageBox::Exclamation, kAviso, this);
    } else {
      // A valid box moves on to the next one; only failures reach the reset below.
      continue;
    }
    ResetaData(c.caixa);
    c.caixa->setFocus();
    return std::nullopt;
  }
  const Periodo p{dataDa(mskData_Inicio), dataDa(mskData_Fim)};
  // Only a start after the end fails. Equal dates pass as a one-day period, and when the check
  // fails the boxes keep their text.
  if (p.inicio > p.fim) {
    // A reversed period would select nothing and print an empty report.
    MessageBox::show(QStringLiteral("A data inicial não pode ser posterior à data final"), MessageBox::Exclamation,
                     kAviso, this);
    mskData_Inicio->setFocus();
    return std::nullopt;
  }
  return p;
}

void FrmRelatorio::limpaOrdem() {
  for (QRadioButton* o : opcoesOrdem) o->setChecked(false);
}

// The column is stored in strOrdem before asking, and it stays there even when the answer is No
// and the options are cleared.
void FrmRelatorio::opcaoOrdem_Click(QRadioButton* opcao, const QString& coluna) {
  for (QRadioButton* o : opcoesOrdem) o->setChecked(o == opcao);
  strOrdem = coluna;
  intResposta = qint16(MessageBox::show(QStringLiteral("Deseja visualizar o relatório?"),
                                        MessageBox::YesNo | MessageBox::Information, kAviso, this));
  // Any answer other than Yes clears every ordering option, so no option stays selected without a
  // report.
  if (intResposta != MessageBox::Yes) {
    limpaOrdem();
    return;
  }
  GeraRelatorio();
}

// Returns whatever trapErrors returns. The trap is always named "<window>.GeraRelatorio", whatever
// the procedure. The cursor is pushed once and m_espera is set. The scope guard calls fimEspera
// when the lambda ends, by return or by exception, so that push is popped only once.
bool FrmRelatorio::executa(const std::function<void()>& procedimento) {
  return trapErrors(objectName() + QStringLiteral(".GeraRelatorio"), [&] {
    // Years of orders take seconds to read and lay out: the pointer says the
    // program is working. Given back before an error box too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_espera = true;
    const auto volta = qScopeGuard([this] { fimEspera(); });
    // The answered question's box is gone from the screen only once the
    // window manager has taken its frame away and the windows under it have
    // painted again: before the read, not after it. A window manager held
    // up longer than that is not waited for.
    waitForWindowManagerRelease(std::chrono::seconds(2));
    // sync flushes the pending window-system requests before the long read starts.
    QGuiApplication::sync();
    procedimento();
  });
}

// Only the first call after executa pops the cursor. Later calls, including the scope guard's, do
// nothing, so the override-cursor stack stays balanced.
void FrmRelatorio::fimEspera() {
  if (!m_espera) return;
  m_espera = false;
  QApplication::restoreOverrideCursor();
}

// The data source and the title (today's long date) are set before any layout. The pages are built
// off screen, and hasPage(0) makes the first page exist before the preview opens.
ReportPreview* FrmRelatorio::mostraRelatorio(ReportLayout relatorio, const TabelaRelatorio& dados, bool descarrega) {
  relatorio.setDataSource(ReportData(dados));
  relatorio.setTitle(dataLonga(Clock::today()));
  // Its groups and sums planned and its first page laid out away from the
  // screen; the preview lays out the rest.
  const ReportPages paginas = reportOffScreen<ReportPages>([&] {
    ReportPages p(relatorio);
    p.hasPage(0);
    return p;
  });
  ReportPreview* previa = ReportPreview::showReport(paginas);
  // With descarrega true, the default, the window unloads once the preview is shown; the preview
  // pointer is still returned.
  if (descarrega) unload();
  return previa;
}

// Both close controls lead here, so every close releases the shared connection and recordset
// before the window unloads.
void FrmRelatorio::fecha() {
  FechaConexao();
  FechaRecordset();
  unload();
}

void FrmRelatorio::Command1_Click() { fecha(); }
void FrmRelatorio::imgClose_Click() { fecha(); }
