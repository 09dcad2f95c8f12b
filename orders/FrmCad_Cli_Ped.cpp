/*
 * Registers a new client from the order flow, using the shared CamposCliente group of boxes.
 * Form_Load runs in the constructor: it puts the window in inclusion mode, fills the street-type
 * and state lists and copies the telephone from the order window when that is open. When the
 * telephone box loses focus, the telephone is formatted and looked up, and a number already
 * registered is cleared. Saving checks the required boxes, inserts the client, shows the new code
 * and copies the client into the order window's boxes by object name before unloading. m_fechando,
 * set by queryUnload, stops the lookup while the window closes.
 */
#include "orders/FrmCad_Cli_Ped.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "core/CadastroCliente.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Texto.h"
#include "orders/FrmCep_Ped_Cad_Cli.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/CamposCliente.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {

constexpr unsigned kAmareloClaro = 0xC0FFFF;

const QString kTituloAviso = QStringLiteral("Aviso");

}  // namespace

// One shared window, kept in a QPointer that goes null on destruction.
FrmCad_Cli_Ped* frmCad_Cli_Ped() {
  static QPointer<FrmCad_Cli_Ped> p;
  return globalForm(p);
}

FrmCad_Cli_Ped::FrmCad_Cli_Ped() : Form(WindowName::frmCad_Cli_Ped) {
  Chrome c;
  c.radius = 15;
  c.place = Place::CentreH;
  setChrome(c);
  setWindowTitle(QStringLiteral("Cliente"));

  lblTitulo = rotuloTitulo(this, QStringLiteral("Cliente"));

  fraCodigo = new QGroupBox(QStringLiteral("Codigo"), this);
  fraCodigo->setObjectName(QStringLiteral("fraCodigo"));
  txtCodigo = caixaTexto(fraCodigo, "txtCodigo");
  txtCodigo->setReadOnly(true);
  // Read-only and click-focus only, so Tab skips it; it shows the code returned by the insert.
  txtCodigo->setFocusPolicy(Qt::ClickFocus);
  (new QHBoxLayout(fraCodigo))->addWidget(txtCodigo);

  // The client's boxes are the register's: one group for both windows.
  campos = new CamposCliente(this, false);
  // These members point at widgets the CamposCliente group created; this window only places them
  // in its grid.
  fraTelefone = campos->fraTelefone;
  mskTelefone = campos->mskTelefone;
  txtNome = campos->txtNome;
  txtRG = campos->txtRG;
  cboTipo = campos->cboTipo;
  txtLogradouro = campos->txtLogradouro;
  txtNumero = campos->txtNumero;
  txtComplemento = campos->txtComplemento;
  txtBairro = campos->txtBairro;
  txtCidade = campos->txtCidade;
  cboUF = campos->cboUF;
  mskCEP = campos->mskCEP;
  btnCep = campos->btnCep;
  btnCep->setText(QStringLiteral("&Cep"));
  mskData_Nasc = campos->mskData_Nasc;
  txtEmail = campos->txtEmail;
  txtObservacao = campos->txtObservacao;
  btnSalvar = botaoFigura(this, "btnSalvar", QStringLiteral("&Salvar"), "document-save");
  btnSair = botaoFigura(this, "btnSair", QStringLiteral("Sai&r"), "system-log-out");

  auto* g = new QGridLayout(this);
  g->setContentsMargins(14, 32, 14, 14);
  g->addWidget(lblTitulo, 0, 0, 1, 4);
  g->addWidget(fraCodigo, 1, 0, 1, 2);
  g->addWidget(fraTelefone, 1, 2, 1, 2);
  g->addWidget(campos->rotuloDe(txtNome), 2, 0);
  g->addWidget(txtNome, 2, 1, 1, 3);
  // Kept so the label can be hidden together with its box.
  lblRG = campos->rotuloDe(txtRG);
  // The street and the complement on rows of their own: the longest fill
  // the window's width, which stays within a small screen.
  g->addWidget(campos->rotuloDe(cboTipo), 3, 0);
  g->addWidget(cboTipo, 3, 1);
  g->addWidget(campos->rotuloDe(txtNumero), 3, 2);
  g->addWidget(txtNumero, 3, 3);
  g->addWidget(campos->rotuloDe(txtLogradouro), 4, 0);
  g->addWidget(txtLogradouro, 4, 1, 1, 3);
  g->addWidget(campos->rotuloDe(txtComplemento), 5, 0);
  g->addWidget(txtComplemento, 5, 1, 1, 3);
  g->addWidget(campos->rotuloDe(txtBairro), 6, 0);
  g->addWidget(txtBairro, 6, 1);
  g->addWidget(campos->rotuloDe(txtCidade), 6, 2);
  g->addWidget(txtCidade, 6, 3);
  g->addWidget(campos->rotuloDe(cboUF), 7, 0);
  g->addWidget(cboUF, 7, 1);
  g->addWidget(campos->rotuloDe(mskCEP), 7, 2);
  auto* cep = new QHBoxLayout;
  cep->addWidget(mskCEP);
  cep->addWidget(btnCep);
  g->addLayout(cep, 7, 3);
  g->addWidget(campos->rotuloDe(mskData_Nasc), 8, 0);
  g->addWidget(mskData_Nasc, 8, 1);
  g->addWidget(campos->rotuloDe(txtEmail), 8, 2);
  g->addWidget(txtEmail, 8, 3);
  g->addWidget(campos->rotuloDe(txtObservacao), 9, 0);
  g->addWidget(txtObservacao, 9, 1, 1, 3);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnSair);
  g->addLayout(botoes, 10, 0, 1, 4);
  // The identity-card row sits below the buttons and is hidden just after.
  g->addWidget(lblRG, 11, 0);
  g->addWidget(txtRG, 11, 1);
  // Keeps the right-hand column, which holds the number, city, CEP with its button and e-mail, at
  // least 260 pixels wide.
  g->setColumnMinimumWidth(3, 260);
  // The identity-card number is never asked.
  lblRG->hide();
  txtRG->hide();

  // Tab runs from the Cep button to the name, then through ordem to the telephone last.
  QWidget::setTabOrder(btnCep, txtNome);
  QWidget* ordem[] = {txtNome,       txtRG,     cboTipo, txtLogradouro, txtNumero,    txtComplemento,
                      txtBairro,     txtCidade, cboUF,   mskCEP,        mskData_Nasc, txtEmail,
                      txtObservacao, btnSalvar, btnSair, mskTelefone};
  // Starting at 1 links each box to the one before it: 16 entries give 15 links.
  for (size_t i = 1; i < std::size(ordem); ++i) QWidget::setTabOrder(ordem[i - 1], ordem[i]);

  // The code and telephone boxes get the kAmareloClaro focus colour; the boxes below get
  // installFocusColours' default.
  installFocusColours(txtCodigo, kAmareloClaro);
  installFocusColours(mskTelefone, kAmareloClaro);
  for (QWidget* w :
       std::initializer_list<QWidget*>{txtNome, txtRG, cboTipo, txtLogradouro, txtNumero, txtComplemento, txtBairro,
                                       txtCidade, cboUF, mskCEP, mskData_Nasc, txtEmail, txtObservacao})
    installFocusColours(w);
  aoSairDoFoco(mskTelefone, [this] { mskTelefone_LostFocus(); });
  connect(btnCep, &QPushButton::clicked, this, [this] { btnCep_Click(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvar_Click(); });
  connect(btnSair, &QPushButton::clicked, this, [this] { unload(); });

  // Loading runs before adjustSize, so the fixed size fits the filled lists and texts.
  Form_Load();
  adjustSize();
  setFixedSize(size());
  // Focus starts on the Cep button, so the first Tab goes to the name.
  btnCep->setFocus();
}

