/*
 * Builds a fixed-size window where the operator picks or types the printer location and stores it
 * under key "6" of section "Geral" in the configuration file. The constructor lays out the widgets
 * and ends by calling Form_Load, which shows the stored value in the editable list. The save
 * button writes the text back and closes the window only when the write succeeds. frmImpressora
 * hands out one shared instance.
 */
#include "shell/FrmImpressora.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>

#include "core/Configuracao.h"
#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/TrataErro.h"

namespace {
// A non-zero pointSize also makes the label bold at that size, as with the 14-point title; 0 keeps
// the parent's default font for the plain captions.
QLabel* legenda(QWidget* parent, const QString& text, const QRect& where, int pointSize = 0) {
  auto* l = new QLabel(text, parent);
  if (pointSize) {
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
  }
  l->setGeometry(where);
  return l;
}
}  // namespace

FrmImpressora::FrmImpressora() : Form(WindowName::frmImpressora) {
  setFixedSize(420, 230);
  setWindowTitle(QStringLiteral("Impressora"));
  QLabel* titulo = legenda(this, QStringLiteral("Impressora"), QRect(20, 12, 300, 28), 14);
  titulo->setObjectName(QStringLiteral("lblTitulo"));
  legenda(this, QStringLiteral("Digite o local da impressora"), QRect(20, 58, 380, 20));

  txtImpressora = new QComboBox(this);
  txtImpressora->setObjectName(QStringLiteral("txtImpressora"));
  txtImpressora->setEditable(true);
  // Pressing Enter on typed text does not add it to the list, but the typed text is still what
  // currentText returns when saving.
  txtImpressora->setInsertPolicy(QComboBox::NoInsert);
  txtImpressora->setGeometry(20, 82, 380, 26);
  // The list holds the printers Qt reports when the window is built; printers added later appear
  // only in a new window.
  txtImpressora->addItems(QPrinterInfo::availablePrinterNames());
  KeyFilter::install(txtImpressora, KeyFilter::Family::Upper);
  Form::installFocusColours(txtImpressora->lineEdit());

  legenda(this, QStringLiteral("Exemplo: \\\\Nome do Computador\\Compartilhamento (CUPOM)"), QRect(20, 112, 380, 20));

  btnAdicionar = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("&Salvar"), this);
  btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
  btnAdicionar->setToolTip(QStringLiteral("Adicionar"));
  btnAdicionar->setGeometry(300, 180, 100, 32);
  connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionar_Click(); });

  auto* figura = new QLabel(this);
  figura->setPixmap(QIcon::fromTheme(QStringLiteral("printer")).pixmap(48, 48));
  figura->setGeometry(20, 160, 56, 56);

  // Runs last because it writes into txtImpressora, which must exist by then.
  Form_Load();
}

void FrmImpressora::Form_Load() {
  strImpressora = LeINI(QStringLiteral("Geral"), QStringLiteral("6"), ArquivoConfiguracao());
  // addItems selects the first printer when there are any, so index -1 clears that before the
  // stored value is shown; an empty stored value leaves the field empty.
  txtImpressora->setCurrentIndex(-1);
  txtImpressora->setEditText(strImpressora);
}

void FrmImpressora::btnAdicionar_Click() {
  const QString nome = txtImpressora->currentText();
  const QString arquivo = ArquivoConfiguracao();
  // On a failed write the error goes to TrataErro with code 75 and the window stays open, so the
  // name can be saved again.
  if (!GravaINI(QStringLiteral("Geral"), QStringLiteral("6"), nome, arquivo)) {
    TrataErro(AppError(75, QStringLiteral("Não foi possível gravar o arquivo %1").arg(arquivo),
                       QStringLiteral("frmImpressora")));
    return;
  }
  MessageBox::show(QStringLiteral("Impressora ") + nome + QStringLiteral(" Cadastrada com sucesso.  "),
                   MessageBox::Information, QStringLiteral("Frumento"));
  unload();
}

FrmImpressora* frmImpressora() {
  // A QPointer becomes null when the window is destroyed, so it never points at a deleted window.
  static QPointer<FrmImpressora> p;
  return globalForm(p);
}
