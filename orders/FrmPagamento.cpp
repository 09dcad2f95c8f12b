/*
 * Payment dialog of the order. montaTela builds one picture for each entry of
 * Pagamento::metodos(), a value line for money, a name line for other methods and a grid of
 * banknote and coin pictures; both input lines start hidden. The pictures have no click signal of
 * their own. eventFilter turns a left-button release on a method picture into metodo_Click and on
 * a note into imgNota_Click, and passes keys on a method picture to teclaNaImagem. Choosing money
 * or "Outros" shows the matching line and waits for btnOk or btnOutros. Any other method completes
 * the payment at once. Each completed choice writes into frmPedido()'s payment boxes and unloads
 * the dialog.
 */
#include "orders/FrmPagamento.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Pagamento.h"
#include "orders/FrmPedido.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

namespace {

// Indices into Pagamento::metodos(): money is entry 0 and the free-named method is index 8.
constexpr int kDinheiro = 0;
constexpr int kOutros = 8;

// Raised when the order total or the received amount cannot be read as money; trapErrors reports
// it.
AppError tiposIncompativeis() {
  return AppError(kErroTipo, QStringLiteral("Tipos incompatíveis"), QStringLiteral("frmPagamento.btnOk_Click"));
}

}  // namespace

FrmPagamento* frmPagamento() {
  static QPointer<FrmPagamento> p;
  return globalForm(p);
}

FrmPagamento::FrmPagamento() : Form(WindowName::frmPagamento) { montaTela(); }

void FrmPagamento::montaTela() {
  setWindowTitle(QStringLiteral("Forma de Pagamento"));
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 10, 14, 14);
  raiz->setSizeConstraint(QLayout::SetNoConstraint);  // the window keeps its size as lines show and hide

  raiz->addLayout(
      linhaTitulo(this, QIcon(QStringLiteral(":/orders/pagamento.svg")), QStringLiteral("Forma de Pagamento")));

  auto* linhaMetodos = new QHBoxLayout;
  const QList<Pagamento::Metodo>& metodos = Pagamento::metodos();
  // imagens and caixas are both appended in this loop, so their positions match the method
  // indices.
  for (const Pagamento::Metodo& m : metodos) {
    auto* caixa = new QFrame(this);
    caixa->setObjectName(m.caixa);
    caixa->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* imagem = new QLabel(caixa);
    imagem->setObjectName(m.imagem);
    imagem->setPixmap(QIcon(m.figura).pixmap(48, 36));
    imagem->setAlignment(Qt::AlignCenter);
    imagem->setCursor(Qt::PointingHandCursor);
    // Reached with Tab or the arrows and chosen with Space or Enter, so that
    // every method can be taken without a mouse.
    imagem->setFocusPolicy(Qt::StrongFocus);
    // The caption lines, joined by spaces, serve as the picture's accessible name.
    imagem->setAccessibleName(m.legenda.join(u' '));
    // Needed so that the Window colour marcaFoco sets is actually painted behind the picture.
    imagem->setAutoFillBackground(true);
    // The dialog filters this picture's events, and that is where clicks and keys on it are
    // handled.
    imagem->installEventFilter(this);
    auto* dentro = new QVBoxLayout(caixa);
    dentro->setContentsMargins(4, 4, 4, 4);
    dentro->addWidget(imagem);
    auto* coluna = new QVBoxLayout;
    coluna->setSpacing(1);
    coluna->addWidget(caixa, 0, Qt::AlignHCenter);
    for (const QString& l : m.legenda) coluna->addWidget(new QLabel(l, this), 0, Qt::AlignHCenter);
    coluna->addStretch();
    linhaMetodos->addLayout(coluna);
    imagens.append(imagem);
    caixas.append(caixa);
  }
  raiz->addLayout(linhaMetodos);

  lblValor = new QLabel(QStringLiteral("Valor"), this);
  lblValor->setObjectName(QStringLiteral("lblValor"));
  txtPagamento = new QLineEdit(this);
  txtPagamento->setObjectName(QStringLiteral("txtPagamento"));
  KeyFilter::install(txtPagamento, KeyFilter::Family::Money);
  btnOk = new QPushButton(QIcon::fromTheme(QStringLiteral("go-next")), QString(), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  lblOutros = new QLabel(QStringLiteral("Outros"), this);
  lblOutros->setObjectName(QStringLiteral("lblOutros"));
  txtOutros = new QLineEdit(this);
  txtOutros->setObjectName(QStringLiteral("txtOutros"));
  // A method name is limited to 20 characters and typed in capitals.
  limitaCaracteres(txtOutros, 20);
  KeyFilter::install(txtOutros, KeyFilter::Family::Upper);
  btnOutros = new QPushButton(QIcon::fromTheme(QStringLiteral("go-next")), QString(), this);
  btnOutros->setObjectName(QStringLiteral("btnOutros"));
  for (QPushButton* b : {btnOk, btnOutros}) {
    // Neither button becomes default by itself; abertura and metodo_Click choose the default.
    b->setAutoDefault(false);
    b->setIconSize(QSize(22, 22));
  }
  QFont negrito = txtPagamento->font();
  negrito.setBold(true);
  negrito.setPointSize(negrito.pointSize() + 2);
  txtPagamento->setFont(negrito);
  txtOutros->setFont(negrito);
  // The whole entry row starts hidden; abertura shows the money line when the dialog is first
  // shown.
  for (QWidget* w :
       {static_cast<QWidget*>(lblValor), static_cast<QWidget*>(txtPagamento), static_cast<QWidget*>(btnOk),
        static_cast<QWidget*>(lblOutros), static_cast<QWidget*>(txtOutros), static_cast<QWidget*>(btnOutros)})
    w->hide();
  auto* entrada = new QHBoxLayout;
  entrada->addWidget(lblValor);
  entrada->addWidget(txtPagamento);
  entrada->addWidget(btnOk);
  entrada->addWidget(lblOutros);
  entrada->addWidget(txtOutros);
  entrada->addWidget(btnOutros);
  entrada->addStretch();
  txtPagamento->setFixedWidth(150);
  txtOutros->setFixedWidth(220);
  raiz->addLayout(entrada);

  frmNotas = new QGroupBox(QStringLiteral("Clique no valor"), this);
  frmNotas->setObjectName(QStringLiteral("frmNotas"));
  auto* grade = new QGridLayout(frmNotas);
  const QList<Pagamento::Nota>& notas = Pagamento::notas();
  for (int i = 0; i < notas.size(); ++i) {
    auto* nota = new QLabel(frmNotas);
    nota->setObjectName(QStringLiteral("imgNota"));
    // Index and Tag are dynamic properties; imgNota_Click reads Tag to add that note's value.
    nota->setProperty("Index", i);
    nota->setProperty("Tag", notas[i].tag);
    // Entries 0 to 4 are banknotes shown at 96 by 48 in row 0; entries from 5 on are coins shown
    // at 40 by 40 in row 1. i % 5 gives the column, so entry 7 sits in row 1, column 2.
    const bool moeda = i >= 5;
    nota->setPixmap(QIcon(notas[i].figura).pixmap(moeda ? QSize(40, 40) : QSize(96, 48)));
    nota->setToolTip(notas[i].tag);
    nota->setCursor(Qt::PointingHandCursor);
    nota->installEventFilter(this);
    grade->addWidget(nota, moeda ? 1 : 0, i % 5, Qt::AlignCenter);
    imgNota.append(nota);
  }
  raiz->addWidget(frmNotas);

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOk_Click(); });
  connect(btnOutros, &QPushButton::clicked, this, [this] { btnOutros_Click(); });
  // The size is fixed after the first layout, with both input lines hidden.
  adjustSize();
  setFixedSize(size());
}