// Marks the window as closing and always allows the unload.
bool FrmCad_Cli_Ped::queryUnload() {
  m_fechando = true;
  return true;
}

void FrmCad_Cli_Ped::Form_Load() {
  trapErrors(QStringLiteral("frmCad_Cli_Ped.Form_Load"), [this] {
    AbreConexaoAuxiliar();
    // m_varInclusao equal to 1 is the only value for which the telephone lookup runs.
    m_intModoCadastro = 0;
    m_varInclusao = 1;
    fraCodigo->setEnabled(true);
    fraTelefone->setEnabled(true);
    // Clearing comes before the order window's telephone is copied in, so the copied value
    // survives.
    LimpaCampos();
    PreencheTipoLogradouro();
    PreencheUF();
    btnSalvar->setEnabled(true);
    btnSair->setEnabled(true);
    btnSalvar->setDefault(true);
    // A missing telephone box in the order window gives empty text, because controleDe and textoDe
    // both accept null.
    if (QWidget* pedido = RetornaFormulario(WindowName::frmPedido))
      mskTelefone->setText(textoDe(controleDe(pedido, QStringLiteral("mskTelefone"))));
  });
}

void FrmCad_Cli_Ped::LimpaCampos() {
  txtCodigo->clear();
  campos->limpa();
}

