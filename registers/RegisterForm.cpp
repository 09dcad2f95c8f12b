/*
 * Shared body of the register windows. It builds the title, the read-only key frame, a grid for
 * the subclass's boxes and the button row from a Definition. The subclass then calls declara with
 * its fields and Form_Load. Each button event goes through the kEstados table, which sets the six
 * buttons, the default button, and whether the declared boxes close or open empty. Editar and
 * Deletar open the pick dialog modally and go on only if the window survived and a key was chosen.
 * Salvar runs the required-field check, validaExtra and valores, then Registro::inclui or altera
 * with the uniqueness check as a callback. Virtual hooks (aoIncluir, aposEscolher, validaExtra,
 * antesDeExcluir) let each window add its own rules.
 */
#include "registers/RegisterForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Dados.h"
#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {

using Event = RegisterForm::Event;

// Title of every message box this file shows.
const QString kAviso = QStringLiteral("Aviso");
constexpr unsigned kAmareloClaro = 0xC0FFFF;

// Fecha disables the key frame and the declared boxes. AbreLimpos enables and then empties them.
enum class Campos { Fecha, AbreLimpos };

// The button table of every register. Letters for Procurar, Incluir,
// Editar, Deletar, Salvar, Sair: E enabled, D disabled, - unchanged.
struct Estado {
  Event evento;
  // Six letters plus the closing terminator.
  char botoes[7];
  const char* padrao;  // the default button afterwards; nullptr: unchanged
  Campos campos;
};

// Example: Incluir's "DDDDEE" disables Procurar, Incluir, Editar and Deletar and enables Salvar
// and Sair, with Salvar as the default. Loaded's "-" leaves Procurar as it was.
constexpr Estado kEstados[] = {
    {Event::Loaded, "-EEEDE", "btnIncluir", Campos::Fecha},
    {Event::Incluir, "DDDDEE", "btnSalvar", Campos::AbreLimpos},
    {Event::Editar, "DDDDEE", "btnSalvar", Campos::AbreLimpos},
    {Event::Deletar, "EEEEDE", nullptr, Campos::AbreLimpos},
    {Event::Procurar, "-EEEDE", "btnIncluir", Campos::Fecha},
    {Event::Saved, "EEEEDE", nullptr, Campos::Fecha},
};

// An event with no row in the table falls back to the Loaded row.
const Estado& estado(Event e) {
  for (const Estado& s : kEstados)
    if (s.evento == e) return s;
  return kEstados[0];
}

// "%1" stands for the name; a text without it is shown as it is.
QString comNome(QString texto, const QString& nome) { return texto.replace(QStringLiteral("%1"), nome); }

// A fixed list keeps its items and only loses its selection. Widgets of any other type are left as
// they are.
void limpa(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->clear();
  else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
    e->clear();
  else if (auto* c = qobject_cast<QComboBox*>(w))
    c->isEditable() ? c->setEditText(QString()) : c->setCurrentIndex(-1);
  else if (auto* l = qobject_cast<QLabel*>(w))
    l->clear();
}

// Back into the box once the focus change that got us here is over.
void focoDepois(QWidget* w) {
  // The zero-delay timer runs after the current focus change has finished. With w as the context,
  // the call is dropped if w is destroyed first.
  QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

}  // namespace

// montaTela creates fraCodigo, so the frame can only be rounded after it.
RegisterForm::RegisterForm(const Definition& definition) : Form(definition.name), m_def(definition) {
  Chrome c;
  c.child = true;
  c.radius = 15;
  c.place = Place::CentreTop500;
  setChrome(c);
  setWindowTitle(m_def.title);
  montaTela();
  addRoundedFrame(fraCodigo);
}

