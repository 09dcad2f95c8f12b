/*
 * Builds every control of the order window on the given widget and stacks six bands in a root
 * layout: the title, the telephone row with order number, date and user, the read-only client
 * block, the item entry row, the hint over the items grid, and the payment footer. Four small
 * lambdas give each control its object name, a read-only flag, an icon size or a caption above it,
 * so each band is a chain of those calls. The only handler connected here is the cursor reset on
 * the long client boxes. Every control has janela, or one of its frames, as parent.
 */
#include "orders/TelaPedido.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/CadastroCliente.h"
#include "platform/KeyFilter.h"
#include "ui/Controles.h"

void TelaPedido::monta(QWidget* janela) {
  janela->setWindowTitle(QStringLiteral("Pedido"));
  // Every client box below is read-only; only the telephone, price and quantity boxes and the
  // hidden ones are made editable.
  auto caixa = [janela](const char* name, bool somenteLeitura) {
    auto* e = new QLineEdit(janela);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(somenteLeitura);
    return e;
  };
  auto botao = [janela](const char* name, const QString& texto, const QIcon& icone) {
    auto* b = new QPushButton(icone, texto, janela);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(QSize(22, 22));
    return b;
  };
  auto moldura = [janela](const char* name, const QString& titulo) {
    auto* g = new QGroupBox(titulo, janela);
    g->setObjectName(QString::fromLatin1(name));
    return g;
  };
  // Returns a parentless layout with the caption one pixel above the widget; the caller must add
  // it to a layout, which then owns it.
  auto rotulado = [janela](const QString& rotulo, QWidget* w) {
    auto* l = new QVBoxLayout;
    l->setSpacing(1);
    l->addWidget(new QLabel(rotulo, janela));
    l->addWidget(w);
    return l;
  };
  QFont negrito = janela->font();
  negrito.setBold(true);

  auto* raiz = new QVBoxLayout(janela);
  raiz->setContentsMargins(14, 30, 14, 14);

  Label4 = new QLabel(QStringLiteral("Pedido"), janela);
  Label4->setObjectName(QStringLiteral("Label4"));
  QFont titulo = janela->font();
  titulo.setBold(true);
  titulo.setPointSize(16);
  Label4->setFont(titulo);
  raiz->addWidget(Label4);

  // Telephone, order number, date, user.
  auto* topo = new QHBoxLayout;
  Frame1 = moldura("Frame1", QStringLiteral("Telefone"));
  mskTelefone = caixa("mskTelefone", false);
  mskTelefone->setToolTip(QStringLiteral("Digite o Telefone do Cliente"));
  QFont grande = janela->font();
  grande.setBold(true);
  grande.setPointSize(14);
  mskTelefone->setFont(grande);
  mskTelefone->setMinimumWidth(170);
  // The telephone box takes no more characters than tamanhoColunaCliente reports for cli_Telefone.
  limitaCaracteres(mskTelefone, tamanhoColunaCliente(QStringLiteral("cli_Telefone")));
  (new QHBoxLayout(Frame1))->addWidget(mskTelefone);
  topo->addWidget(Frame1);
  btnProcurar = botao("btnProcurar", QStringLiteral("&Procurar"), QIcon::fromTheme(QStringLiteral("edit-find")));
  Command2 = botao("Command2", QStringLiteral("&Limpar"), QIcon::fromTheme(QStringLiteral("edit-clear")));
  topo->addWidget(btnProcurar);
  topo->addWidget(Command2);
  Frame6 = moldura("Frame6", QStringLiteral("Numero do Pedido"));
  lblPedido = new QLabel(Frame6);
  lblPedido->setObjectName(QStringLiteral("lblPedido"));
  lblPedido->setFont(negrito);
  (new QHBoxLayout(Frame6))->addWidget(lblPedido);
  topo->addWidget(Frame6);
  Frame7 = moldura("Frame7", QStringLiteral("Data"));
  lblData = new QLabel(Frame7);
  lblData->setObjectName(QStringLiteral("lblData"));
  (new QHBoxLayout(Frame7))->addWidget(lblData);
  topo->addWidget(Frame7);
  Frame2 = moldura("Frame2", QStringLiteral("Usuário"));
  lblUsuario = new QLabel(Frame2);
  lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
  lblUsu_Id = new QLabel(Frame2);
  lblUsu_Id->setObjectName(QStringLiteral("lblUsu_Id"));
  auto* usuario = new QHBoxLayout(Frame2);
  usuario->addWidget(lblUsu_Id);
  usuario->addWidget(lblUsuario, 1);
  // Stretch 1 lets the user frame take whatever width the other frames and buttons leave.
  topo->addWidget(Frame2, 1);
  imgLocalizaPedido = new QLabel(janela);
  imgLocalizaPedido->setObjectName(QStringLiteral("imgLocalizaPedido"));
  imgLocalizaPedido->setToolTip(QStringLiteral("Histórico de Pedidos"));
  imgLocalizaPedido->setPixmap(QIcon::fromTheme(QStringLiteral("x-office-calendar")).pixmap(32, 32));
  imgLocalizaPedido->setFixedSize(34, 34);
  // Hidden from the start; a hidden widget takes no room in the row, so showing it later narrows
  // the others.
  imgLocalizaPedido->hide();
  topo->addWidget(imgLocalizaPedido);
  raiz->addLayout(topo);

  // Client. The address reads whole while the operator is on the
  // telephone: rows of their own for the long street and for the
  // complement and district, sized for the longest a shop meets.
  auto* cliente = new QVBoxLayout;
  txtNome = caixa("txtNome", true);
  txtTipo = caixa("txtTipo", true);
  txtLogradouro = caixa("txtLogradouro", true);
  txtNumero = caixa("txtNumero", true);
  txtComplemento = caixa("txtComplemento", true);
  txtBairro = caixa("txtBairro", true);
  txtCidade = caixa("txtCidade", true);
  txtUF = caixa("txtUF", true);
  txtCep = caixa("txtCep", true);
  txtObservacao = new QPlainTextEdit(janela);
  txtObservacao->setObjectName(QStringLiteral("txtObservacao"));
  txtObservacao->setReadOnly(true);
  txtObservacao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Two text lines plus 12 pixels: with a 16-pixel line spacing that is 44 pixels, and the
  // always-on scroll bar reaches the rest of a longer remark.
  txtObservacao->setFixedHeight(2 * janela->fontMetrics().lineSpacing() + 12);
  // Widths are given as letter counts; the k constants size the name, street, complement and
  // district boxes.
  larguraParaLetras(txtNome, kLetrasNome);
  larguraParaLetras(txtTipo, 10);
  larguraParaLetras(txtLogradouro, kLetrasLogradouro);
  larguraParaLetras(txtNumero, 8);
  larguraParaLetras(txtComplemento, kLetrasComplemento);
  larguraParaLetras(txtBairro, kLetrasBairro);
  larguraParaLetras(txtCidade, 20);
  larguraParaLetras(txtUF, 3);
  larguraParaLetras(txtCep, 10);
  // Each pair becomes a caption-over-box column. Only the column whose widget is estica gets
  // stretch 1 and takes the row's spare width, so estica must be one of the row's widgets or no
  // column stretches.
  const auto linha = [&](std::initializer_list<std::pair<const char*, QWidget*>> caixas, QWidget* estica) {
    auto* h = new QHBoxLayout;
    for (const auto& [rotulo, w] : caixas) {
      // Labels in line above boxes of different heights.
      QVBoxLayout* v = rotulado(QString::fromUtf8(rotulo), w);
      v->addStretch();
      h->addLayout(v, w == estica ? 1 : 0);
    }
    cliente->addLayout(h);
  };
  linha({{"Nome", txtNome}}, txtNome);
  // Here the street column stretches while type and number keep their letter widths.
  linha({{"Tipo", txtTipo}, {"Logradouro", txtLogradouro}, {"Numero", txtNumero}}, txtLogradouro);
  linha({{"Complemento", txtComplemento}, {"Bairro", txtBairro}, {"Cidade", txtCidade}}, txtCidade);
  linha({{"UF", txtUF}, {"CEP", txtCep}, {"Observação", txtObservacao}}, txtObservacao);
  // A value longer still shows its start, not its end.
  for (QLineEdit* e : {txtNome, txtLogradouro, txtComplemento, txtBairro, txtCidade})
    QObject::connect(e, &QLineEdit::textChanged, e, [e] { e->setCursorPosition(0); });
  raiz->addLayout(cliente);

  // The item being entered.
  auto* item = new QHBoxLayout;
  // Icon-only, 32 pixels wide, with no text for a mnemonic.
  btnTrocar = botao("btnTrocar", QString(), QIcon::fromTheme(QStringLiteral("view-refresh")));
  btnTrocar->setFixedWidth(32);
  txtProduto = caixa("txtProduto", true);
  txtPreco = caixa("txtPreco", false);
  txtQuantidade = caixa("txtQuantidade", false);
  txtQuantidade->setAlignment(Qt::AlignCenter);
  txtQuantidade->setFixedWidth(60);
  txtPreco_Total = caixa("txtPreco_Total", true);
  txtPreco->setFixedWidth(110);
  txtPreco_Total->setFixedWidth(110);
  btnNovo = botao("btnNovo", QStringLiteral("&Novo"), QIcon::fromTheme(QStringLiteral("document-new")));
  btnAdicionar = botao("btnAdicionar", QStringLiteral("&Adicionar"), QIcon::fromTheme(QStringLiteral("list-add")));
  // The stretch above pushes the button to the bottom, level with the boxes rather than their
  // captions; the Novo and Adicionar pair below is placed the same way.
  auto* trocar = new QVBoxLayout;
  trocar->addStretch();
  trocar->addWidget(btnTrocar);
  item->addLayout(trocar);
  item->addLayout(rotulado(QStringLiteral("Produto"), txtProduto), 1);
  item->addLayout(rotulado(QStringLiteral("Preço"), txtPreco));
  item->addLayout(rotulado(QStringLiteral("Quant."), txtQuantidade));
  item->addLayout(rotulado(QStringLiteral("Preço Total"), txtPreco_Total));
  auto* novo = new QVBoxLayout;
  novo->addStretch();
  auto* botoesItem = new QHBoxLayout;
  botoesItem->addWidget(btnNovo);
  botoesItem->addWidget(btnAdicionar);
  novo->addLayout(botoesItem);
  item->addLayout(novo);
  raiz->addLayout(item);

  // Items grid.
  auto* dica = new QHBoxLayout;
  Label29 = new QLabel(QStringLiteral("DICA : Para EXCLUIR um registro, dê um duplo clique sobre a linha."), janela);
  Label29->setObjectName(QStringLiteral("Label29"));
  btnDesconto = botao("btnDesconto", QString(), QIcon(QStringLiteral(":/orders/desconto.svg")));
  btnDesconto->setToolTip(QStringLiteral("Desconto"));
  dica->addWidget(Label29, 1);
  dica->addWidget(btnDesconto);
  raiz->addLayout(dica);

  // One row and six columns to start; cells cannot be edited, and a click selects one whole row.
  fgdPedido = new QTableWidget(1, 6, janela);
  fgdPedido->setObjectName(QStringLiteral("fgdPedido"));
  fgdPedido->setToolTip(QStringLiteral("Clique no Item para Excluir"));
  fgdPedido->verticalHeader()->hide();
  fgdPedido->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fgdPedido->setSelectionBehavior(QAbstractItemView::SelectRows);
  fgdPedido->setSelectionMode(QAbstractItemView::SingleSelection);
  // The column widths below are measured with this font, so it must be set first; changing it
  // without measuring again leaves the widths sized for Arial 8.
  fgdPedido->setFont(QFont(QStringLiteral("Arial"), 8));
  // The item text takes the room the other columns leave.
  fgdPedido->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  // An item of four flavours is longer than its column: its row grows to
  // show every flavour.
  fgdPedido->setWordWrap(true);
  fgdPedido->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  {
    // Widths of the header texts padded with blanks, in characters: the
    // least each column gets (see FrmPedido::ajustaColunas).
    const QFontMetrics fm(fgdPedido->font());
    // Column 0 gets a fixed 10 pixels. Column 1, for instance, gets the advance of twelve zeros
    // plus 10, so with a 5-pixel zero it is 70 pixels.
    const int larguras[] = {0, 12, 77, 7, 12, 11};
    larguraColuna[0] = 10;
    for (int col = 1; col < 6; ++col) larguraColuna[col] = fm.horizontalAdvance(QString(larguras[col], u'0')) + 10;
    for (int col = 0; col < 6; ++col) fgdPedido->setColumnWidth(col, larguraColuna[col]);
  }
  // Tab moves on to the next control; the arrows move within the grid.
  fgdPedido->setTabKeyNavigation(false);
  // The grid is the only widget with stretch 1 in the root layout, so it takes any extra height
  // beyond its 170 pixels.
  fgdPedido->setMinimumHeight(170);
  raiz->addWidget(fgdPedido, 1);

  // Payment, message, finalisation.
  auto* rodape = new QHBoxLayout;
  btnPagamento = botao("btnPagamento", QStringLiteral("&Pagamento"), QIcon(QStringLiteral(":/orders/pagamento.svg")));
  btnMensagem = botao("btnMensagem", QStringLiteral("&Mensagem"), QIcon::fromTheme(QStringLiteral("mail-message-new")));
  btnFinalizar = botao("btnFinalizar", QStringLiteral("&Finalizar"), QIcon::fromTheme(QStringLiteral("document-save")));
  btnLimpar = botao("btnLimpar", QStringLiteral("&Limpar"), QIcon::fromTheme(QStringLiteral("edit-clear")));
  // The four action buttons share a 32-pixel icon and a 48-pixel least height.
  for (QPushButton* b : {btnPagamento, btnMensagem, btnFinalizar, btnLimpar}) {
    b->setIconSize(QSize(32, 32));
    b->setMinimumHeight(48);
    rodape->addWidget(b);
  }
  txtFormaPagamento = caixa("txtFormaPagamento", true);
  txtValorPago = caixa("txtValorPago", true);
  txtTroco = caixa("txtTroco", true);
  txtTotal = caixa("txtTotal", true);
  for (QLineEdit* e : {txtFormaPagamento, txtValorPago, txtTroco, txtTotal}) e->setFont(negrito);
  QPalette vermelho = txtTotal->palette();
  vermelho.setColor(QPalette::Text, colorFromBgr(0x0000FF));
  txtTotal->setPalette(vermelho);
  // Stretch 2, 1, 1, 1: the payment-form box gets twice the spare width of each amount box.
  rodape->addLayout(rotulado(QStringLiteral("Forma Pagamento"), txtFormaPagamento), 2);
  rodape->addLayout(rotulado(QStringLiteral("VL. Pago"), txtValorPago), 1);
  rodape->addLayout(rotulado(QStringLiteral("Troco"), txtTroco), 1);
  rodape->addLayout(rotulado(QStringLiteral("Total à Pagar"), txtTotal), 1);
  raiz->addLayout(rodape);

  // Controls that are never shown.
  tmrBtnProcurar = new QTimer(janela);
  tmrBtnProcurar->setObjectName(QStringLiteral("tmrBtnProcurar"));
  tmrBtnProcurar->setInterval(100);
  tmrBtnProcurar->setSingleShot(true);
  // These boxes belong to janela but to no layout; left shown, they would sit over its top-left
  // corner, hence the hide below.
  txtOBS1 = caixa("txtOBS1", false);
  txtOBS2 = caixa("txtOBS2", false);
  txtOBS3 = caixa("txtOBS3", false);
  txtAlergia = caixa("txtAlergia", false);
  for (QLineEdit* e : {txtOBS1, txtOBS2, txtOBS3, txtAlergia}) e->hide();
}
