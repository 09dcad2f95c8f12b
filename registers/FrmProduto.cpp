/*
 * Product register window built on RegisterForm's shared key line, grid and button row. The
 * constructor lays out the boxes, ties each to a pro_ column with declara, and then calls
 * Form_Load. The base class drives Incluir, Editar, Deletar and Salvar, and calls back into this
 * class at a few points. aoIncluir refuses to add a product when there are no categories and
 * otherwise loads the list. aposEscolher reloads the list and selects the picked row's category.
 * validaExtra checks the price. antesDeExcluir refuses a row that is already gone. The category
 * list is emptied by LimpaCampos before each of these refills, so its entries never pile up.
 */
#include "registers/FrmProduto.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Money.h"
#include "core/Produto.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"

namespace {

// Shown by CarregaCategorias when Produto::categorias() returns an empty list.
const QString kSemCategoria =
    QStringLiteral("Não existe categoria cadastrada, favor cadastrar a categoria antes de cadastrar o produto");

// Built once, at the first call, and shared by every FrmProduto; RegisterForm keeps the Definition
// as its m_def.
const RegisterForm::Definition& definicaoProduto() {
  static const RegisterForm::Definition d{
      .name = WindowName::frmProduto,
      .title = QStringLiteral("Produto"),
      .titleLabel = QStringLiteral("Label7"),
      .keyTip = QStringLiteral("Codigo do Produto"),
      .sizeTwips = QSize(10905, 7980),
      .table = Produto::tabela(),
      .findDialog = WindowName::frmLocalizar_Produto,
      .pickDialog = WindowName::frmSelecionar_Produto,
      .texts =
          {
              .editarVazia = QStringLiteral("Não existem produtos cadastrados"),
              .deletarVazia = QStringLiteral("Não existem produtos cadastrados"),
              .perguntaDeletar = QStringLiteral("Deseja deletar o produto %1 ?"),
              .deletado = QStringLiteral(" Produto deletado com sucesso"),
              .deletarCancelado = QStringLiteral(" OPERAÇÃO CANCELADA"),
              .emUso = QStringLiteral("Produto não cadastrado!!!"),
              .perguntaAlterar = QStringLiteral("Deseja alterar o cadastro do produto %1 ?"),
              .alterarCancelado = QStringLiteral(" Operação cancelada"),
              .incluido = QStringLiteral("Produto cadastrado com sucesso"),
              .alterado = QStringLiteral("Produto alterado com sucesso!!!"),
          },
      .clearOnRefusedDelete = true,
      .focusIncluirAfterInsert = false,
      .procurarBesideKey = true,
      .buttonOrder = {QStringLiteral("btnIncluir"), QStringLiteral("btnEditar"), QStringLiteral("btnSalvar"),
                      QStringLiteral("btnDeletar"), QStringLiteral("btnSair")},
  };
  // clearOnRefusedDelete empties the boxes when a delete is refused or cancelled.
  // procurarBesideKey puts Procurar beside the key frame, so the bottom row skips it even if it is
  // listed there.
  return d;
}

// Same as rotulo, plus an object name so the label can be found by name like the other controls.
QLabel* legendaProduto(QWidget* janela, const char* nome, const QString& texto, QWidget* caixa) {
  QLabel* l = rotulo(janela, texto, caixa);
  l->setObjectName(QString::fromLatin1(nome));
  return l;
}

}  // namespace

// One product window at a time; the QPointer turns null when the window is destroyed, so
// globalForm gets an empty pointer again after the window closes.
FrmProduto* frmProduto() {
  static QPointer<FrmProduto> p;
  return globalForm(p);
}