void RegisterForm::montaTela() {
  lblTitulo = rotuloTitulo(this, m_def.title);
  lblTitulo->setObjectName(m_def.titleLabel);

  fraCodigo = new QGroupBox(this);
  fraCodigo->setObjectName(QStringLiteral("fraCodigo"));
  txtCodigo = caixaTexto(fraCodigo, "txtCodigo");
  // Read-only: the key is filled by the pick dialog or after an insert, never typed.
  txtCodigo->setReadOnly(true);
  txtCodigo->setToolTip(m_def.keyTip);
  txtCodigo->setMaximumWidth(110);
  // Room for a key of six digits, however crowded its line.
  larguraPara(txtCodigo, QStringLiteral("000000"));
  auto* codigo = new QHBoxLayout(fraCodigo);
  auto* label2 = rotulo(fraCodigo, QStringLiteral("Codigo"), txtCodigo);
  label2->setObjectName(QStringLiteral("Label2"));
  codigo->addWidget(label2);
  codigo->addWidget(txtCodigo);
  installFocusColours(txtCodigo, kAmareloClaro);

  const struct {
    QPushButton** botao;
    const char* nome;
    const char* legenda;
    const char* icone;
  } botoes[] = {
      {&btnIncluir, "btnIncluir", "&Incluir", "list-add"},       {&btnEditar, "btnEditar", "&Editar", "document-open"},
      {&btnDeletar, "btnDeletar", "&Deletar", "edit-delete"},    {&btnSalvar, "btnSalvar", "&Salvar", "document-save"},
      {&btnProcurar1, "btnProcurar1", "&Procurar", "edit-find"}, {&btnSair, "btnSair", "Sai&r", "system-log-out"},
  };
  // The tooltip is the caption without its '&', for example "Incluir".
  for (const auto& b : botoes) {
    *b.botao = botaoFigura(this, b.nome, QString::fromUtf8(b.legenda), b.icone);
    (*b.botao)->setToolTip(QString::fromUtf8(b.legenda).remove(u'&'));
  }

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 32, 14, 14);
  raiz->addWidget(lblTitulo);
  m_linhaCodigo = new QHBoxLayout;
  m_linhaCodigo->addWidget(fraCodigo);
  // Aligned to the bottom so the button lines up with the key box rather than its frame's top.
  if (m_def.procurarBesideKey) m_linhaCodigo->addWidget(btnProcurar1, 0, Qt::AlignBottom);
  m_linhaCodigo->addStretch();
  raiz->addLayout(m_linhaCodigo);
  m_grade = new QGridLayout;
  raiz->addLayout(m_grade);
  raiz->addStretch();
  auto* linha = new QHBoxLayout;
  linha->addStretch();
  // Names in buttonOrder that match no button are skipped, and so is Procurar when it already sits
  // beside the key.
  for (const QString& nome : m_def.buttonOrder) {
    auto* b = findChild<QPushButton*>(nome);
    if (b && !(b == btnProcurar1 && m_def.procurarBesideKey)) linha->addWidget(b);
  }
  raiz->addLayout(linha);

  connect(btnIncluir, &QPushButton::clicked, this, [this] { btnIncluir_Click(); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditar_Click(); });
  connect(btnDeletar, &QPushButton::clicked, this, [this] { btnDeletar_Click(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvar_Click(); });
  connect(btnProcurar1, &QPushButton::clicked, this, [this] { btnProcurar1_Click(); });
  // Sair closes the window through unload, which calls queryUnload.
  connect(btnSair, &QPushButton::clicked, this, [this] { unload(); });
}

// Keeps a copy of the declaration; every later step (clear, open, save, checks) walks m_decl.
void RegisterForm::declara(const Declaration& d) {
  m_decl = d;
  for (const Field& f : m_decl.fields) {
    installFocusColours(f.control, f.lostColour);
    if (f.keys) KeyFilter::install(f.control, *f.keys);
  }
  // u is captured by value, so the check does not depend on the Declaration passed in.
  for (const Unique& u : m_decl.uniques) aoSairDoFoco(u.control, [this, u] { verificaUnico(u); });
  const QSize minimo(twips(m_def.sizeTwips.width()), twips(m_def.sizeTwips.height()));
  // What the boxes need, whatever the screen: adjustSize would keep the
  // window within two thirds of a small screen and squeeze boxes below it.
  setFixedSize(sizeHint().expandedTo(minimumSizeHint()).expandedTo(minimo));
}

// Source name for error reports, the object name and handler joined by a dot, such as "<object
// name>.Form_Load".
QString RegisterForm::fonte(const char* handler) const { return objectName() + u'.' + QString::fromLatin1(handler); }

