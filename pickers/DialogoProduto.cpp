/*
 * Holds the product find and pick tables and DialogoProduto, which adds a category combo beside
 * the base's name box. carrega fills the combo, with the all-products entry last and selected, and
 * lists. Each activation runs cboCategoria_Click, which keeps m_porCategoria true for the whole
 * refill. listQuery and listOrder read that flag. True lists the whole category, and false, a
 * refill that did not come through cboCategoria_Click, filters by category and name together.
 */
#include "pickers/DialogoProduto.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "core/Dados.h"
#include "core/Produto.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

const SearchDialog::Definition& definicaoLocalizarProduto() {
  using Tipo = Registro::Tipo;
  static const SearchDialog::Definition d{
      .name = WindowName::frmLocalizar_Produto,
      .pick = false,
      .title = QStringLiteral("Localizar Produto"),
      .titleLabel = QStringLiteral("Label7"),
      .frame = QStringLiteral("fraProduto"),
      .filterLabel = QStringLiteral("Produto"),
      .filterBox = QStringLiteral("txtProduto"),
      .filterTip = QStringLiteral("Produto"),
      .filterKeys = KeyFilter::Family::Search,
      .list = QStringLiteral("lstSelecionar_Produto"),
      .columns = {{QStringLiteral("Codigo"), QStringLiteral("pro_ID"), 1000, Tipo::Inteiro},
                  {QStringLiteral("Categoria"), QStringLiteral("pro_Categoria"), 1200},
                  {QStringLiteral("Produto"), QStringLiteral("pro_Produto"), 2600, Tipo::Texto, Qt::AlignLeft, true},
                  {QStringLiteral("Preço"), QStringLiteral("pro_Preco"), 1200, Tipo::Reais}},
      .query = Produto::consulta(),
      .notFound = QStringLiteral("Produto não cadastrado!!!"),
      .notFoundTitle = QStringLiteral("Frumento"),
      .target = WindowName::frmProduto,
      .writes = {{QStringLiteral("pro_ID"), QStringLiteral("txtCodigo"), Tipo::Inteiro},
                 {QStringLiteral("pro_Produto"), QStringLiteral("txtProduto")},
                 {QStringLiteral("pro_Preco"), QStringLiteral("txtPreco"), Tipo::Dinheiro},
                 {QStringLiteral("pro_Descricao"), QStringLiteral("txtDescricao")},
                 {QStringLiteral("pro_Fornecedor"), QStringLiteral("txtFornecedor")},
                 {QStringLiteral("pro_Representante"), QStringLiteral("txtRepresentante")},
                 {QStringLiteral("pro_Rep_Telefone"), QStringLiteral("mskRep_Telefone"), Tipo::Texto,
                  QStringLiteral("_____-____")}},
      .sizeTwips = QSize(6360, 4440),
  };
  return d;
}

// Built once from the find table on the first call.
const SearchDialog::Definition& definicaoSelecionarProduto() {
  static const SearchDialog::Definition d = [] {
    SearchDialog::Definition s = definicaoLocalizarProduto();
    s.name = WindowName::frmSelecionar_Produto;
    s.pick = true;
    s.title = QStringLiteral("Selecionar Produto");
    // Widths are overridden by index, so they rely on the find table's four columns in the order
    // code, category, product, price.
    s.columns[0].widthTwips = 700;
    s.columns[1].widthTwips = 1000;
    s.columns[2].widthTwips = 3000;
    s.columns[3].widthTwips = 1440;
    s.closeOnCancel = {QStringLiteral("fraCodigo"),        QStringLiteral("cboCategoria"),
                       QStringLiteral("txtProduto"),       QStringLiteral("txtPreco"),
                       QStringLiteral("txtDescricao"),     QStringLiteral("txtFornecedor"),
                       QStringLiteral("txtRepresentante"), QStringLiteral("mskRep_Telefone")};
    return s;
  }();
  return d;
}

DialogoProduto::DialogoProduto(const Definition& definition) : SearchDialog(definition) {
  // A fixed-choice combo; typing cannot add a category.
  cboCategoria = new QComboBox(fraFiltro);
  cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
  cboCategoria->setToolTip(QStringLiteral("Categoria"));
  cboCategoria->setEditable(false);
  cboCategoria->setMinimumWidth(130);
  Label2 = rotulo(fraFiltro, QStringLiteral("Categoria"), cboCategoria);
  Label2->setObjectName(QStringLiteral("Label2"));
  // Captions above their boxes: the two filters share a narrow frame.
  frame()->removeWidget(Label1);
  frame()->removeWidget(txtFiltro);
  auto* filtros = new QGridLayout;
  filtros->setContentsMargins(0, 0, 0, 0);
  filtros->setVerticalSpacing(2);
  filtros->addWidget(Label2, 0, 0);
  filtros->addWidget(cboCategoria, 1, 0);
  filtros->addWidget(Label1, 0, 1);
  filtros->addWidget(txtFiltro, 1, 1);
  filtros->setColumnStretch(1, 1);
  frame()->addLayout(filtros, 1);
  // Every selection, by mouse, keyboard or the program, lists again.
  connect(cboCategoria, &QComboBox::activated, this, [this] { cboCategoria_Click(); });
}

// Errors are handled by trapErrors under objectName + ".Form_Load"; the connection is opened
// before the categories are read.
void DialogoProduto::carrega() {
  trapErrors(objectName() + QStringLiteral(".Form_Load"), [this] {
    AbreConexao();
    CarregaCategorias();
  });
}

// Example: categories A and B give the items A, B and kTodos, and index count - 1 = 2 selects
// kTodos. setCurrentIndex does not emit activated, so cboCategoria_Click is called directly to
// make the first listing.
void DialogoProduto::CarregaCategorias() {
  cboCategoria->clear();
  cboCategoria->addItems(Produto::categorias());
  cboCategoria->addItem(Produto::kTodos);
  cboCategoria->setCurrentIndex(cboCategoria->count() - 1);
  cboCategoria_Click();
}

void DialogoProduto::cboCategoria_Click() {
  // The pick dialog starts each category with an empty name; the find
  // dialog keeps what was typed, but lists the whole category.
  if (definition().pick) txtFiltro->clear();
  // The rollback holds m_porCategoria true for this refill and restores the previous value on
  // leaving, even by exception, so a later refill from typing sees false.
  const QScopedValueRollback<bool> porCategoria(m_porCategoria, true);
  refill();
}

Localizar::Sql DialogoProduto::listQuery() const {
  // The combo's current text, which may be kTodos, goes to both queries as it is.
  const QString categoria = cboCategoria->currentText();
  if (m_porCategoria) return Produto::porCategoria(categoria);
  return Produto::porNome(categoria, txtFiltro->text());
}

QStringList DialogoProduto::listOrder() const {
  // Only the category listing has its own order; every other listing uses the base's.
  return m_porCategoria ? Produto::ordemPorCategoria() : SearchDialog::listOrder();
}