// The base constructor has already built the title, the key frame, the grid and the buttons; this
// only adds the product boxes into grade() and linhaCodigo's window.
FrmProduto::FrmProduto() : RegisterForm(definicaoProduto()) {
  cboCategoria = new QComboBox(this);
  cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
  cboCategoria->setToolTip(QStringLiteral("Categoria"));
  cboCategoria->setEditable(false);
  txtProduto = caixaTexto(this, "txtProduto");
  txtProduto->setToolTip(QStringLiteral("Produto"));
  limitaCaracteres(txtProduto, kLetrasProdutoCadastro);
  larguraParaLetras(txtProduto, kLetrasProdutoCadastro);
  btnTrocar = new QPushButton(this);
  btnTrocar->setObjectName(QStringLiteral("btnTrocar"));
  btnTrocar->setToolTip(QStringLiteral("Copia Produto para Descrição"));
  btnTrocar->setIcon(QIcon::fromTheme(QStringLiteral("go-down")));
  btnTrocar->setFocusPolicy(Qt::TabFocus);
  btnTrocar->setAutoDefault(false);
  txtPreco = caixaTexto(this, "txtPreco");
  txtPreco->setToolTip(QStringLiteral("Preço"));
  txtPreco->setAlignment(Qt::AlignRight);
  larguraPara(txtPreco, QStringLiteral("99.999,99"));
  limitaCaracteres(txtPreco, kMaximoCaixa);
  txtDescricao = new CaixaMaiusculas(this, 144, true);
  txtDescricao->setObjectName(QStringLiteral("txtDescricao"));
  txtDescricao->setToolTip(QStringLiteral("Descrição "));
  txtDescricao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtDescricao->setFixedHeight(64);
  txtDescricao->setTabChangesFocus(true);
  txtFornecedor = caixaTexto(this, "txtFornecedor");
  txtFornecedor->setToolTip(QStringLiteral("Fornecedor"));
  limitaCaracteres(txtFornecedor, kMaximoCaixa);
  txtRepresentante = caixaTexto(this, "txtRepresentante");
  txtRepresentante->setToolTip(QStringLiteral("Representante"));
  limitaCaracteres(txtRepresentante, kMaximoCaixa);
  larguraParaLetras(txtRepresentante, kLetrasNome);
  mskRep_Telefone = caixaTexto(this, "mskRep_Telefone");
  mskRep_Telefone->setToolTip(QStringLiteral("Telefone do Representante"));
  // Telephone box takes and shows up to 64 characters.
  limitaCaracteres(mskRep_Telefone, 64);
  larguraParaLetras(mskRep_Telefone, 64);
  larguraParaLetras(cboCategoria, kLetrasCategoria);

  // Each box as wide as the longest value it takes, within a 1024-pixel
  // screen: the category with the price, the name with its copy button,
  // the description, the supplier, and the representative with his
  // telephone.
  QGridLayout* g = grade();
  // Stacks a label above its box, so that pairs sharing one grid row each keep their caption.
  const auto coluna = [this](const char* nome, const QString& texto, QWidget* caixa) {
    auto* c = new QVBoxLayout;
    c->addWidget(legendaProduto(this, nome, texto, caixa));
    c->addWidget(caixa);
    return c;
  };
  auto* linha1 = new QHBoxLayout;
  linha1->addLayout(coluna("Label1", QStringLiteral("Categoria"), cboCategoria));
  linha1->addLayout(coluna("Label4", QStringLiteral("Preço"), txtPreco));
  // The stretch keeps category and price at their own widths, pushed to the left.
  linha1->addStretch();
  g->addLayout(linha1, 0, 0);
  auto* nome = new QHBoxLayout;
  // Stretch factor 1: the name box takes the spare width and the copy button stays at its own
  // size.
  nome->addWidget(txtProduto, 1);
  nome->addWidget(btnTrocar);
  g->addWidget(legendaProduto(this, "Label3", QStringLiteral("Produto"), txtProduto), 1, 0);
  g->addLayout(nome, 2, 0);
  g->addWidget(legendaProduto(this, "Label5", QStringLiteral("Descrição"), txtDescricao), 3, 0);
  g->addWidget(txtDescricao, 4, 0);
  g->addWidget(legendaProduto(this, "Label6", QStringLiteral("Fornecedor"), txtFornecedor), 5, 0);
  g->addWidget(txtFornecedor, 6, 0);
  auto* linha4 = new QHBoxLayout;
  // The representative takes the spare width of the row, and the telephone keeps the width it was
  // given.
  linha4->addLayout(coluna("Label8", QStringLiteral("Representante"), txtRepresentante), 1);
  linha4->addLayout(coluna("Label9", QStringLiteral("Telefone"), mskRep_Telefone));
  g->addLayout(linha4, 7, 0);

  // Each setTabOrder places the second box right after the first, so Tab runs from the name
  // straight to the price.
  connect(btnTrocar, &QPushButton::clicked, this, [this] { btnTrocar_Click(); });
  setTabOrder(cboCategoria, txtProduto);
  setTabOrder(txtProduto, txtPreco);
  setTabOrder(txtPreco, txtDescricao);
  setTabOrder(txtDescricao, txtFornecedor);
  setTabOrder(txtFornecedor, txtRepresentante);
  setTabOrder(txtRepresentante, mskRep_Telefone);

  using Tipo = Registro::Tipo;
  using Keys = KeyFilter::Family;
  // A field with a message is required: Salvar stops on it while its text is blank. nameBox fills
  // "%1" in the delete and edit questions, for example "Deseja deletar o produto ARROZ ?".
  declara({
      .fields =
          {
              {cboCategoria, QStringLiteral("pro_Categoria"), Tipo::Texto, std::nullopt,
               QStringLiteral("Informe a categoria do produto!!!")},
              {txtProduto, QStringLiteral("pro_Produto"), Tipo::Texto, Keys::Upper,
               QStringLiteral("Informe o produto!!!")},
              // Its own checks (the empty text differs between adding and
              // editing, and the amount must read as one): validaExtra.
              {txtPreco, QStringLiteral("pro_Preco"), Tipo::Dinheiro, Keys::Money},
              {txtDescricao, QStringLiteral("pro_Descricao")},
              {txtFornecedor, QStringLiteral("pro_Fornecedor"), Tipo::Texto, Keys::Upper},
              {txtRepresentante, QStringLiteral("pro_Representante"), Tipo::Texto, Keys::Upper},
              {mskRep_Telefone, QStringLiteral("pro_Rep_Telefone")},
          },
      .uniques = {{txtProduto, QStringLiteral("Produto já esta cadastrado"), true, true}},
      .nameBox = txtProduto,
      .focusAdding = cboCategoria,
      .focusEditing = txtProduto,
  });
  // Must follow declara: the Loaded state closes the declared boxes, and an empty field list would
  // leave them open.
  Form_Load();
}