void FrmCad_Cli_Ped::limpaTelefone() { campos->limpaTelefone(); }

void FrmCad_Cli_Ped::PreencheTipoLogradouro() {
  campos->carregaTipo(true);
  campos->defineTipo(QStringLiteral("RUA"));
}

// The configured state of new clients; SP when none is configured.
void FrmCad_Cli_Ped::PreencheUF() {
  campos->carregaUF();
  campos->defineUFPadrao();
}

void FrmCad_Cli_Ped::mskTelefone_LostFocus() {
  // While the window closes, focus leaving the box does nothing.
  if (m_fechando) return;
  trapErrors(QStringLiteral("frmCad_Cli_Ped.mskTelefone_LostFocus"), [this] {
    // Stored and looked up as the order window writes it: nnnn-nnnn or nnnnn-nnnn.
    const QString telefone = FormataTelefone(mskTelefone->text());
    // Writes back only when formatting changed the text.
    if (telefone != mskTelefone->text()) mskTelefone->setText(telefone);
    // Outside inclusion mode, or with an empty formatted telephone, no lookup is made.
    if (m_varInclusao.toInt() != 1 || telefone.isEmpty()) return;
    AbreConexao();
    // The telephone is passed as a bound value, not spliced into the SQL.
    strSQL = QStringLiteral("SELECT * FROM TB_Cliente WHERE cli_Telefone = ?");
    // Any open recordset is released before Open. The result is then kept in a bool and the
    // recordset and connection are closed before the message appears.
    FechaRecordset();
    rsDados.Open(strSQL, {telefone});
    const bool cadastrado = rsDados.RecordCount() != 0;
    FechaRecordset();
    FechaConexao();
    if (cadastrado) telefoneJaCadastrado();
  });
}

void FrmCad_Cli_Ped::telefoneJaCadastrado() {
  // The duplicate telephone is reported, then cleared, by both the focus check and the save.
  MessageBox::show(QStringLiteral("Cliente já esta cadastrado"), MessageBox::Information, kTituloAviso, this);
  limpaTelefone();
  // Back into the box once the focus change that got us here is over.
  QTimer::singleShot(0, mskTelefone, [b = mskTelefone] { b->setFocus(); });
}

// The CEP lookup window opens modal over this one.
void FrmCad_Cli_Ped::btnCep_Click() { frmCep_Ped_Cad_Cli()->showModal(); }

void FrmCad_Cli_Ped::btnSalvar_Click() { IncluiCliente(); }

