#include "registers/FrmCliente.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/Cliente.h"
#include "core/ConsultaCep.h"
#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/CamposCliente.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

namespace {

const QString kDuplicado = QStringLiteral("Cliente já esta cadastrado");
constexpr unsigned kAmareloCliente = 0xC0FFFF;

const RegisterForm::Definition& definicao() {
  static const RegisterForm::Definition d{
      .name = WindowName::frmCliente,
      .title = QStringLiteral("Cliente"),
      .titleLabel = QStringLiteral("Label3"),
      .keyTip = QStringLiteral("Codigo do Cliente"),
      .sizeTwips = QSize(10920, 8010),
      .table = Cliente::tabela(),
      .findDialog = WindowName::frmLocalizar_Cliente,
      .pickDialog = WindowName::frmSelecionar_Cliente,
      .texts =
          {
              .editarVazia = QStringLiteral("Não existem clientes cadastrado"),
              .deletarVazia = QStringLiteral("Não existem clientes cadastrado"),
              .perguntaDeletar = QStringLiteral("Deseja deletar o(a) cliente %1 ?"),
              .deletado = QStringLiteral("O cliente %1 foi deletado com sucesso!!!"),
              .deletarCancelado = QStringLiteral(" Operação cancelada"),
              .emUso = {},
              .perguntaAlterar = QStringLiteral("Deseja alterar o cadastro do cliente %1 ?"),
              .alterarCancelado = QStringLiteral(" Operação cancelada"),
              .incluido = QStringLiteral("Cliente cadastrado com sucesso"),
              .alterado = QStringLiteral("Cadastro do cliente alterado com sucesso"),
          },
      .clearOnRefusedDelete = false,
      .focusIncluirAfterInsert = false,
      .procurarBesideKey = true,
  };
  return d;
}

}  // namespace

FrmCliente* frmCliente() {
  static QPointer<FrmCliente> p;
  return globalForm(p);
}

FrmCliente::FrmCliente() : RegisterForm(definicao()) {
  campos = new CamposCliente(this, true);
  btnCep = campos->btnCep;
  btnCep->setToolTip(QString());
  txtCodigo->setStyleSheet(QStringLiteral("color: red"));
  campos->mskTelefone->setFixedWidth(150);
  linhaCodigo()->insertWidget(1, campos->fraTelefone);
  addRoundedFrame(campos->fraTelefone);
  campos->dispoe(grade(), 0);

  // Tab order of the window.
  QWidget* ordem[] = {txtCodigo,
                      campos->mskTelefone,
                      btnProcurar1,
                      campos->txtNome,
                      campos->txtRG,
                      campos->mskCEP,
                      btnCep,
                      campos->cboTipo,
                      campos->txtLogradouro,
                      campos->txtNumero,
                      campos->txtComplemento,
                      campos->txtBairro,
                      campos->txtCidade,
                      campos->cboUF,
                      campos->mskData_Nasc,
                      campos->txtEmail,
                      campos->txtObservacao,
                      btnIncluir,
                      btnEditar,
                      btnDeletar,
                      btnSalvar,
                      btnSair};
  for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

  using Tipo = Registro::Tipo;
  const auto campo = [](QWidget* w, const char* coluna, Tipo tipo = Tipo::Texto, const char* obrigatorio = nullptr,
                        unsigned cor = 0xFFFFFF, bool abre = true) {
    return RegisterForm::Field{w,
                               QString::fromLatin1(coluna),
                               tipo,
                               std::nullopt,
                               obrigatorio ? QString::fromUtf8(obrigatorio) : QString(),
                               cor,
                               abre};
  };
  CamposCliente* c = campos;
  // Declared in the order the required fields are tested, the telephone
  // first; its frame opens and closes with the others.
  declara({
      .fields = {campo(c->mskTelefone, "cli_Telefone", Tipo::Texto, "Informe o telefone do cliente!!!", kAmareloCliente,
                       false),
                 campo(c->txtNome, "cli_Nome", Tipo::Texto, "Informe o nome do cliente!!!"), campo(c->txtRG, "cli_RG"),
                 campo(c->cboTipo, "cli_Tipo", Tipo::Texto, "Informe o tipo do logradouro!!!"),
                 campo(c->txtLogradouro, "cli_Logradouro", Tipo::Texto, "Informe o logradouro!!!"),
                 campo(c->txtNumero, "cli_Numero", Tipo::Texto, "Informe o numero da residencia!!!"),
                 campo(c->txtComplemento, "cli_Complemento"), campo(c->txtBairro, "cli_Bairro"),
                 campo(c->txtCidade, "cli_Cidade"), campo(c->cboUF, "cli_UF"), campo(c->mskCEP, "cli_CEP"),
                 campo(c->mskData_Nasc, "cli_Data_Nasc", Tipo::Data), campo(c->txtEmail, "cli_Email"),
                 campo(c->txtObservacao, "cli_Observacao")},
      .uniques = {},
      .nameBox = c->txtNome,
      .focusAdding = c->mskTelefone,
      .focusEditing = c->mskTelefone,
  });
  aoSairDoFoco(c->mskTelefone, [this] { mskTelefone_LostFocus(); });
  c->txtObservacao->installEventFilter(this);
  m_cep = new ConsultaCep(this);
  connect(btnCep, &QPushButton::clicked, this, [this] { btnCep_Click(); });
  connect(m_cep, &ConsultaCep::concluida, this, [this](const RespostaCep& r) { BuscaCEP(r); });
  // A find window open beside the register writes another client without
  // touching the buttons; the key box changes with it.
  connect(txtCodigo, &QLineEdit::textChanged, this, [this] { cancelaCep(); });
  Form_Load();
  campos->defineTipo(QStringLiteral("RUA"));
}

