/*
 * Builds the delivery-person register on RegisterForm. A telephone frame and a date frame join the
 * key row, name and remark boxes go into the grid, and declara ties the three boxes to their
 * columns. LimpaCampos sets the date label to today and drops the telephone's input mask for good.
 * HabilitaCampos and DesabilitaCampos keep the date frame closed at all times. valores adds the
 * date column except in mode 1, and antesDeExcluir refuses to delete a record that is no longer in
 * the table.
 */
#include "registers/FrmEntregador.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/Entregador.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"

namespace {

// The colour value that declara gives to the telephone and name fields.
constexpr unsigned kAmareloEntregador = 0xC0FFFF;
// A Qt input mask: five positions, a hyphen and four more, each taking an optional digit or sign,
// with blanks shown as '_'.
const QString kMascara = QStringLiteral("#####-####;_");

const RegisterForm::Definition& definicaoEntregador() {
  // Static, so the returned reference stays valid for the window's whole life.
  static const RegisterForm::Definition d{
      .name = WindowName::frmEntregador,
      .title = QStringLiteral("Entregador"),
      .titleLabel = QStringLiteral("Label3"),
      .keyTip = QStringLiteral("Codigo do Entregador"),
      .sizeTwips = QSize(8775, 5520),
      .table = Entregador::tabela(),
      .findDialog = WindowName::frmLocalizar_Entregador,
      .pickDialog = WindowName::frmSelecionar_Entregador,
      .texts =
          {
              .editarVazia = QStringLiteral("Não existem Entregador cadastrado"),
              .deletarVazia = QStringLiteral("Não existem Entregador cadastrado"),
              .perguntaDeletar = QStringLiteral("Deseja deletar o(a) Entregador %1 ?"),
              .deletado = QStringLiteral("O Entregador %1 foi deletado com sucesso!!!"),
              .deletarCancelado = QStringLiteral(" Operação cancelada"),
              .emUso = QStringLiteral("Entregador não cadastrado!!!"),
              .perguntaAlterar = QStringLiteral("Deseja alterar o cadastro do Entregador %1 ?"),
              .alterarCancelado = QStringLiteral(" Operação cancelada"),
              .incluido = QStringLiteral("Entregador cadastrado com sucesso"),
              .alterado = QStringLiteral("Cadastro do Entregador alterado com sucesso"),
          },
      // No to the delete question keeps the chosen delivery person on screen.
      .clearOnRefusedDelete = false,
      .focusIncluirAfterInsert = false,
      .procurarBesideKey = true,
      .buttonOrder = {QStringLiteral("btnIncluir"), QStringLiteral("btnEditar"), QStringLiteral("btnSalvar"),
                      QStringLiteral("btnDeletar"), QStringLiteral("btnSair")},
  };
  return d;
}

// Builds the label through rotulo and names it, so every label keeps a fixed object name.
QLabel* legenda(QWidget* pai, const char* nome, const QString& texto, QWidget* caixa) {
  QLabel* l = rotulo(pai, texto, caixa);
  l->setObjectName(QString::fromLatin1(nome));
  return l;
}

}  // namespace

FrmEntregador* frmEntregador() {
  static QPointer<FrmEntregador> p;
  return globalForm(p);
}

