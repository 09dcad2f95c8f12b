/*
 * Product pickers for the order window, one per flavour of a pizza, each built from its row of
 * variante and kept in g_sabores for reuse. A picker lists the products of the chosen category
 * that match the text typed in txtProduto. Enter, a double-click, Procurar or ticking a box all
 * lead to SelecionaSabor. Ticking a box stores that flavour and opens the next picker modally. A
 * plain choice writes the product into the order window's item controls; from the second picker
 * on, it writes the combined pizza from Sabores::fecha instead. Each picker opens its database
 * connections on load and closes them once its close is accepted.
 */
#include "orders/FrmSelecionar_Sabor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Dados.h"
#include "core/Globals.h"
#include "core/TabelaPreco.h"
#include "orders/FrmPedido.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

// What sets the four pickers apart.
struct FrmSelecionar_Sabor::Variante {
  WindowName nome;
  bool caixas;             // check boxes: a ticked entry opens the next picker
  bool lembraCategoria;    // Procurar and the double-click keep the category for the next opening
  bool todosPorCategoria;  // "TODOS" lists by category, then name (else by name)
  bool buscaPorNome;       // search results by name (else in the table's order)
  // Bold text of Label3 under the list.
  const char* instrucao;
  // Whether Label4, the clickable hint about ticking boxes, is built and shown.
  bool dica;
  QColor corLista;  // invalid: the system's window colour
  // Painted over the whole window beneath the picture.
  QColor corFundo;
  // Title of the message shown when a choice finds the list empty.
  const char* tituloSemProduto;
  bool command1;  // the hidden button that closes the picker
};

namespace {

// Background of every picker but the first.
const QColor kCinza(224, 224, 224);

// One slot per picker, with picker k at index k - 1. The QPointer reads as null once its window is
// deleted, so a later sabor() builds the picker again.
QPointer<FrmSelecionar_Sabor> g_sabores[FrmSelecionar_Sabor::kUltimo];

// Returns picker k, building it (and so running its Form_Load) when its slot holds no loaded form.
// k must lie in 1..kUltimo; unlike variante, nothing here clamps it.
FrmSelecionar_Sabor* sabor(int k) {
  QPointer<FrmSelecionar_Sabor>& slot = g_sabores[k - 1];
  if (!loadedForm(slot)) slot = new FrmSelecionar_Sabor(k);
  return slot.data();
}

}  // namespace

FrmSelecionar_Sabor* frmSelecionar_Sabor() { return sabor(1); }
FrmSelecionar_Sabor* frmSelecionar_Sabor2() { return sabor(2); }
FrmSelecionar_Sabor* frmSelecionar_Sabor3() { return sabor(3); }
FrmSelecionar_Sabor* frmSelecionar_Sabor4() { return sabor(4); }

const FrmSelecionar_Sabor::Variante& FrmSelecionar_Sabor::variante(int k) {
  static const Variante v[kUltimo] = {
      {WindowName::frmSelecionar_Sabor, true, true, false, true, "Selecione o PRODUTO Tecle ENTER", true, QColor(),
       Qt::white, "Produto", false},
      {WindowName::frmSelecionar_Sabor2, true, false, true, false, "Selecione o PRODUTO e Tecle ENTER", true,
       QColor(192, 255, 192), kCinza, "Produto", false},
      {WindowName::frmSelecionar_Sabor3, true, false, true, false, "Selecione o PRODUTO e Tecle ENTER", true,
       QColor(255, 224, 192), kCinza, "Produto", true},
      {WindowName::frmSelecionar_Sabor4, false, false, true, false, "Selecione o PRODUTO e Tecle ENTER", false,
       QColor(192, 192, 255), kCinza, "Frumento", true},
  };
  // Clamps k, so 0 gives the first row and kUltimo + 1 gives the last.
  return v[qBound(1, k, kUltimo) - 1];
}

// m_k is clamped like the row, so an out-of-range position still gets a matching number and row.
// Form_Load runs last, after montaTela has built the list it fills.
FrmSelecionar_Sabor::FrmSelecionar_Sabor(int posicao)
    : Form(variante(posicao).nome), m_k(qBound(1, posicao, kUltimo)), m_v(variante(posicao)) {
  Chrome c;
  c.radius = 20;
  c.cancelButton = false;  // Esc closes no picker
  setChrome(c);
  // Pickers 3 and 4 keep a hidden button that only the tab order reaches.
  Command1->setVisible(m_v.command1);
  Command1->setEnabled(m_v.command1);
  if (m_v.command1) Command1->setFocusPolicy(Qt::TabFocus);
  montaTela();
  addRoundedFrame(fraProduto);
  Form_Load();
}

