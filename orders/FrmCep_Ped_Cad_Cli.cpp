/*
 * Takes a postal code, asks an online service for it through ConsultaCep, and writes the answer
 * into the client registration window opened from an order. btnOk_Click checks the typed code.
 * LocalizaCEPOnLine locks the input and starts the request. The service's concluida signal then
 * brings the reply to recebe, which shows the status text, hands each returned element to the
 * registration window's CamposCliente and reports a failure. Both a rejected code and a received
 * reply end in conclui, which unloads the dialog and puts the focus on the registration window's
 * name box.
 */
#include "orders/FrmCep_Ped_Cad_Cli.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ConsultaCep.h"
#include "core/Dados.h"
#include "core/Texto.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/CamposCliente.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {
// Sets one palette role of a widget to a colour given as a BGR number, converted through
// colorFromBgr.
void corDoTexto(QWidget* w, QPalette::ColorRole papel, unsigned bgr) {
  QPalette p = w->palette();
  p.setColor(papel, colorFromBgr(bgr));
  w->setPalette(p);
}
}  // namespace

// One shared dialog, kept in a QPointer that becomes null once the dialog is deleted; globalForm
// is handed that pointer to return or fill.
FrmCep_Ped_Cad_Cli* frmCep_Ped_Cad_Cli() {
  static QPointer<FrmCep_Ped_Cad_Cli> p;
  return globalForm(p);
}

// m_consulta is parented to the dialog, so the request object is deleted together with it.
FrmCep_Ped_Cad_Cli::FrmCep_Ped_Cad_Cli() : Form(WindowName::frmCep_Ped_Cad_Cli), m_consulta(new ConsultaCep(this)) {
  setChrome(plainWindow());
  setWindowTitle(QStringLiteral("Localizar Endereço"));

  fraCEP = new QGroupBox(this);
  fraCEP->setObjectName(QStringLiteral("fraCEP"));
  mskCEP = new QLineEdit(fraCEP);
  mskCEP->setObjectName(QStringLiteral("mskCEP"));
  // btnOk_Click counts both the masked text and its digits against this mask's nine characters and
  // eight digit positions.
  mskCEP->setInputMask(QStringLiteral("99999-999;_"));
  auto* l = new QHBoxLayout(fraCEP);
  auto* rotulo = new QLabel(QStringLiteral("CEP"), fraCEP);
  rotulo->setBuddy(mskCEP);
  l->addWidget(rotulo);
  l->addWidget(mskCEP);

  btnOk = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QString(), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setIconSize(QSize(24, 24));
  // Default button, so Enter in the code box starts the lookup.
  btnOk->setDefault(true);

  LblStatusCEP_0 = new QLabel(QStringLiteral("Status:"), this);
  LblStatusCEP_0->setObjectName(QStringLiteral("LblStatusCEP_0"));
  LblStatusCEP_1 = new QLabel(QStringLiteral("Status:"), this);
  LblStatusCEP_1->setObjectName(QStringLiteral("LblStatusCEP_1"));
  // The status labels stay hidden until a lookup starts.
  LblStatusCEP_0->hide();
  LblStatusCEP_1->hide();

  auto* v = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(fraCEP);
  linha->addWidget(btnOk);
  v->addLayout(linha);
  auto* status = new QHBoxLayout;
  status->addWidget(LblStatusCEP_0);
  status->addWidget(LblStatusCEP_1, 1);
  v->addLayout(status);
  setFixedWidth(340);

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOk_Click(); });
  // The reply arrives later, without blocking the dialog; recebe runs once for each completed
  // request.
  connect(m_consulta, &ConsultaCep::concluida, this, [this](const RespostaCep& r) { recebe(r); });
  mskCEP->setFocus();
}

bool FrmCep_Ped_Cad_Cli::ocupada() const { return m_consulta->ocupada(); }

bool FrmCep_Ped_Cad_Cli::queryUnload() {
  // Closed while the service is asked: nothing is written.
  m_consulta->cancela();
  // Always lets the close go on.
  return true;
}

void FrmCep_Ped_Cad_Cli::btnOk_Click() {
  // A click while a request is outstanding is ignored, so only one lookup runs at a time.
  if (m_consulta->ocupada()) return;
  const QString digitos = SomenteNumeros(mskCEP->text());
  // Both the masked text and its digits must be complete. For example, "01310-100" has 9
  // characters and 8 digits and passes, while a code with fewer than eight digits fails the digit
  // count.
  if (mskCEP->text().size() != 9 || digitos.size() != 8) {
    MessageBox::show(QStringLiteral("Digite o CEP com 8 Digitos e apenas Numeros"), MessageBox::Exclamation,
                     QStringLiteral("Localizar CEP ON-Line"), this);
    // An invalid code also closes the dialog and sends the focus to the registration's name box,
    // instead of leaving the dialog open for another try.
    conclui();
    return;
  }
  LocalizaCEPOnLine(digitos);
}

void FrmCep_Ped_Cad_Cli::LocalizaCEPOnLine(const QString& digitos) {
  // Kept for recebe, which passes the requested digits along with each returned element.
  m_digitos = digitos;
  setCursor(Qt::WaitCursor);
  LblStatusCEP_0->show();
  LblStatusCEP_1->show();
  // The input stays locked until the reply; nothing unlocks it again because conclui unloads the
  // dialog.
  btnOk->setEnabled(false);
  mskCEP->setEnabled(false);
  m_consulta->consulta(digitos);
}

// The registration window is looked up by its window name at each use, not kept in a member.
QWidget* FrmCep_Ped_Cad_Cli::destino() const { return RetornaFormulario(WindowName::frmCad_Cli_Ped); }

void FrmCep_Ped_Cad_Cli::recebe(const RespostaCep& resposta) {
  // campos may be null, and then the loop only updates the status label.
  CamposCliente* campos = CamposCliente::de(destino());
  try {
    // Element by element, in the order the service sent them.
    for (const CampoCep& campo : resposta.campos) {
      if (campo.nome == QStringLiteral("resultado_txt")) {
        const QString valor = valorCampoCep(campo);
        LblStatusCEP_1->setText(valor);
        // The label is recoloured through corDoTexto only when cepCompleto accepts the status
        // text; otherwise it keeps its palette.
        if (cepCompleto(valor)) corDoTexto(LblStatusCEP_1, QPalette::WindowText, 0);
      }
      // Every element, the status one included, goes to the registration window together with the
      // requested digits.
      if (campos) campos->aplicaCep(campo, m_digitos);
    }
    // A failed reply is still applied element by element before the error is raised, so any fields
    // that did arrive stay written.
    if (resposta.falhou) throw AppError(resposta.numero, resposta.descricao, resposta.origem);
  } catch (const AppError& e) {
    MessageBox::show(QStringLiteral("Ocorreu um Erro ao tentar localizar este CEP\r\n"
                                    "Verifique se existe Conexao com a Internet e tente novamente\r\n\r\n") +
                         QString::number(e.number) + QStringLiteral(" - ") + e.description + QStringLiteral(" - ") +
                         e.source,
                     MessageBox::Exclamation, QStringLiteral("ERRO - Localizar CEP ON-Line"), this);
  }
  // The cursor reset and conclui run after success and after the error message alike.
  unsetCursor();
  conclui();
}

void FrmCep_Ped_Cad_Cli::conclui() {
  QWidget* janela = destino();
  // destino is read before unload, and its name box gets the focus after this dialog is gone.
  unload();
  if (QWidget* nome = controleDe(janela, QStringLiteral("txtNome"))) nome->setFocus();
}