void RegisterForm::aviso(const QString& texto) { MessageBox::show(texto, MessageBox::Information, kAviso, this); }

// Text used for "%1" in the delete and edit questions.
QString RegisterForm::nome() const { return textoDe(m_decl.nameBox); }

// --- States -------------------------------------------------------------------

void RegisterForm::aplicaEstado(Event e) {
  // Boxes open before they are cleared, and the buttons come last. A subclass's aplicaBotoes
  // therefore has the final word, as FrmUsuario uses to lock name and login while editing.
  const Estado& s = estado(e);
  if (s.campos == Campos::Fecha) {
    DesabilitaCampos();
  } else {
    HabilitaCampos();
    LimpaCampos();
  }
  aplicaBotoes(e);
}

void RegisterForm::aplicaBotoes(Event e) {
  const Estado& s = estado(e);
  QPushButton* const ordem[] = {btnProcurar1, btnIncluir, btnEditar, btnDeletar, btnSalvar, btnSair};
  // ordem follows the letter order of Estado::botoes: Procurar, Incluir, Editar, Deletar, Salvar,
  // Sair.
  for (int i = 0; i < 6; ++i)
    if (s.botoes[i] != '-') ordem[i]->setEnabled(s.botoes[i] == 'E');
  if (s.padrao) tornaPadrao(findChild<QPushButton*>(QString::fromLatin1(s.padrao)));
}

void RegisterForm::tornaPadrao(QPushButton* b) {
  // Inside the main frame the dialog's own bookkeeping does not reach its
  // buttons (their window is the frame): one default, set here.
  for (QPushButton* p : findChildren<QPushButton*>()) p->setDefault(p == b);
}

// Only plain Enter or keypad Enter is handled here; any other modifier or key goes to Form.
void RegisterForm::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (!enter || (e->modifiers() & ~Qt::KeypadModifier)) {
    Form::keyPressEvent(e);
    return;
  }
  // Enter presses the button that has the focus, else the default button.
  QPushButton* alvo = qobject_cast<QPushButton*>(focusWidget());
  // A focused button outside this window does not count. The first default button in this list
  // wins, skipping the focused widget.
  if (!alvo || !isAncestorOf(alvo)) {
    alvo = nullptr;
    for (QPushButton* b : {btnIncluir, btnSalvar, btnEditar, btnDeletar, btnProcurar1, btnSair})
      if (b->isDefault() && b != focusWidget()) alvo = alvo ? alvo : b;
  }
  // Accepted even when nothing is clicked, so the key does not reach the parent frame.
  e->accept();
  if (alvo && alvo->isEnabled() && alvo->isVisible()) alvo->click();
}

// Each declared box goes through limpa; subclasses clear their extra controls after calling this.
void RegisterForm::LimpaCampos() {
  txtCodigo->clear();
  for (const Field& f : m_decl.fields) limpa(f.control);
}

// Only fields marked opens are toggled, so a box declared without it keeps its own enabled state.
void RegisterForm::HabilitaCampos() {
  fraCodigo->setEnabled(true);
  for (const Field& f : m_decl.fields)
    if (f.opens) f.control->setEnabled(true);
}

void RegisterForm::DesabilitaCampos() {
  // The key frame first: a box that loses the focus now checks nothing.
  fraCodigo->setEnabled(false);
  for (const Field& f : m_decl.fields)
    if (f.opens) f.control->setEnabled(false);
}

// After Editar or Deletar the frame is open and the key is empty. A non-empty key once the pick
// dialog returns therefore means a row was chosen.
bool RegisterForm::escolhaFeita() const { return fraCodigo->isEnabled() && !txtCodigo->text().isEmpty(); }

// From here on verificaUnico ignores the focus losses caused by closing.
bool RegisterForm::queryUnload() {
  m_fechando = true;
  return true;
}

// Reopens the auxiliary connection only when it is closed.
void RegisterForm::garanteAuxiliar() {
  if (!cnAuxiliar().isOpen()) AbreConexaoAuxiliar();
}

// --- Handlers -----------------------------------------------------------------

void RegisterForm::Form_Load() {
  trapErrors(fonte("Form_Load"), [this] {
    AbreConexaoAuxiliar();
    aplicaEstado(Event::Loaded);
  });
}