void FrmCad_Cli_Ped::IncluiCliente() {
  trapErrors(QStringLiteral("frmCad_Cli_Ped.IncluiCliente"), [this] {
    const struct {
      QWidget* campo;
      QString texto;
      const char* aviso;
    } obrigatorios[] = {
        {mskTelefone, mskTelefone->text(), "Informe o telefone do cliente!!!"},
        {txtNome, txtNome->text(), "Informe o nome do cliente!!!"},
        {cboTipo, cboTipo->currentText(), "Informe o tipo do logradouro!!!"},
        {txtLogradouro, txtLogradouro->text(), "Informe o logradouro!!!"},
        {txtNumero, txtNumero->text(), "Informe o numero da residencia!!!"},
    };
    // Checks run in the table's order; the first box blank after trimming gets its message and the
    // focus. With the telephone filled and the name "  ", the name message is shown.
    for (const auto& o : obrigatorios) {
      if (!o.texto.trimmed().isEmpty()) continue;
      MessageBox::show(QString::fromUtf8(o.aviso), MessageBox::Information, kTituloAviso, this);
      o.campo->setFocus();
      return;
    }

    // Formatted here as well, so the stored telephone takes the same form whether or not the focus
    // check ran.
    const QString telefone = FormataTelefone(mskTelefone->text());
    if (telefone != mskTelefone->text()) mskTelefone->setText(telefone);
    const ClienteNovo c = clienteDaTela();
    qint64 codigo = 0;
    // A duplicate keeps the window open; any other result is treated as saved, with codigo filled.
    if (incluiCliente(c, &codigo) == Inclusao::TelefoneDuplicado) {
      telefoneJaCadastrado();
      return;
    }
    txtCodigo->setText(QString::number(codigo));
    // Draws the new code before the modal message blocks.
    txtCodigo->repaint();
    MessageBox::show(QStringLiteral("Cliente cadastrado com sucesso"), MessageBox::Information, kTituloAviso, this);
    // The copy comes before unload. If it throws, for example because a list box has no matching
    // entry, trapErrors catches it and the window stays open.
    copiaParaPedido(c);
    unload();
  });
}

ClienteNovo FrmCad_Cli_Ped::clienteDaTela() const {
  ClienteNovo c;
  c.telefone = mskTelefone->text();
  c.nome = txtNome->text();
  c.rg = txtRG->text();
  c.tipo = cboTipo->currentText();
  c.logradouro = txtLogradouro->text();
  c.numero = txtNumero->text();
  c.complemento = txtComplemento->text();
  c.bairro = txtBairro->text();
  c.cidade = txtCidade->text();
  c.uf = cboUF->currentText();
  // A box without a digit holds no code, not the mask's hyphen.
  c.cep = SomenteNumeros(mskCEP->text()).isEmpty() ? QString() : mskCEP->text();
  c.dataNasc = mskData_Nasc->text();
  c.email = txtEmail->text();
  c.observacao = txtObservacao->toPlainText();
  return c;
}

void FrmCad_Cli_Ped::copiaParaPedido(const ClienteNovo& c) {
  // With no order window open, nothing is copied.
  QWidget* pedido = RetornaFormulario(WindowName::frmPedido);
  if (!pedido) return;
  const std::pair<const char*, QString> valores[] = {
      {"mskTelefone", c.telefone},
      {"txtNome", c.nome},
      {"txtTipo", c.tipo},
      {"txtLogradouro", c.logradouro},
      {"txtNumero", c.numero},
      {"txtComplemento", c.complemento},
      {"txtBairro", c.bairro},
      {"txtCidade", c.cidade},
      {"txtUF", c.uf},
      {"txtCep", c.cep},
      {"txtObservacao", c.observacao},
  };
  // A box missing from the order window makes controleDe return null, and defineTexto then leaves
  // it alone.
  for (const auto& [nome, texto] : valores) defineTexto(controleDe(pedido, QString::fromLatin1(nome)), texto);
}
