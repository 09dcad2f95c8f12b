/*
 * Shows the price list: a category combo over a three-column list of product, description and
 * price. The constructor lays out the window and makes each choice in the combo refill the list.
 * It then loads the categories, which also fills the list with every product under
 * kTodasCategorias. Both loads run inside trapErrors, each under its own context name. Closing is
 * refused while a window named FRMMENSAGEM is open; that window is brought forward instead.
 */
#include "orders/FrmTabela_Preco.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Dados.h"
#include "core/TabelaPreco.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

FrmTabela_Preco* frmTabela_Preco() {
  // p keeps the one instance between calls; as a QPointer it turns null by itself when that form
  // is deleted.
  static QPointer<FrmTabela_Preco> p;
  return globalForm(p);
}

FrmTabela_Preco::FrmTabela_Preco() : Form(WindowName::frmTabela_Preco) {
  Chrome c;
  c.child = true;
  c.radius = 20;
  c.place = Place::CentreTop200;
  c.buttons = Buttons::CloseOnly;
  c.cancelButton = false;  // Esc does nothing here
  setChrome(c);
  setWindowTitle(QStringLiteral("Tabela de Preços"));

  lblTitulo = rotuloTitulo(this, QStringLiteral("Tabela de Preços"));

  fraCategoria = new QGroupBox(this);
  fraCategoria->setObjectName(QStringLiteral("fraCategoria"));
  cboCategoria = new QComboBox(fraCategoria);
  cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
  cboCategoria->setMinimumWidth(260);
  auto* linha = new QHBoxLayout(fraCategoria);
  auto* rotulo = new QLabel(QStringLiteral("Categoria:"), fraCategoria);
  rotulo->setBuddy(cboCategoria);
  linha->addWidget(rotulo);
  linha->addWidget(cboCategoria);
  linha->addStretch();

  lstTabela_Preco = new QTreeWidget(this);
  lstTabela_Preco->setObjectName(QStringLiteral("lstTabela_Preco"));
  lstTabela_Preco->setHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Preço")});
  lstTabela_Preco->setRootIsDecorated(false);
  lstTabela_Preco->setUniformRowHeights(true);
  lstTabela_Preco->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstTabela_Preco->header()->resizeSection(0, 220);
  lstTabela_Preco->header()->resizeSection(1, 300);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(14, 32, 14, 14);
  v->addWidget(lblTitulo);
  v->addWidget(fraCategoria);
  v->addWidget(lstTabela_Preco, 1);
  setFixedSize(680, 480);

  // Every choice refills the list, the same category chosen again too.
  connect(cboCategoria, &QComboBox::activated, this, [this] { CarregaProdutosTabela(cboCategoria->currentText()); });

  CarregaCategoriasTabela();
}

void FrmTabela_Preco::CarregaCategoriasTabela() {
  // kTodasCategorias goes in before the guarded part, so entry 0 is the all-products entry
  // whatever the query returns.
  cboCategoria->clear();
  cboCategoria->addItem(kTodasCategorias);
  trapErrors(QStringLiteral("frmTabela_Preco.CarregaCategoriasTabela"), [this] {
    cboCategoria->addItems(categoriasTabela());
    // setCurrentIndex does not emit activated, which fires only on a user's choice, so the list is
    // filled explicitly on the next line with the same text as entry 0.
    cboCategoria->setCurrentIndex(0);
    CarregaProdutosTabela(kTodasCategorias);
    FechaRecordset();
    FechaConexao();
  });
}

void FrmTabela_Preco::CarregaProdutosTabela(const QString& categoria) {
  trapErrors(QStringLiteral("frmTabela_Preco.CarregaProdutosTabela"), [&] {
    // The list is emptied before the query, so a failed query leaves it empty rather than still
    // showing the previous category.
    lstTabela_Preco->clear();
    const QList<LinhaTabelaPreco> linhas = produtosTabela(categoria);
    QList<QTreeWidgetItem*> itens;
    itens.reserve(linhas.size());
    for (const LinhaTabelaPreco& l : linhas) itens.append(new QTreeWidgetItem({l.produto, l.descricao, l.preco}));
    lstTabela_Preco->addTopLevelItems(itens);
  });
}

// Only the first open window whose object name, in capitals, is FRMMENSAGEM matters: the operator
// is told, that window is raised and activated, and this one stays open; with none found this
// window unloads.
void FrmTabela_Preco::imgClose_Click() {
  // The order message dialog is closed first.
  for (QWidget* w : FormRegistry::openForms()) {
    if (w->objectName().toUpper() != QStringLiteral("FRMMENSAGEM")) continue;
    MessageBox::show(QStringLiteral("A janela de mensagem ainda esta aberta."), MessageBox::Information,
                     QStringLiteral("Frumento"), this);
    w->raise();
    w->activateWindow();
    return;
  }
  unload();
}