void FrmSelecionar_Sabor::montaTela() {
  setWindowTitle(QStringLiteral("Selecionar Sabor"));
  // paintEvent draws this 60-pixel picture at y = 8, so it ends at 68, inside the 74-pixel top
  // margin set below.
  m_fundo = QIcon(QStringLiteral(":/orders/fundo_sabores.svg")).pixmap(60, 60);

  fraProduto = new QGroupBox(this);
  fraProduto->setObjectName(QStringLiteral("fraProduto"));
  cboCategoria = new QComboBox(fraProduto);
  cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
  cboCategoria->setToolTip(QStringLiteral("Categoria"));
  cboCategoria->setEditable(false);
  cboCategoria->setMinimumWidth(190);
  txtProduto = new QLineEdit(fraProduto);
  txtProduto->setObjectName(QStringLiteral("txtProduto"));
  txtProduto->setToolTip(QStringLiteral("Produto"));
  KeyFilter::install(txtProduto, KeyFilter::Family::Search);
  auto* filtros = new QHBoxLayout(fraProduto);
  filtros->addWidget(new QLabel(QStringLiteral("Categoria"), fraProduto));
  filtros->addWidget(cboCategoria);
  filtros->addSpacing(10);
  filtros->addWidget(new QLabel(QStringLiteral("Produto"), fraProduto));
  filtros->addWidget(txtProduto, 1);

  btnProcurar1 = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("&Procurar"), this);
  btnProcurar1->setObjectName(QStringLiteral("btnProcurar1"));
  btnProcurar1->setToolTip(QStringLiteral("Procurar"));
  btnProcurar1->setDefault(true);

  lstProduto = new QTreeWidget(this);
  lstProduto->setObjectName(QStringLiteral("lstProduto"));
  lstProduto->setColumnCount(2);
  lstProduto->setHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Valor")});
  lstProduto->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  lstProduto->header()->setStretchLastSection(false);
  // Both widths come from twips, and the fixed window width below reuses them plus 70 for margins
  // and frame.
  lstProduto->header()->resizeSection(0, 6500 / kTwipsPerPixel);
  lstProduto->header()->resizeSection(1, 1300 / kTwipsPerPixel);
  lstProduto->setRootIsDecorated(false);
  lstProduto->setUniformRowHeights(true);
  lstProduto->setAllColumnsShowFocus(true);
  lstProduto->setSelectionMode(QAbstractItemView::SingleSelection);
  lstProduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
  if (m_v.corLista.isValid()) {
    QPalette p = lstProduto->palette();
    p.setColor(QPalette::Base, m_v.corLista);
    lstProduto->setPalette(p);
  }
  // Lets Enter in the list make the choice; see eventFilter.
  lstProduto->installEventFilter(this);

  Label3 = new QLabel(QString::fromUtf8(m_v.instrucao), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  QFont negrito = Label3->font();
  negrito.setBold(true);
  Label3->setFont(negrito);
  if (m_v.dica) {
    Label4 = new QLabel(QStringLiteral("Como Selecionar outro Sabor ? Clique aqui"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setCursor(Qt::PointingHandCursor);
    QFont sublinhado = Label4->font();
    sublinhado.setUnderline(true);
    Label4->setFont(sublinhado);
    Label4->installEventFilter(this);
  }

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 74, 14, 14);  // the picture above
  auto* topo = new QHBoxLayout;
  topo->addWidget(fraProduto, 1);
  topo->addWidget(btnProcurar1, 0, Qt::AlignBottom);
  raiz->addLayout(topo);
  raiz->addWidget(lstProduto, 1);
  auto* baixo = new QHBoxLayout;
  baixo->addWidget(Label3);
  baixo->addStretch();
  if (Label4) baixo->addWidget(Label4);
  raiz->addLayout(baixo);

  // activated fires only on the operator's choice, which is why selecionaCategoria calls
  // cboCategoria_Click itself.
  connect(cboCategoria, &QComboBox::activated, this, [this] { cboCategoria_Click(); });
  connect(txtProduto, &QLineEdit::textChanged, this, [this] { txtProduto_Change(); });
  connect(btnProcurar1, &QPushButton::clicked, this, [this] { btnProcurar1_Click(); });
  // A double-click chooses like the Procurar button, so on the first picker it also remembers the
  // category.
  connect(lstProduto, &QTreeWidget::itemDoubleClicked, this, [this] { btnProcurar1_Click(); });
  // Check-state changes arrive here; m_semEventos mutes the ones the program makes while filling
  // the list or unticking an entry.
  connect(lstProduto, &QTreeWidget::itemChanged, this, [this] {
    if (!m_semEventos) lstProduto_ItemCheck();
  });

  setFixedSize(6500 / kTwipsPerPixel + 1300 / kTwipsPerPixel + 70, 480);
  setTabOrder(cboCategoria, txtProduto);
  setTabOrder(txtProduto, btnProcurar1);
  setTabOrder(btnProcurar1, lstProduto);
  if (m_v.command1) setTabOrder(lstProduto, Command1);
  txtProduto->setFocus();
}

void FrmSelecionar_Sabor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Picker 1 is white and the others grey, per corFundo.
  p.fillRect(rect(), m_v.corFundo);
  p.drawPixmap(14, 8, m_fundo);
}