FrmEntregador::FrmEntregador() : RegisterForm(definicaoEntregador()) {
  fraTelefone = new QGroupBox(this);
  fraTelefone->setObjectName(QStringLiteral("fraTelefone"));
  mskTelefone = caixaTexto(fraTelefone, "mskTelefone");
  mskTelefone->setToolTip(QStringLiteral("Telefone do Entregador"));
  // Free text of up to 20 characters once the design mask is gone.
  limitaCaracteres(mskTelefone, 20);
  // Sized for 20 characters, so the whole free text fits in the box.
  larguraPara(mskTelefone, QString(20, u'0'));
  // The design mask lasts until the fields are first emptied.
  mskTelefone->setInputMask(kMascara);
  auto* telefone = new QHBoxLayout(fraTelefone);
  telefone->addWidget(legenda(fraTelefone, "Label1", QStringLiteral("Telefone"), mskTelefone));
  telefone->addWidget(mskTelefone);

  fraData = new QGroupBox(this);
  fraData->setObjectName(QStringLiteral("fraData"));
  lblData = new QLabel(fraData);
  lblData->setObjectName(QStringLiteral("lblData"));
  QFont grande = lblData->font();
  grande.setBold(true);
  // One and a half times the label's font size: 10 pt becomes 15 pt.
  grande.setPointSizeF(grande.pointSizeF() * 1.5);
  lblData->setFont(grande);
  lblData->setMinimumWidth(120);
  // The frame is always closed (the date is never typed); the date stays legible.
  QPalette p = lblData->palette();
  // Copies the active text colour into the disabled group, so the closed frame does not grey out
  // the date.
  p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
  lblData->setPalette(p);
  auto* data = new QHBoxLayout(fraData);
  auto* label26 = new QLabel(QStringLiteral("Data"), fraData);
  label26->setObjectName(QStringLiteral("Label26"));
  data->addWidget(label26);
  data->addWidget(lblData);

  QHBoxLayout* linha = linhaCodigo();
  // Inserting at count()-1 places each frame before the row's last item. Because count grows after
  // the first insert, the date lands after the telephone.
  linha->insertWidget(linha->count() - 1, fraTelefone);
  linha->insertWidget(linha->count() - 1, fraData);
  addRoundedFrame(fraTelefone);
  addRoundedFrame(fraData);

  txtNome = caixaTexto(this, "txtNome");
  txtNome->setToolTip(QStringLiteral("Nome do Entregador"));
  limitaCaracteres(txtNome, 100);
  txtObservacao = new CaixaMaiusculas(this, 144, true);
  txtObservacao->setObjectName(QStringLiteral("txtObservacao"));
  txtObservacao->setToolTip(QStringLiteral("Observação"));
  txtObservacao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtObservacao->setFixedHeight(72);
  // Tab moves on to the next box instead of typing a tab into the remark.
  txtObservacao->setTabChangesFocus(true);
  QGridLayout* g = grade();
  g->addWidget(legenda(this, "Label12", QStringLiteral("Nome"), txtNome), 0, 0);
  g->addWidget(txtNome, 1, 0);
  g->addWidget(legenda(this, "Label5", QStringLiteral("Observação"), txtObservacao), 2, 0);
  g->addWidget(txtObservacao, 3, 0);
  // Keyboard order runs telephone, name, remark.
  setTabOrder(mskTelefone, txtNome);
  setTabOrder(txtNome, txtObservacao);

  using Tipo = Registro::Tipo;
  using Keys = KeyFilter::Family;
  declara({
      // The telephone and the date open and close with their frames.
      // The telephone is free text, kept as typed.
      .fields = {{mskTelefone, QStringLiteral("ent_Telefone"), Tipo::Texto, std::nullopt, QString(), kAmareloEntregador,
                  false},
                 {txtNome, QStringLiteral("ent_Nome"), Tipo::Texto, Keys::Upper,
                  QStringLiteral("Informe o nome do Entregador!!!"), kAmareloEntregador},
                 {txtObservacao, QStringLiteral("ent_Observacao")}},
      // The name is kept in the box, but a save while adding is refused.
      .uniques = {{txtNome, QStringLiteral("Entregador já esta cadastrado"), true, false}},
      .nameBox = txtNome,
      .focusAdding = mskTelefone,
      .focusEditing = mskTelefone,
  });
  Form_Load();
}

void FrmEntregador::LimpaCampos() {
  RegisterForm::LimpaCampos();
  // Shown as a two-digit day, a two-digit month and a four-digit year, the text that valores later
  // hands to valorSql.
  lblData->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
  // From now on the telephone is free text.
  mskTelefone->setInputMask(QString());
  // Cleared after the mask is dropped, so nothing from the masked text stays behind.
  mskTelefone->clear();
}

void FrmEntregador::HabilitaCampos() {
  RegisterForm::HabilitaCampos();
  fraTelefone->setEnabled(true);
  // Closed even while the other fields are open for typing.
  fraData->setEnabled(false);
}

void FrmEntregador::DesabilitaCampos() {
  RegisterForm::DesabilitaCampos();
  fraTelefone->setEnabled(false);
  fraData->setEnabled(false);
}

// Starts from the declared fields. Outside mode 1 it appends ent_Data, made by valorSql from the
// label text as a Data value.
QList<Registro::Valor> FrmEntregador::valores() const {
  QList<Registro::Valor> v = RegisterForm::valores();
  // The registration date is written once, by the insert.
  if (intModoCadastro() != 1)
    v.append({QStringLiteral("ent_Data"), Registro::valorSql(Registro::Tipo::Data, lblData->text())});
  return v;
}

// Looks the key up again right before the delete. A missing row throws a Recusa with no column and
// the same text as the definition's emUso.
void FrmEntregador::antesDeExcluir(qint64 chave) {
  // Gone meanwhile (another counter deleted it): nothing to announce.
  if (!Entregador::existe(chave)) throw Registro::Recusa(QString(), QStringLiteral("Entregador não cadastrado!!!"));
}