void FrmCliente::aplicaBotoes(Event e) {
  cancelaCep();
  RegisterForm::aplicaBotoes(e);
  switch (e) {
    case Event::Incluir:
    case Event::Editar:
      btnCep->setEnabled(true);
      break;
    case Event::Deletar:
    case Event::Saved:
      btnCep->setEnabled(false);
      break;
    case Event::Loaded:
    case Event::Procurar:
      break;
  }
}

void FrmCliente::LimpaCampos() {
  cancelaCep();
  txtCodigo->clear();
  campos->limpa();
  campos->defineTipo(QStringLiteral("RUA"));
  campos->defineUFPadrao();
}

void FrmCliente::HabilitaCampos() {
  fraCodigo->setEnabled(true);
  campos->fraTelefone->setEnabled(true);
  for (QWidget* w : campos->dados()) w->setEnabled(true);
}

void FrmCliente::DesabilitaCampos() {
  // The key frame first: a box that loses the focus now checks nothing.
  fraCodigo->setEnabled(false);
  campos->fraTelefone->setEnabled(false);
  for (QWidget* w : campos->dados()) w->setEnabled(false);
}

bool FrmCliente::aoIncluir() {
  campos->carregaTipo(false);
  campos->carregaUF();
  return true;
}

void FrmCliente::aposEscolher(bool paraExcluir) {
  if (paraExcluir) return;
  campos->carregaTipo(false);
  campos->carregaUF();
}

bool FrmCliente::escolhaFeita() const {
  // A cancelled pick dialog leaves the fields closed and empty.
  return fraCodigo->isEnabled() && !txtCodigo->text().isEmpty();
}

bool FrmCliente::validaExtra() {
  campos->formataTelefone();
  return true;
}

QList<Registro::Valor> FrmCliente::valores() const {
  QList<Registro::Valor> v = RegisterForm::valores();
  // The postal code is stored as the box shows it, prompt characters included.
  for (Registro::Valor& x : v)
    if (x.coluna == QLatin1String("cli_CEP")) x.valor = campos->cepComoMostrado();
  return v;
}

void FrmCliente::verificaNaGravacao(const QVariant& chave) {
  const QString telefone = campos->mskTelefone->text();
  if (Registro::existeOutro(Cliente::tabela(), QStringLiteral("cli_Telefone"), telefone, chave, kCnAuxiliar))
    throw Registro::Recusa(QStringLiteral("cli_Telefone"), kDuplicado);
}

void FrmCliente::mskTelefone_LostFocus() {
  if (!fraCodigo->isEnabled() || !campos->fraTelefone->isEnabled()) return;
  trapErrors(QStringLiteral("frmCliente.mskTelefone_LostFocus"), [this] {
    campos->formataTelefone();
    const QString telefone = campos->mskTelefone->text();
    if (telefone.isEmpty()) return;
    // The client being edited keeps its own number.
    const QVariant exceto = txtCodigo->text().isEmpty() ? QVariant() : QVariant(txtCodigo->text().toLongLong());
    if (!Registro::existeOutro(Cliente::tabela(), QStringLiteral("cli_Telefone"), telefone, exceto)) return;
    aviso(kDuplicado);
    campos->limpaTelefone();
    QTimer::singleShot(0, campos->mskTelefone, [b = campos->mskTelefone] { b->setFocus(); });
  });
}

bool FrmCliente::consultandoCep() const { return m_cep->ocupada(); }

// The register asks the service itself, for the code typed in its own box.
// The request runs in the background under the hourglass; a second press
// while it runs starts nothing.
void FrmCliente::btnCep_Click() {
  if (m_cep->ocupada()) return;
  m_digitosCep = campos->digitosCep();
  if (m_digitosCep.isEmpty()) {
    MessageBox::show(QStringLiteral("Digite o CEP com 8 Digitos e apenas Números."), MessageBox::Exclamation,
                     QStringLiteral("Frumento"), this);
    return;
  }
  setCursor(Qt::WaitCursor);
  m_cep->consulta(m_digitosCep);
}

// The reply belongs to the record the lookup started on: once the fields
// or the mode change, it writes nothing.
void FrmCliente::cancelaCep() {
  m_cep->cancela();
  unsetCursor();
}

void FrmCliente::BuscaCEP(const RespostaCep& resposta) {
  unsetCursor();
  // Element by element, in the order the service sent them; what came
  // before a failure stays written.
  for (const CampoCep& campo : resposta.campos) {
    // Only a complete code is written back; any other result leaves the box.
    if (campo.nome == QLatin1String("resultado_txt") && !cepCompleto(valorCampoCep(campo))) continue;
    campos->aplicaCep(campo, m_digitosCep);
  }
  if (resposta.falhou)
    MessageBox::show(QStringLiteral("CEP não Encontrado."), MessageBox::Information, QStringLiteral("Frumento"), this);
}

bool FrmCliente::eventFilter(QObject* watched, QEvent* e) {
  // Enter in the remark presses the default button, as in every other box;
  // Ctrl+Enter starts a new line.
  if (watched == campos->txtObservacao && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (k->modifiers() & Qt::ControlModifier)
        campos->txtObservacao->textCursor().insertText(QStringLiteral("\n"));
      else
        keyPressEvent(k);
      return true;
    }
  }
  return RegisterForm::eventFilter(watched, e);
}