// --- Loading and unloading -----------------------------------------------------

void FrmSelecionar_Sabor::Form_Load() {
  // CarregaCategorias runs first and fills the list with all categories. Picker 1 then reopens on
  // the category last remembered by Procurar or a double-click. Each later picker instead starts
  // on the category showing in the picker before it, when that picker is loaded.
  trapErrors(objectName() + QStringLiteral(".Form_Load"), [this] {
    AbreConexao();
    AbreConexaoAuxiliar();
    CarregaCategorias();
    if (m_k == 1) {
      if (!strUltimaCategoria.isEmpty()) selecionaCategoria(strUltimaCategoria);
    } else if (FrmSelecionar_Sabor* anterior = loadedForm(g_sabores[m_k - 2])) {
      selecionaCategoria(anterior->cboCategoria->currentText());
    }
  });
}

void FrmSelecionar_Sabor::Form_Unload() {
  // Closes what Form_Load opened.
  FechaConexao();
  FechaRecordset();
}

void FrmSelecionar_Sabor::closeEvent(QCloseEvent* e) {
  Form::closeEvent(e);
  // A refused close keeps the connections open, since the picker stays up.
  if (e->isAccepted()) Form_Unload();
}

void FrmSelecionar_Sabor::Command1_Click() {
  // Only pickers 3 and 4 show this button, and the check also covers a call from elsewhere.
  if (m_v.command1) unload();
}

// --- Lists ---------------------------------------------------------------------

void FrmSelecionar_Sabor::CarregaCategorias() {
  cboCategoria->clear();
  cboCategoria->addItems(Sabores::categorias());
  // Selecting the all-categories entry fills the list at once.
  selecionaCategoria(kTodasCategorias);
}

// A selection the program makes fills the list as the operator's would. A
// category that is gone from the list leaves the selection as it was.
void FrmSelecionar_Sabor::selecionaCategoria(const QString& categoria) {
  // MatchFixedString makes the comparison ignore case.
  const int i = cboCategoria->findText(categoria, Qt::MatchFixedString);
  if (i < 0) return;
  cboCategoria->setCurrentIndex(i);
  cboCategoria_Click();
}

void FrmSelecionar_Sabor::cboCategoria_Click() {
  trapErrors(objectName() + QStringLiteral(".cboCategoria_Click"),
             [this] { mostra(Sabores::daCategoria(cboCategoria->currentText(), m_v.todosPorCategoria)); });
}

void FrmSelecionar_Sabor::txtProduto_Change() {
  trapErrors(objectName() + QStringLiteral(".txtProduto_Change"),
             [this] { mostra(Sabores::busca(cboCategoria->currentText(), txtProduto->text(), m_v.buscaPorNome)); });
}

void FrmSelecionar_Sabor::mostra(const QList<Sabores::Produto>& produtos) {
  // Adding entries and setting their check states would fire itemChanged. The rollback keeps
  // lstProduto_ItemCheck quiet and restores the flag's earlier value on return.
  const QScopedValueRollback<bool> semEventos(m_semEventos, true);
  lstProduto->clear();
  QList<QTreeWidgetItem*> itens;
  itens.reserve(produtos.size());
  for (const Sabores::Produto& p : produtos) {
    auto* item = new QTreeWidgetItem({p.produto, p.preco});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The category rides on the entry so that SelecionaSabor can copy it into strCategoriaItem.
    item->setData(0, Qt::UserRole, p.categoria);
    // A picker without boxes drops the checkable flag, so no box is drawn or toggled.
    if (m_v.caixas)
      item->setCheckState(0, Qt::Unchecked);
    else
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    itens.append(item);
  }
  lstProduto->addTopLevelItems(itens);
  // The first entry stands selected, so that Enter picks it.
  if (!itens.isEmpty()) lstProduto->setCurrentItem(itens.first());
}

// --- Choosing --------------------------------------------------------------------

void FrmSelecionar_Sabor::btnProcurar1_Click() {
  // Only picker 1 remembers the category, and its Form_Load restores it on the next opening.
  if (m_v.lembraCategoria) strUltimaCategoria = cboCategoria->currentText();
  SelecionaSabor();
}