// Mode 0 means adding, and m_varInclusao 1 enables the checks marked onlyWhileAdding. If aoIncluir
// refuses, the boxes stay open and cleared but the buttons do not change.
void RegisterForm::btnIncluir_Click() {
  trapErrors(fonte("btnIncluir_Click"), [this] {
    m_intModoCadastro = 0;
    m_varInclusao = 1;
    HabilitaCampos();
    LimpaCampos();
    if (!aoIncluir()) return;
    aplicaBotoes(Event::Incluir);
    if (m_decl.focusAdding) m_decl.focusAdding->setFocus();
  });
}

// m_carregada is emptied first. Only the pick dialog's read of a row fills it again, and
// Registro::altera compares against that read.
void RegisterForm::btnEditar_Click() {
  bool escolher = false;
  m_carregada.clear();
  trapErrors(fonte("btnEditar_Click"), [&] {
    m_intModoCadastro = 1;
    m_varInclusao = 0;
    // An empty table gets the message and leaves the state unchanged; escolher stays false.
    if (Registro::contagem(m_def.table) == 0) {
      aviso(m_def.texts.editarVazia);
      return;
    }
    aplicaEstado(Event::Editar);
    escolher = true;
  });
  if (!escolher) return;
  // The modal pick dialog runs an event loop in which this window can be destroyed; self turns
  // null in that case.
  QPointer<RegisterForm> self(this);
  trapErrors(fonte("btnEditar_Click"), [&] { showWindow(m_def.pickDialog, true); });
  if (!self || !escolhaFeita()) return;
  trapErrors(fonte("btnEditar_Click"), [this] {
    aposEscolher(false);
    if (m_decl.focusEditing && m_decl.focusEditing->isEnabled()) m_decl.focusEditing->setFocus();
  });
}

// Three separate trapErrors steps: an error in one is reported and stops the ones after it.
void RegisterForm::btnDeletar_Click() {
  bool escolher = false;
  trapErrors(fonte("btnDeletar_Click"), [&] {
    if (Registro::contagem(m_def.table) == 0) {
      aviso(m_def.texts.deletarVazia);
      return;
    }
    aplicaEstado(Event::Deletar);
    escolher = true;
  });
  if (!escolher) return;
  QPointer<RegisterForm> self(this);
  trapErrors(fonte("btnDeletar_Click"), [&] { showWindow(m_def.pickDialog, true); });
  if (!self || !escolhaFeita()) return;
  trapErrors(fonte("btnDeletar_Click"), [this] {
    aposEscolher(true);
    const QString n = nome();
    const auto desiste = [this](const QString& texto) {
      aviso(texto);
      if (m_def.clearOnRefusedDelete) LimpaCampos();
      DesabilitaCampos();
    };
    // Any answer other than Yes cancels, with the boxes cleared or not according to
    // clearOnRefusedDelete.
    intResposta = qint16(MessageBox::show(comNome(m_def.texts.perguntaDeletar, n),
                                          MessageBox::YesNo | MessageBox::Information, kAviso, this));
    if (intResposta != MessageBox::Yes) {
      desiste(m_def.texts.deletarCancelado);
      return;
    }
    bool ok = false;
    // A key that does not read as a number raises AppError, which trapErrors reports.
    const qint64 chave = txtCodigo->text().toLongLong(&ok);
    if (!ok) throw AppError(kErroTipo, QStringLiteral("Tipo incompatível"), fonte("btnDeletar_Click"));
    garanteAuxiliar();
    int excluidos = 0;
    try {
      // antesDeExcluir runs as the check inside Registro::exclui, so a Recusa it throws stops the
      // delete.
      excluidos = Registro::exclui(m_def.table, chave, [&] { antesDeExcluir(chave); });
    } catch (const Registro::Recusa& r) {
      // A refusal without its own text gets emUso with the name, for example "O usuário ANA não
      // pode ser deletado.".
      desiste(r.aviso.isEmpty() ? comNome(m_def.texts.emUso, n) : r.aviso);
      return;
    }
    // Another counter deleted it first.
    aviso(excluidos == 0 ? Registro::kAvisoNaoExiste : comNome(m_def.texts.deletado, n));
    LimpaCampos();
    DesabilitaCampos();
  });
}

