#pragma once

// The base of every register window (categories, clients, products, users,
// delivery persons). How to make one:
//
//   class FrmX : public RegisterForm {
//    public:
//     FrmX() : RegisterForm(definicao()) {        // texts, table, dialogs: a static Definition
//       txtNome = caixaTexto(this, "txtNome");    // build the own controls...
//       grade()->addWidget(...);                  // ...into grade() (below the key row)
//       declara({{{txtNome, "x_Nome", Tipo::Texto, KeyFilter::Family::Upper, "Informe o nome!!!"}},
//                {{txtNome, "Nome já esta cadastrado"}},   // columns no other row may share
//                txtNome, txtNome, txtNome});              // name box, focus after Incluir / Editar
//       Form_Load();                              // last: loads the window (buttons, closed fields)
//     }
//   };
//
// The base then runs the six buttons (Incluir, Editar, Deletar, Salvar,
// Procurar, Sair) with the state table below, the questions, the required
// fields in declared order, the duplicate checks (on leaving the box and
// again inside the save's transaction), the new key and the writes in one
// transaction, and the pick and find dialogs, which it opens by name.
// Differences are made by overriding the hooks (protected, below); each
// override normally calls the base first.
//
// The mode (varInclusao, intModoCadastro) belongs to each window: one
// register's Incluir never switches another's.

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/Registro.h"
#include "platform/Form.h"
#include "platform/KeyFilter.h"
#include "platform/WindowNames.h"
#include "ui/RowReadTarget.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class RegisterForm : public Form, public RowReadTarget {
  Q_OBJECT
 public:
  // The register's own texts. "%1" stands for the name box's text.
  struct Texts {
    QString editarVazia = {};       // Editar with an empty table
    QString deletarVazia = {};      // Deletar with an empty table
    QString perguntaDeletar = {};   // "Deseja deletar a categoria %1 ?"
    QString deletado = {};          // after a delete
    QString deletarCancelado = {};  // No to the delete question
    QString emUso = {};             // default text of a delete refused by antesDeExcluir
    QString perguntaAlterar = {};   // "Deseja alterar a Categoria %1 ?"
    QString alterarCancelado = {};  // No to the update question
    QString incluido = {};          // after an insert
    QString alterado = {};          // after an update
  };

  struct Definition {
    QString name = {};        // the window's object name, "frmCategoria"
    QString title = {};       // the title label's text
    QString titleLabel = {};  // the title label's object name, "Label7"
    QString keyTip = {};      // tooltip of txtCodigo
    QSize sizeTwips = {};     // client area
    Registro::Tabela table = {};
    WindowName findDialog = {};  // frmLocalizar_Categoria, opened by Procurar
    WindowName pickDialog = {};  // frmSelecionar_Categoria, opened by Editar and Deletar
    Texts texts = {};
    bool clearOnRefusedDelete = true;  // No to the delete question also empties the fields
    bool focusIncluirAfterInsert = true;
    bool procurarBesideKey = false;  // Procurar beside the key frame instead of in the button row
    QStringList buttonOrder = {QStringLiteral("btnIncluir"),   QStringLiteral("btnEditar"),
                               QStringLiteral("btnDeletar"),   QStringLiteral("btnSalvar"),
                               QStringLiteral("btnProcurar1"), QStringLiteral("btnSair")};
  };

  // A data field.
  struct Field {
    QWidget* control = nullptr;  // line edit, plain-text edit, combo box or label
    QString column = {};         // the column it holds; empty: not stored
    Registro::Tipo type = Registro::Tipo::Texto;
    std::optional<KeyFilter::Family> keys = {};  // filter of typed keys; none: as typed
    QString required = {};                       // box shown when it is empty at a save; empty: optional
    unsigned lostColour = 0xFFFFFF;              // background after the focus leaves (0xBBGGRR)
    bool opens = true;                           // opened and closed with the fields
  };

  // A column no two rows may share. Checked when its box loses the focus
  // and again inside the save's transaction, the edited row left out.
  struct Unique {
    QWidget* control = nullptr;  // a declared field
    QString notice = {};         // "Categoria já esta cadastrado"
    bool onlyWhileAdding = false;
    bool clears = true;  // a duplicate empties the box
  };

  struct Declaration {
    QList<Field> fields = {};
    QList<Unique> uniques = {};
    QWidget* nameBox = nullptr;       // the text the questions name
    QWidget* focusAdding = nullptr;   // focus after Incluir
    QWidget* focusEditing = nullptr;  // focus after a record was chosen for editing
  };

  // The events of the button table.
  enum class Event { Loaded, Incluir, Editar, Deletar, Procurar, Saved };

  const Definition& definition() const { return m_def; }
  // 1 after Incluir, 0 after Editar, empty before either.
  const QVariant& varInclusao() const { return m_varInclusao; }
  // 0 after Incluir, 1 after Editar: Salvar updates when it is 1.
  qint16 intModoCadastro() const { return m_intModoCadastro; }

  QLabel* lblTitulo = nullptr;
  QGroupBox* fraCodigo = nullptr;
  QLineEdit* txtCodigo = nullptr;
  QPushButton* btnIncluir = nullptr;
  QPushButton* btnEditar = nullptr;
  QPushButton* btnDeletar = nullptr;
  QPushButton* btnSalvar = nullptr;
  QPushButton* btnProcurar1 = nullptr;
  QPushButton* btnSair = nullptr;

  void btnIncluir_Click();
  void btnEditar_Click();
  void btnDeletar_Click();
  void btnSalvar_Click();
  void btnProcurar1_Click();

 protected:
  explicit RegisterForm(const Definition& definition);

  // Where the own controls go: a grid under the key row, and the key row
  // itself (the key frame first).
  QGridLayout* grade() const { return m_grade; }
  QHBoxLayout* linhaCodigo() const { return m_linhaCodigo; }

  void declara(const Declaration& d);
  const Declaration& declaration() const { return m_decl; }
  // Loads the window: the concrete register's constructor calls it last.
  void Form_Load();

  // Fields, buttons and default button of an event (the table in the source).
  void aplicaEstado(Event e);
  // The buttons and default button of an event alone; a register with more
  // buttons overrides it (calling the base first).
  virtual void aplicaBotoes(Event e);
  virtual void LimpaCampos();
  virtual void HabilitaCampos();
  virtual void DesabilitaCampos();
  // After Incluir opened and emptied the fields; false stops there (the
  // buttons stay as they were).
  virtual bool aoIncluir() { return true; }
  // After the pick dialog returned with a record (paraExcluir: by Deletar).
  virtual void aposEscolher(bool paraExcluir) { Q_UNUSED(paraExcluir); }
  // A record was chosen in the pick dialog (a cancelled one closes the fields).
  virtual bool escolhaFeita() const;
  // Checks after the required fields, before anything is written.
  virtual bool validaExtra() { return true; }
  // The columns written, from the declared fields.
  virtual QList<Registro::Valor> valores() const;
  // Inside the save's transaction, before the write; may throw
  // Registro::Recusa. chave: the edited row, Null while adding. The default
  // runs the declared unique checks.
  virtual void verificaNaGravacao(const QVariant& chave);
  // Inside the update's transaction, after verificaNaGravacao.
  virtual void antesDeAlterar(qint64 chave) { Q_UNUSED(chave); }
  // Inside the delete's transaction; throw Registro::Recusa to refuse.
  virtual void antesDeExcluir(qint64 chave) { Q_UNUSED(chave); }
  // Shows a row as it is now in the declared fields (after another counter
  // changed it); a register with more on screen overrides it.
  virtual void mostraLinha(const Registro::Linha& linha);
  // The row on screen as the dialog that wrote it read it; empty: none.
  const Registro::Linha& carregada() const { return m_carregada; }
  void linhaLida(const Registro::Linha& linha) override { m_carregada = linha; }

  bool queryUnload() override;
  void keyPressEvent(QKeyEvent* e) override;

  // An information box titled "Aviso".
  void aviso(const QString& texto);
  QString nome() const;

 private:
  void montaTela();
  void IncluiRegistro();
  void AlteraRegistro();
  bool camposObrigatorios();
  void verificaUnico(const Unique& u);
  void duplicado(const Unique& u);
  void recusado(const Registro::Recusa& r);
  void garanteAuxiliar();
  void tornaPadrao(QPushButton* b);
  // After a save: the focus on the first control after Salvar that takes it.
  void focoAposGravar();
  QString fonte(const char* handler) const;

  Definition m_def;
  Declaration m_decl;
  QGridLayout* m_grade = nullptr;
  QHBoxLayout* m_linhaCodigo = nullptr;
  QVariant m_varInclusao;
  qint16 m_intModoCadastro = 0;
  bool m_fechando = false;
  // The row on screen as it was read (by the dialog that wrote it, or by a
  // save refused): a save compares with it.
  Registro::Linha m_carregada;
};