// Every opening starts from the design state, with money chosen.
void FrmPagamento::showEvent(QShowEvent* e) {
  Form::showEvent(e);
  // std::exchange returns the old flag, so abertura runs only the first time this object is shown.
  if (!std::exchange(m_aberta, true)) abertura();
}

void FrmPagamento::abertura() {
  // Money is highlighted and its line shown; the note grid keeps the visibility it was built with.
  destaca(kDinheiro);
  linhaOutros(false);
  linhaDinheiro(true);
  txtPagamento->setFocus();
  // Enter in the value box then confirms through btnOk.
  btnOk->setDefault(true);
}

void FrmPagamento::destaca(int metodo) {
  for (int i = 0; i < caixas.size(); ++i) {
    const bool escolhido = i == metodo;
    // The chosen box gets a 2-pixel frame in the highlight colour; the others get a 1-pixel frame.
    caixas[i]->setLineWidth(escolhido ? 2 : 1);
    QPalette p = caixas[i]->palette();
    p.setColor(QPalette::WindowText, colorFromBgr(escolhido ? 0x0000C0 : 0));
    caixas[i]->setPalette(p);
  }
}

void FrmPagamento::linhaDinheiro(bool visivel) {
  for (QWidget* w :
       {static_cast<QWidget*>(lblValor), static_cast<QWidget*>(txtPagamento), static_cast<QWidget*>(btnOk)})
    w->setVisible(visivel);
}

void FrmPagamento::linhaOutros(bool visivel) {
  for (QWidget* w :
       {static_cast<QWidget*>(lblOutros), static_cast<QWidget*>(txtOutros), static_cast<QWidget*>(btnOutros)})
    w->setVisible(visivel);
}

// Money and "Outros" only change what is shown and wait for a button. Every other index completes
// the payment here.
void FrmPagamento::metodo_Click(int metodo) {
  destaca(metodo);
  if (metodo == kDinheiro) {
    frmNotas->show();
    linhaOutros(false);
    linhaDinheiro(true);
    return;
  }
  // Leaving money hides the note grid, so no note can be clicked into a value that is hidden.
  frmNotas->hide();
  linhaDinheiro(false);
  if (metodo == kOutros) {
    linhaOutros(true);
    txtOutros->setFocus();
    btnOutros->setDefault(true);
    return;
  }
  linhaOutros(false);
  FrmPedido* pedido = frmPedido();
  // Cards and the cheque pay the exact total: the method's text is written, the total is copied as
  // the amount paid and the change is set to Pagamento::kSemTroco.
  pedido->txtFormaPagamento->setText(Pagamento::metodos()[metodo].texto);
  pedido->txtValorPago->setText(pedido->txtTotal->text());
  pedido->txtTroco->setText(Pagamento::kSemTroco);
  unload();
}