// Mode 1 comes only from Editar; any other value saves as a new row.
void RegisterForm::btnSalvar_Click() {
  if (m_intModoCadastro != 1)
    IncluiRegistro();
  else
    AlteraRegistro();
}

// The Procurar state closes the boxes before the find window opens.
void RegisterForm::btnProcurar1_Click() {
  trapErrors(fonte("btnProcurar1_Click"), [this] {
    aplicaEstado(Event::Procurar);
    // Open already beside the other windows (from the main menu): a window
    // cannot be made modal while shown, so it comes forward instead.
    QWidget* aberto = FormRegistry::find(m_def.findDialog);
    if (aberto && aberto->isVisible() && !aberto->isModal()) {
      aberto->raise();
      aberto->activateWindow();
      return;
    }
    showWindow(m_def.findDialog, true);
  });
}

// --- Saving -------------------------------------------------------------------

bool RegisterForm::camposObrigatorios() {
  // Fields are checked in declaration order, and a box holding only spaces counts as empty. The
  // first failure gets its message and the focus.
  for (const Field& f : m_decl.fields) {
    if (f.required.isEmpty() || !textoDe(f.control).trimmed().isEmpty()) continue;
    aviso(f.required);
    f.control->setFocus();
    return false;
  }
  return true;
}

// Fields with no column, such as FrmUsuario's password boxes, give no value.
QList<Registro::Valor> RegisterForm::valores() const {
  QList<Registro::Valor> v;
  for (const Field& f : m_decl.fields)
    if (!f.column.isEmpty()) v.append({f.column, Registro::valorSql(f.type, textoDe(f.control))});
  return v;
}

// chave is null when adding. The Recusa carries the field's column and the unique's notice, which
// recusado matches back to this unique.
void RegisterForm::verificaNaGravacao(const QVariant& chave) {
  for (const Unique& u : m_decl.uniques) {
    if (u.onlyWhileAdding && m_varInclusao.toInt() != 1) continue;
    const QString texto = textoDe(u.control);
    if (texto.isEmpty()) continue;
    for (const Field& f : m_decl.fields) {
      if (f.control != u.control) continue;
      if (Registro::existeOutro(m_def.table, f.column, Registro::valorSql(f.type, texto), chave, kCnAuxiliar))
        throw Registro::Recusa(f.column, u.notice);
    }
  }
}

// Nothing is written unless both checks pass. The uniqueness check runs again as the inclui
// callback because the value may have changed since the box lost the focus.
void RegisterForm::IncluiRegistro() {
  trapErrors(fonte("IncluiRegistro"), [this] {
    if (!camposObrigatorios() || !validaExtra()) return;
    garanteAuxiliar();
    const QList<Registro::Valor> v = valores();
    qint64 chave = 0;
    try {
      chave = Registro::inclui(m_def.table, v, [this] { verificaNaGravacao(QVariant()); });
    } catch (const Registro::Recusa& r) {
      recusado(r);
      return;
    }
    // repaint shows the new key right away, before the modal message.
    txtCodigo->setText(QString::number(chave));
    txtCodigo->repaint();
    aviso(m_def.texts.incluido);
    aplicaEstado(Event::Saved);
    focoAposGravar();
    if (m_def.focusIncluirAfterInsert) btnIncluir->setFocus();
  });
}

