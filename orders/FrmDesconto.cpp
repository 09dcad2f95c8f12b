/*
 * Discount dialog for the open order: the operator types a value or a percentage and a detail
 * text, and Adicionar turns them into an item in the order window. The click passes the typed
 * value, percentage and detail, together with the order's current total, to Desconto::calcula and
 * acts on its Resultado. The invalid cases show a message and keep the dialog open with the focus
 * on the box at fault. TotalZero only informs. Item writes the product, price, quantity 1 and line
 * total into the order window's item boxes. After Item or TotalZero the dialog unloads and the
 * order window is activated.
 */
#include "orders/FrmDesconto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Desconto.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

namespace {

// Caption of every message box this dialog shows.
const QString kTituloDesconto = QStringLiteral("Frumento");

}  // namespace

// One shared dialog, kept in a QPointer that becomes null once the dialog is deleted.
FrmDesconto* frmDesconto() {
  static QPointer<FrmDesconto> p;
  return globalForm(p);
}

FrmDesconto::FrmDesconto() : Form(WindowName::frmDesconto) {
  setWindowTitle(QStringLiteral("Desconto"));

  txtValor_Desconto = new QLineEdit(this);
  txtValor_Desconto->setObjectName(QStringLiteral("txtValor_Desconto"));
  // Only the value box gets the money key filter; the percentage box takes its keys unfiltered.
  KeyFilter::install(txtValor_Desconto, KeyFilter::Family::Money);
  txtPc_Desconto = new QLineEdit(this);
  txtPc_Desconto->setObjectName(QStringLiteral("txtPc_Desconto"));
  for (QLineEdit* e : {txtValor_Desconto, txtPc_Desconto}) {
    // Both number boxes share the focus colours and a 110-pixel width.
    Form::installFocusColours(e);
    e->setFixedWidth(110);
  }
  // Capitals box limited to kMaximoDetalhe characters, as CaixaMaiusculas counts them.
  txtDetalhe = new CaixaMaiusculas(this, kMaximoDetalhe, true);
  txtDetalhe->setObjectName(QStringLiteral("txtDetalhe"));
  txtDetalhe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtDetalhe->setTabChangesFocus(true);
  // Three text lines plus 12 pixels; with a 16-pixel line spacing, for example, the box is 60
  // pixels high.
  txtDetalhe->setFixedHeight(3 * fontMetrics().lineSpacing() + 12);
  btnAdicionar = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("&Adicionar"), this);
  btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
  btnAdicionar->setDefault(true);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 10, 14, 14);
  raiz->addLayout(linhaTitulo(this, QIcon(QStringLiteral(":/orders/desconto.svg")), QStringLiteral("Desconto")));
  auto* valores = new QHBoxLayout;
  valores->addWidget(new QLabel(QStringLiteral("Valor R$"), this));
  valores->addWidget(txtValor_Desconto);
  valores->addSpacing(16);
  valores->addWidget(new QLabel(QStringLiteral("%"), this));
  valores->addWidget(txtPc_Desconto);
  valores->addStretch();
  raiz->addLayout(valores);
  raiz->addWidget(new QLabel(QStringLiteral("Detalhe"), this));
  raiz->addWidget(txtDetalhe);
  auto* baixo = new QHBoxLayout;
  baixo->addStretch();
  baixo->addWidget(btnAdicionar);
  raiz->addLayout(baixo);

  // The percentage comes last, after "Adicionar".
  setTabOrder(txtValor_Desconto, txtDetalhe);
  setTabOrder(txtDetalhe, btnAdicionar);
  setTabOrder(btnAdicionar, txtPc_Desconto);
  connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionar_Click(); });

  // Default detail, kept unless the operator types another.
  txtDetalhe->setPlainText(QStringLiteral("Desconto"));
  txtValor_Desconto->setFocus();
  // The width is set to 420 and the height to 0. adjustSize then grows the height to what the
  // layout needs, and setFixedSize locks both.
  resize(420, 0);
  adjustSize();
  setFixedSize(size());
}

void FrmDesconto::btnAdicionar_Click() {
  trapErrors(QStringLiteral("frmDesconto.btnAdicionar_Click"), [this] {
    // Fetched at each click, so the total read below is the order's total at this moment.
    FrmPedido* pedido = frmPedido();
    // Its line breaks travel as CR LF, as the message's do.
    QString detalhe = txtDetalhe->toPlainText();
    detalhe.replace(u'\n', QStringLiteral("\r\n"));
    // calcula gets the raw texts. Parsing and range checks happen there, and for the Item case its
    // result carries the product and price texts.
    const Desconto::Calculo d =
        Desconto::calcula(txtValor_Desconto->text(), txtPc_Desconto->text(), detalhe, pedido->txtTotal->text());
    switch (d.resultado) {
      // Neither a value nor a percentage was typed.
      case Desconto::Resultado::SemValor:
        MessageBox::show(QStringLiteral("Favor digitar um valor ou percentual de Desconto."), MessageBox::Critical,
                         kTituloDesconto, this);
        txtValor_Desconto->setFocus();
        // The three invalid cases return without unload, so the dialog stays open for a
        // correction.
        return;
      case Desconto::Resultado::ValorInvalido:
        MessageBox::show(QStringLiteral("O desconto deve ser maior que zero e não pode passar do total do pedido."),
                         MessageBox::Exclamation, kTituloDesconto, this);
        txtValor_Desconto->setFocus();
        return;
      case Desconto::Resultado::PercentualInvalido:
        MessageBox::show(QStringLiteral("O percentual de desconto deve ser maior que zero e no máximo 100."),
                         MessageBox::Exclamation, kTituloDesconto, this);
        txtPc_Desconto->setFocus();
        return;
      // A percentage of a zero total is refused; the dialog still closes below, with nothing
      // written into the order.
      case Desconto::Resultado::TotalZero:
        MessageBox::show(QStringLiteral("% de Desconto não permitido para Pedido com Total Zero."),
                         MessageBox::Information, kTituloDesconto, this);
        break;
      case Desconto::Resultado::Item:
        pedido->txtProduto->setText(d.produto);
        pedido->txtPreco->setText(d.preco);
        // A discount always enters as one unit, so the line total equals the price.
        pedido->txtQuantidade->setText(QStringLiteral("1"));
        // The line total copies the order's price box after it was set, so both texts are
        // identical.
        pedido->txtPreco_Total->setText(pedido->txtPreco->text());
        break;
    }
    // Reached only from the Item and TotalZero cases.
    unload();
    // Activating the order window lets the focus set next take effect there.
    pedido->activateWindow();
    // Disabled while the order window's item boxes are empty.
    if (pedido->btnAdicionar->isEnabled()) pedido->btnAdicionar->setFocus();
  });
}
