/*
 * User register window on RegisterForm. It adds the registration date beside the key, the name,
 * login and two password boxes, and two rights check boxes. The password boxes are declared with
 * no column, so the base valores skips them. This valores adds the date when adding, a hash of the
 * password when one is typed, and intAutoridadeCadastro. That level is set from the row in
 * mostraLinha before ExibeAutoridade shows it. validaExtra calls ObtemAutoridade before valores
 * reads the level. direitosDoOperador decides which rights boxes the logged-in user may touch;
 * aoIncluir unticks those he may not.
 */
#include "registers/FrmUsuario.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "core/Autoridade.h"
#include "core/Globals.h"
#include "core/Senha.h"
#include "core/Usuario.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/CaixasAutoridade.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

namespace {

// This window gives no buttonOrder, clearOnRefusedDelete or focus flags, so it takes the
// Definition's defaults. The "%1" in emUso names the user a refused delete is about.
const RegisterForm::Definition& definicaoUsuario() {
  static const RegisterForm::Definition d{
      .name = WindowName::frmUsuario,
      .title = QStringLiteral("Usuários"),
      .titleLabel = QStringLiteral("Label3"),
      .keyTip = QStringLiteral("Codigo do Usuario"),
      .sizeTwips = QSize(8520, 6900),
      .table = Usuario::tabela(),
      .findDialog = WindowName::frmLocalizar_Usuario,
      .pickDialog = WindowName::frmSelecionar_Usuario,
      .texts =
          {
              .editarVazia = QStringLiteral("Não existem usuários cadastrados"),
              .deletarVazia = QStringLiteral("Não existem usuários cadastrados"),
              .perguntaDeletar = QStringLiteral("Deseja deletar o usuário %1 ?"),
              .deletado = QStringLiteral(" usuário deletado com sucesso"),
              .deletarCancelado = QStringLiteral(" Operação Cancelada !!!"),
              .emUso = QStringLiteral("O usuário %1 não pode ser deletado."),
              .perguntaAlterar = QStringLiteral("Deseja alterar o usuário %1 ?"),
              .alterarCancelado = QStringLiteral(" Operação Cancelada !!!"),
              .incluido = QStringLiteral("Usuário cadastrado com sucesso"),
              .alterado = QStringLiteral("Usuário alterado com sucesso!!!"),
          },
  };
  return d;
}

// The password boxes show "*" for each character.
class Asteriscos : public QProxyStyle {
 public:
  // The password character comes from this style hint, so returning '*' sets what a Password-mode
  // box draws.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// Passwords are limited to 8 characters. setStyle does not take ownership of the style, so
// parenting it to the box deletes it together with the box.
QLineEdit* caixaSenha(QWidget* parent, const char* nome) {
  QLineEdit* e = caixaTexto(parent, nome);
  limitaCaracteres(e, 8);
  e->setEchoMode(QLineEdit::Password);
  auto* estilo = new Asteriscos;
  estilo->setParent(e);
  e->setStyle(estilo);
  return e;
}

}  // namespace

// One user window at a time, found again through the QPointer until it is destroyed.
FrmUsuario* frmUsuario() {
  static QPointer<FrmUsuario> p;
  return globalForm(p);
}

FrmUsuario::FrmUsuario() : RegisterForm(definicaoUsuario()) {
  // The key cannot be focused; it only shows which row is loaded.
  txtCodigo->setFocusPolicy(Qt::NoFocus);
  txtCodigo->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

  fraData = new QGroupBox(this);
  fraData->setObjectName(QStringLiteral("fraData"));
  lblData = new QLabel(fraData);
  lblData->setObjectName(QStringLiteral("lblData"));
  lblData->setMinimumWidth(90);
  auto* data = new QHBoxLayout(fraData);
  auto* label26 = new QLabel(QStringLiteral("Data"), fraData);
  label26->setObjectName(QStringLiteral("Label26"));
  data->addWidget(label26);
  data->addWidget(lblData);
  // Index 1 puts the date right after the key frame, which montaTela added first.
  linhaCodigo()->insertWidget(1, fraData);
  addRoundedFrame(fraData);

  txtNome = caixaTexto(this, "txtNome");
  txtNome->setToolTip(QStringLiteral("Nome"));
  limitaCaracteres(txtNome, kMaximoCaixa);
  // A full name of thirty capitals is seen whole, not scrolled.
  larguraPara(txtNome, QString(30, u'N'));
  txtUsuario = caixaTexto(this, "txtUsuario");
  txtUsuario->setToolTip(QStringLiteral("Usuario"));
  // Login names are limited to 12 characters.
  limitaCaracteres(txtUsuario, 12);
  txtSenha = caixaSenha(this, "txtSenha");
  txtSenha->setToolTip(QStringLiteral("Senha"));
  txtConfirmacao = caixaSenha(this, "txtConfirmacao");
  txtConfirmacao->setToolTip(QStringLiteral("Confirme a Senha"));

  // One grid row per entry, with the label in column 0 and the box in column 1.
  const struct {
    QLineEdit* caixa;
    const char* rotulo;
    const char* nome;
  } linhas[] = {{txtNome, "Nome", "Label1"},
                {txtUsuario, "Usuário", "Label6"},
                {txtSenha, "Senha", "Label8"},
                {txtConfirmacao, "Confirmação", "Label5"}};
  int linha = 0;
  for (const auto& l : linhas) {
    QLabel* r = rotulo(this, QString::fromUtf8(l.rotulo), l.caixa);
    r->setObjectName(QString::fromLatin1(l.nome));
    grade()->addWidget(r, linha, 0);
    // Only the name spans columns 1 and 2, giving it room for its thirty capitals.
    grade()->addWidget(l.caixa, linha, 1, 1, l.caixa == txtNome ? 2 : 1);
    ++linha;
  }
  // Column 2 absorbs spare width, so the shorter boxes keep their size.
  grade()->setColumnStretch(2, 1);

  fraAcesso = new QGroupBox(QStringLiteral("Acesso"), this);
  fraAcesso->setObjectName(QStringLiteral("fraAcesso"));
  ckbCadUsuarios = new QCheckBox(QStringLiteral("Cadastra Usuários"), fraAcesso);
  ckbCadUsuarios->setObjectName(QStringLiteral("ckbCadUsuarios"));
  ckbCadUsuarios->setToolTip(QStringLiteral("Libera o acesso para cadastrar novos usuarios"));
  ckbRelatorio = new QCheckBox(QStringLiteral("Visualiza Relatórios e Exportar dados"), fraAcesso);
  ckbRelatorio->setObjectName(QStringLiteral("ckbRelatorio"));
  ckbRelatorio->setToolTip(QStringLiteral("Libera o acesso aos relatórios e exportação de dados"));
  auto* acesso = new QVBoxLayout(fraAcesso);
  acesso->addWidget(ckbCadUsuarios);
  acesso->addWidget(ckbRelatorio);
  // The rights frame sits in column 3, beside all four rows; linha is 4 after the loop.
  grade()->addWidget(fraAcesso, 0, 3, linha, 1);

  QWidget* ordem[] = {btnProcurar1, txtNome,    txtUsuario, txtSenha, txtConfirmacao, btnIncluir,    btnEditar,
                      btnSalvar,    btnDeletar, btnSair,    Command1, ckbRelatorio,   ckbCadUsuarios};
  // Links each entry of ordem to the next, so Tab follows the array from btnProcurar1 to the two
  // rights boxes.
  for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

  using Tipo = Registro::Tipo;
  // The login name and the password are typed as the login window takes
  // them (a-z become capitals, nothing else changes), so that what is typed
  // here is what the login compares.
  declara({
      .fields = {{txtNome, QStringLiteral("usu_Nome"), Tipo::Texto, KeyFilter::Family::Upper,
                  QStringLiteral("Informe o nome do usuário !!!")},
                 {txtUsuario, QStringLiteral("usu_Usuario"), Tipo::Texto, KeyFilter::Family::PlainUpper,
                  QStringLiteral("Informe o usuário !!!")},
                 {txtSenha, QString(), Tipo::Texto, KeyFilter::Family::PlainUpper},
                 {txtConfirmacao, QString(), Tipo::Texto, KeyFilter::Family::PlainUpper}},
      .uniques = {{txtUsuario, QStringLiteral("Usuário já esta cadastrado"), true},
                  {txtNome, QStringLiteral("Usuário já esta cadastrado"), true}},
      .nameBox = txtUsuario,
      .focusAdding = txtNome,
      .focusEditing = txtSenha,
  });
  Form_Load();
  // Runs after Form_Load has opened the auxiliary connection. An error is reported under this
  // name, and the boxes stay closed.
  trapErrors(QStringLiteral("frmUsuario.Form_Load"), [this] { direitosDoOperador(); });
}

// Example: with caixas giving cadUsuarios 1 and relatorio 0, only "Cadastra Usuários" can be
// changed. When nivelDoOperador or caixas gives nothing, both boxes stay disabled.
void FrmUsuario::direitosDoOperador() {
  // Closed first: a failure to read the level leaves both closed.
  ckbCadUsuarios->setEnabled(false);
  ckbRelatorio->setEnabled(false);
  const std::optional<int> nivel = Usuario::nivelDoOperador();
  const auto caixas = nivel ? Autoridade::caixas(*nivel) : std::nullopt;
  if (!caixas) return;
  // Only a user who also holds the reports right may grant it; 3 and 4
  // change neither box.
  ckbCadUsuarios->setEnabled(caixas->cadUsuarios == 1);
  ckbRelatorio->setEnabled(caixas->cadUsuarios == 1 && caixas->relatorio == 1);
}

void FrmUsuario::LimpaCampos() {
  RegisterForm::LimpaCampos();
  // The date label shows today as day/month/four-digit year. valores stores this text as usu_Data
  // when adding.
  lblData->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
}

// Runs after the base class's button table, so this is the last change made to these two boxes in
// the Editar state.
void FrmUsuario::aplicaBotoes(Event e) {
  RegisterForm::aplicaBotoes(e);
  // While editing, the name and the login name stay as stored.
  if (e == Event::Editar) {
    txtNome->setEnabled(false);
    txtUsuario->setEnabled(false);
  }
}

// Returning true lets btnIncluir_Click go on to the Incluir buttons and focus.
bool FrmUsuario::aoIncluir() {
  // A right the operator cannot grant is not handed to the new user by what
  // the boxes showed last.
  for (QCheckBox* c : {ckbCadUsuarios, ckbRelatorio})
    if (!c->isEnabled()) c->setChecked(false);
  return true;
}

// A delete pick shows only the name and key; the rights boxes are not refreshed.
void FrmUsuario::aposEscolher(bool paraExcluir) {
  if (!paraExcluir) ExibeAutoridade(ckbCadUsuarios, ckbRelatorio);
}

// The stored password is a hash, so the boxes are emptied rather than filled. A level that does
// not read as a number, or that Autoridade::caixas does not know, is taken as 4.
void FrmUsuario::mostraLinha(const Registro::Linha& linha) {
  RegisterForm::mostraLinha(linha);
  txtSenha->clear();
  txtConfirmacao->clear();
  bool ok = false;
  const int nivel = linha.value(QStringLiteral("usu_autoridade")).toInt(&ok);
  intAutoridadeCadastro = qint16(ok && Autoridade::caixas(nivel) ? nivel : 4);
  ExibeAutoridade(ckbCadUsuarios, ckbRelatorio);
}

// Mode 1 is editing. Example: editing with both boxes empty skips straight to ObtemAutoridade.
// Typing "ABC" and "ABD" stops on the mismatch message. While adding, an empty password always
// stops.
bool FrmUsuario::validaExtra() {
  const bool incluindo = intModoCadastro() != 1;
  const QString senha = txtSenha->text();
  const QString confirmacao = txtConfirmacao->text();
  // While editing, two empty boxes keep the stored password.
  if (incluindo || !senha.isEmpty() || !confirmacao.isEmpty()) {
    if (senha.isEmpty()) {
      aviso(QStringLiteral("Informe a senha !!!"));
      txtSenha->setFocus();
      return false;
    }
    if (confirmacao.isEmpty()) {
      aviso(QStringLiteral("Informe a confirmacao da senha !!!"));
      txtConfirmacao->setFocus();
      return false;
    }
    if (senha != confirmacao) {
      MessageBox::show(QStringLiteral("Confirmação esta diferente da senha informada !!!"), MessageBox::Information,
                       QStringLiteral("Usuário"), this);
      txtConfirmacao->setFocus();
      return false;
    }
  }
  // Reached only when the password checks pass, and validaExtra runs before valores, which writes
  // intAutoridadeCadastro.
  ObtemAutoridade(ckbCadUsuarios, ckbRelatorio);
  return true;
}

// usu_Data goes in only when adding, so an edit keeps the stored date. usu_Senha goes in only when
// a password was typed, so an edit with empty boxes leaves the stored hash untouched.
QList<Registro::Valor> FrmUsuario::valores() const {
  QList<Registro::Valor> v;
  if (intModoCadastro() != 1)
    v.append({QStringLiteral("usu_Data"), Registro::valorSql(Registro::Tipo::Data, lblData->text())});
  v.append(RegisterForm::valores());
  if (!txtSenha->text().isEmpty()) v.append({QStringLiteral("usu_Senha"), Senha::hash(txtSenha->text())});
  v.append({QStringLiteral("usu_Autoridade"), int(intAutoridadeCadastro)});
  return v;
}

// Passed as the check that Registro::inclui and Registro::altera take. The base check first
// rejects a duplicate login or name. Then the level and whether the password changes go to
// Usuario::verificaGravacao.
void FrmUsuario::verificaNaGravacao(const QVariant& chave) {
  RegisterForm::verificaNaGravacao(chave);
  Usuario::verificaGravacao(chave, intAutoridadeCadastro, !txtSenha->text().isEmpty());
}

// Any refusal thrown here is caught by btnDeletar_Click as a Registro::Recusa.
void FrmUsuario::antesDeExcluir(qint64 chave) { Usuario::verificaExclusao(chave); }