// The checks come before the Yes/No question, so the user is never asked to confirm a save that
// would fail them.
void RegisterForm::AlteraRegistro() {
  trapErrors(fonte("AlteraRegistro"), [this] {
    if (!camposObrigatorios() || !validaExtra()) return;
    intResposta = qint16(MessageBox::show(comNome(m_def.texts.perguntaAlterar, nome()),
                                          MessageBox::YesNo | MessageBox::Information, kAviso, this));
    if (intResposta != MessageBox::Yes) {
      aviso(m_def.texts.alterarCancelado);
      return;
    }
    bool ok = false;
    const qint64 chave = txtCodigo->text().toLongLong(&ok);
    if (!ok) throw AppError(kErroTipo, QStringLiteral("Tipo incompatível"), fonte("AlteraRegistro"));
    garanteAuxiliar();
    const QList<Registro::Valor> v = valores();
    try {
      Registro::altera(
          m_def.table, chave, v,
          [&] {
            verificaNaGravacao(chave);
            antesDeAlterar(chave);
          },
          &m_carregada);
    } catch (const Registro::Recusa& r) {
      recusado(r);
      return;
    } catch (const Registro::Alterado& a) {
      // Another counter saved it first, or we hold no read of this row to
      // compare with: nothing of ours was written.
      aviso(Registro::kAvisoAlterado);
      // The stored row becomes the new read and is shown. Saving again compares against it.
      m_carregada = a.atual;
      mostraLinha(m_carregada);
      return;
    } catch (const Registro::NaoExiste&) {
      aviso(Registro::kAvisoNaoExiste);
      m_carregada.clear();
      LimpaCampos();
      aplicaEstado(Event::Saved);
      focoAposGravar();
      return;
    }
    m_carregada.clear();
    aviso(m_def.texts.alterado);
    aplicaEstado(Event::Saved);
    focoAposGravar();
  });
}

void RegisterForm::focoAposGravar() {
  // Enter saves from a box, and the save closes that box: where the focus
  // went then depended on the boxes and on the window manager, and could be
  // nowhere, leaving Esc and Enter dead. It goes on from Salvar, as when
  // Salvar itself was pressed (its Alt key or a click).
  for (QWidget* w = btnSalvar->nextInFocusChain(); w && w != btnSalvar; w = w->nextInFocusChain()) {
    // Only a focusable, enabled, visible control of this window qualifies. When none does, the
    // focus is left where it was.
    if (isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// Row keys are lower-case column names, so pro_Preco is looked up as "pro_preco". An editable list
// gets the text typed in; every other box goes through defineTexto.
void RegisterForm::mostraLinha(const Registro::Linha& linha) {
  for (const Field& f : m_decl.fields) {
    if (f.column.isEmpty()) continue;
    const QString texto = Registro::textoDoValor(f.type, linha.value(f.column.toLower()));
    if (auto* lista = qobject_cast<QComboBox*>(f.control); lista && lista->isEditable())
      lista->setEditText(texto);
    else
      defineTexto(f.control, texto);
  }
}

// A refusal that matches a declared unique is treated as a duplicate. Any other refusal shows its
// text and puts the focus back on its column's box, if enabled.
void RegisterForm::recusado(const Registro::Recusa& r) {
  for (const Unique& u : m_decl.uniques) {
    for (const Field& f : m_decl.fields) {
      if (f.control == u.control && f.column == r.coluna && u.notice == r.aviso) {
        duplicado(u);
        return;
      }
    }
  }
  aviso(r.aviso);
  for (const Field& f : m_decl.fields)
    if (!r.coluna.isEmpty() && f.column == r.coluna && f.control->isEnabled()) focoDepois(f.control);
}

// --- Duplicate check on leaving a box ----------------------------------------------

void RegisterForm::verificaUnico(const Unique& u) {
  // Skipped while closing, while the boxes are closed, and for a box that is disabled.
  if (m_fechando || !fraCodigo->isEnabled() || !u.control->isEnabled()) return;
  if (u.onlyWhileAdding && m_varInclusao.toInt() != 1) return;
  const QString texto = textoDe(u.control);
  if (texto.isEmpty()) return;
  trapErrors(fonte("VerificaDuplicado"), [&] {
    for (const Field& f : m_decl.fields) {
      if (f.control != u.control) continue;
      // The row being edited is not a duplicate of itself.
      const QVariant exceto = txtCodigo->text().isEmpty() ? QVariant() : QVariant(txtCodigo->text().toLongLong());
      // This query passes no connection argument, unlike verificaNaGravacao, which passes
      // kCnAuxiliar.
      if (Registro::existeOutro(m_def.table, f.column, Registro::valorSql(f.type, texto), exceto)) duplicado(u);
    }
  });
}

void RegisterForm::duplicado(const Unique& u) {
  aviso(u.notice);
  // Whether the duplicate text is erased depends on the unique's clears flag. The focus returns to
  // the box either way, after the current focus change.
  if (u.clears) limpa(u.control);
  focoDepois(u.control);
}