void FrmSelecionar_Sabor::lstProduto_ItemCheck() {
  // The first ticked entry from the top is taken. An untick that leaves no entry ticked does
  // nothing.
  for (int i = 0; i < lstProduto->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lstProduto->topLevelItem(i);
    if (item->checkState(0) != Qt::Checked) continue;
    lstProduto->setCurrentItem(item);
    lstProduto->scrollToItem(item);
    SelecionaSabor();
    return;
  }
}

void FrmSelecionar_Sabor::Label4_Click() {
  MessageBox::show(QStringLiteral("Marque a Caixa de Seleção ao Lado do Produto para acrescentrar mais sabores"),
                   MessageBox::OkOnly, QStringLiteral("Frumento"), this);
}

void FrmSelecionar_Sabor::SelecionaSabor() {
  trapErrors(objectName() + QStringLiteral(".SelecionaSabor"), [this] {
    // An empty list, for example after a search that matches nothing, gets a message and leaves
    // the picker open.
    if (lstProduto->topLevelItemCount() == 0) {
      MessageBox::show(QStringLiteral("Produto não cadastrado"), MessageBox::Information,
                       QString::fromUtf8(m_v.tituloSemProduto), this);
      return;
    }
    QTreeWidgetItem* item = lstProduto->currentItem();
    if (!item) return;
    const QString nome = item->text(0);
    const QString celula = item->text(1);
    FrmPedido* pedido = frmPedido();
    // A ticked box means another flavour follows. Picker 4 has no boxes, so a choice there never
    // opens a further picker.
    const bool outroSabor = m_v.caixas && item->checkState(0) == Qt::Checked;
    // The price matters only when flavours are combined: every choice from picker 2 on, and picker
    // 1's when a box is ticked. A plain choice on picker 1 copies the price cell as it stands. An
    // unparsable price stops here with the picker still open.
    if (outroSabor || m_k > 1) {
      const auto preco = Money::parse(celula);
      if (!preco) {
        semPreco(item);
        return;
      }
      Sabores::guardaSabor(m_k, nome, *preco);
    }
    if (outroSabor) {
      // When the next picker returns, this one goes on to enable the order's item and unload
      // itself. In this way each picker closes after the one it opened.
      sabor(m_k + 1)->showModal();
    } else {
      QString texto = nome, preco = celula;
      if (m_k > 1) {
        // Builds the order line's text and price from the flavours stored through guardaSabor.
        const Sabores::Item pizza = Sabores::fecha(m_k);
        texto = pizza.texto;
        preco = pizza.preco.formatReais();
      }
      pedido->txtProduto->setText(texto);
      pedido->txtPreco->setText(preco);
      pedido->txtQuantidade->setText(QStringLiteral("1"));
      // Set only on a final choice; after a tick, the picker that ends the chain sets it.
      strCategoriaItem = item->data(0, Qt::UserRole).toString();
    }
    // The last picker leaves this to the one beneath it.
    if (m_k < kUltimo) {
      HabilitaItem();
      pedido->btnNovo->setEnabled(false);
      pedido->btnTrocar->setEnabled(true);
      pedido->btnAdicionar->setEnabled(true);
      botaoPadrao(pedido->btnAdicionar);
    }
    // Reached on every path past the empty-list and no-price checks.
    unload();
  });
}

// A flavour is priced by the dearest one, so a product without a price
// cannot be one.
void FrmSelecionar_Sabor::semPreco(QTreeWidgetItem* item) {
  {
    // Unticking under the flag keeps lstProduto_ItemCheck from choosing the same entry again.
    const QScopedValueRollback<bool> semEventos(m_semEventos, true);
    if (m_v.caixas) item->setCheckState(0, Qt::Unchecked);
  }
  MessageBox::show(QStringLiteral("Este produto não tem preço cadastrado e não pode ser escolhido como sabor."),
                   MessageBox::Exclamation, QStringLiteral("Produto"), this);
}

void FrmSelecionar_Sabor::HabilitaItem() {
  // Enables the order window's item controls that a choice fills, so the operator can edit them
  // before adding.
  FrmPedido* pedido = frmPedido();
  for (QWidget* w : {static_cast<QWidget*>(pedido->btnTrocar), static_cast<QWidget*>(pedido->txtProduto),
                     static_cast<QWidget*>(pedido->txtPreco), static_cast<QWidget*>(pedido->txtQuantidade),
                     static_cast<QWidget*>(pedido->txtPreco_Total)})
    w->setEnabled(true);
}

bool FrmSelecionar_Sabor::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lstProduto && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      // Enter in the list chooses without remembering the category.
      SelecionaSabor();
      // The key is consumed, so the list does not also act on it.
      return true;
    }
  }
  if (watched == Label4 && e->type() == QEvent::MouseButtonRelease) {
    Label4_Click();
    return true;
  }
  return Form::eventFilter(watched, e);
}