// The base clear only sets the index to -1. clear() also drops the items, so the next
// CarregaCategorias does not append a second copy of the list.
void FrmProduto::LimpaCampos() {
  RegisterForm::LimpaCampos();
  cboCategoria->clear();
}

// Returning false tells the caller to stop. aoIncluir then leaves the buttons as they were, and
// aposEscolher selects nothing.
bool FrmProduto::CarregaCategorias() {
  const QStringList c = Produto::categorias();
  if (c.isEmpty()) {
    MessageBox::show(kSemCategoria, MessageBox::Information, QStringLiteral("Frumento"), this);
    return false;
  }
  cboCategoria->addItems(c);
  cboCategoria->setCurrentIndex(0);
  return true;
}

// Checks before loading so the empty case gets this text rather than kSemCategoria. A false return
// keeps btnIncluir_Click from switching the buttons to the Incluir state and from moving the
// focus.
bool FrmProduto::aoIncluir() {
  if (Produto::categorias().isEmpty()) {
    MessageBox::show(QStringLiteral("Favor cadastrar a categoria antes de cadastrar o produto"),
                     MessageBox::Information, QStringLiteral("Frumento"), this);
    return false;
  }
  return CarregaCategorias();
}

void FrmProduto::aposEscolher(bool paraExcluir) {
  // Not for a delete pick, where only the name and key matter. The key is lower-case because the
  // row is read with lower-case column names, as mostraLinha looks them up.
  if (paraExcluir || !CarregaCategorias()) return;
  // From the pick dialog's read of the row, like every other box on screen.
  const QString categoria = carregada().value(QStringLiteral("pro_categoria")).toString();
  // A stored category that is no longer listed selects nothing, so that the
  // product is not saved under the first category unseen.
  cboCategoria->setCurrentIndex(categoria.isEmpty() ? -1 : cboCategoria->findText(categoria, Qt::MatchFixedString));
}

// intModoCadastro() is 1 only after Editar, so an empty price while adding and while editing gets
// different texts. A value such as "12,50" passes when Money::parse accepts it; "abc" gets the
// second message.
bool FrmProduto::validaExtra() {
  const QString preco = txtPreco->text().trimmed();
  QString aviso;
  if (preco.isEmpty())
    aviso = intModoCadastro() == 1 ? QStringLiteral("Informe o tipo preço do produto!!!")
                                   : QStringLiteral("Informe o valor do produto!!!");
  else if (!Money::parse(preco))
    aviso = QStringLiteral("O valor \"%1\" não é um preço válido. Informe o valor do produto, por exemplo 12,50.")
                .arg(preco);
  if (aviso.isEmpty()) return true;
  // A false return stops IncluiRegistro or AlteraRegistro before anything is written, with the
  // focus on the price.
  RegisterForm::aviso(aviso);
  txtPreco->setFocus();
  return false;
}

// Passed to Registro::exclui by btnDeletar_Click. The empty first argument means no box to focus,
// and its text replaces emUso in the message.
void FrmProduto::antesDeExcluir(qint64 chave) {
  // Gone meanwhile (another counter deleted it): nothing to announce.
  if (!Produto::existe(chave)) throw Registro::Recusa(QString(), QStringLiteral("Produto não cadastrado!!!"));
}

// A blank name leaves the description as it is instead of emptying it.
void FrmProduto::btnTrocar_Click() {
  const QString nome = txtProduto->text().trimmed();
  if (!nome.isEmpty()) txtDescricao->setPlainText(nome);
}