void FrmPagamento::imgNota_Click(int index) {
  // Pagamento::somaNota adds the clicked note's Tag to the value already in the box, so clicking
  // the same banknote twice enters its value twice.
  txtPagamento->setText(Pagamento::somaNota(txtPagamento->text(), imgNota[index]->property("Tag").toString()));
}

void FrmPagamento::btnOk_Click() {
  // An empty value is refused before any parsing, and the focus stays in the box.
  if (txtPagamento->text().isEmpty()) {
    MessageBox::show(QStringLiteral("Informe o valor à pagar"), MessageBox::Information, QStringLiteral("Aviso"), this);
    txtPagamento->setFocus();
    return;
  }
  trapErrors(QStringLiteral("frmPagamento.btnOk_Click"), [this] {
    FrmPedido* pedido = frmPedido();
    const auto total = Pagamento::totalDoPedido(pedido->txtTotal->text());
    const auto recebido = Money::parse(txtPagamento->text());
    // If either text fails to parse, the error goes to trapErrors and the dialog stays open.
    if (!total || !recebido) throw tiposIncompativeis();
    // Part of the money may come now: a shortfall is written as negative
    // change, in red.
    const Money troco = *recebido - *total;
    QPalette p = pedido->txtTroco->palette();
    // Pagamento::corTroco picks the text colour for this change amount; with a total of 50 and 30
    // received, for example, the change is -20.
    p.setColor(QPalette::Text, colorFromBgr(Pagamento::corTroco(troco)));
    pedido->txtTroco->setPalette(p);
    pedido->txtFormaPagamento->setText(QStringLiteral("DINHEIRO"));
    pedido->txtTroco->setText(troco.format());
    pedido->txtValorPago->setText(recebido->format());
    unload();
  });
}

void FrmPagamento::btnOutros_Click() {
  // A payment needs a name to be told apart on the ticket and in the reports.
  if (txtOutros->text().trimmed().isEmpty()) {
    MessageBox::show(QStringLiteral("Informe o nome da forma de pagamento."), MessageBox::Information,
                     QStringLiteral("Aviso"), this);
    txtOutros->setFocus();
    return;
  }
  // The name exactly as typed is recorded as the method; the amount paid equals the total and
  // there is no change.
  FrmPedido* pedido = frmPedido();
  pedido->txtFormaPagamento->setText(txtOutros->text());
  pedido->txtValorPago->setText(pedido->txtTotal->text());
  pedido->txtTroco->setText(Pagamento::kSemTroco);
  unload();
}

void FrmPagamento::marcaFoco(QLabel* imagem, bool focada) {
  // The picture with the focus stands on the selection colour.
  QPalette p = imagem->palette();
  // Highlight is read from the Active group, so the marker keeps that colour even when the dialog
  // is inactive; an unfocused picture goes back to the dialog's window colour.
  p.setColor(QPalette::Window,
             focada ? palette().color(QPalette::Active, QPalette::Highlight) : palette().color(QPalette::Window));
  imagem->setPalette(p);
}

bool FrmPagamento::teclaNaImagem(int metodo, const QKeyEvent* k) {
  // Any modifier other than the keypad flag lets the key pass on; Ctrl+Right, for example, gets
  // the default handling.
  if (k->modifiers() & ~Qt::KeypadModifier) return false;
  const qsizetype n = imagens.size();
  switch (k->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      metodo_Click(metodo);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
      // The arrows wrap around. Adding n keeps the index non-negative: with n = 9, Left on picture
      // 0 goes to (0 + 9 - 1) % 9 = 8, and Right on 8 goes to 0.
      imagens[(metodo + n - 1) % n]->setFocus(Qt::TabFocusReason);
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
      imagens[(metodo + 1) % n]->setFocus(Qt::TabFocusReason);
      return true;
    default:
      return false;
  }
}

bool FrmPagamento::eventFilter(QObject* watched, QEvent* e) {
  // Focus and key handling applies only to method pictures, and a key that was handled is
  // consumed.
  if (const int m = int(imagens.indexOf(qobject_cast<QLabel*>(watched))); m >= 0) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
      marcaFoco(imagens[m], e->type() == QEvent::FocusIn);
    if (e->type() == QEvent::KeyPress && teclaNaImagem(m, static_cast<QKeyEvent*>(e))) return true;
  }
  // A click acts when the left button is released, for method and note pictures alike. Anything
  // not handled goes on to Form::eventFilter.
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    if (const int m = int(imagens.indexOf(qobject_cast<QLabel*>(watched))); m >= 0) {
      metodo_Click(m);
      return true;
    }
    if (const int n = int(imgNota.indexOf(qobject_cast<QLabel*>(watched))); n >= 0) {
      imgNota_Click(n);
      return true;
    }
  }
  return Form::eventFilter(watched, e);
}
