/*
 * Builds and runs the read-only window that shows one stored order: its header, the customer's
 * address, the payment and a grid of items. The order search fills the window through mostraPedido
 * and mostraItens. pedidoMostrado reads the controls back into a PedidoDados, and both the text
 * copied for the delivery person and the reprinted ticket are built from it, so they carry the
 * texts the window displays. Cancelling checks the order's state, asks for confirmation and
 * cancels the order, then clears the window and reloads the order and its items from the database.
 * The delivery-person and search buttons each open their own window.
 */
#include "followup/FrmConsulta_Pedido.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/AcoesPedido.h"
#include "core/BuscaPedido.h"
#include "core/Configuracao.h"
#include "core/CupomPedido.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/MensagemEntregador.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/PrintWait.h"
#include "platform/Twips.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {

// Caption of every message box this window shows.
const QString kFrumento = QStringLiteral("Frumento");

// Builds the source name handed to trapErrors and TrataErro; for example "btnCancelar_Click" gives
// "frmConsulta_Pedido.btnCancelar_Click".
QString fonteConsulta(const char* handler) {
  return QStringLiteral("frmConsulta_Pedido.") + QString::fromLatin1(handler);
}

// Shared by every path that ends with no order: a number that will not parse, the NaoCadastrado
// state, a failed cancel and an empty reload.
void naoCadastrado(QWidget* janela) {
  MessageBox::show(QStringLiteral("Pedido não cadastrado!!!"), MessageBox::Information, kFrumento, janela);
}

// The writes of this window go through cnAuxiliar; it may not be open yet.
void conexaoDeEscrita() {
  if (!cnAuxiliar().isOpen()) AbreConexaoAuxiliar();
}

}  // namespace

// The window is kept in a static QPointer, so a destroyed window leaves the pointer null instead
// of dangling.
FrmConsulta_Pedido* frmConsulta_Pedido() {
  static QPointer<FrmConsulta_Pedido> p;
  FrmConsulta_Pedido* f = globalForm(p);
  return f;
}

// The qobject_cast gives null when nothing registered under this window name is a
// FrmConsulta_Pedido.
FrmConsulta_Pedido* frmConsulta_PedidoCarregado() {
  return qobject_cast<FrmConsulta_Pedido*>(FormRegistry::find(WindowName::frmConsulta_Pedido));
}

// montaTela must run before the loop below, because it creates the four group boxes that get
// rounded frames.
FrmConsulta_Pedido::FrmConsulta_Pedido() : Form(WindowName::frmConsulta_Pedido) {
  Chrome c;
  c.child = true;
  c.radius = 15;
  c.place = Place::CentreTop500;
  setChrome(c);
  setWindowTitle(QStringLiteral("Consultar Pedido"));
  montaTela();
  for (QWidget* f : {static_cast<QWidget*>(fraTelefone), static_cast<QWidget*>(Frame2), static_cast<QWidget*>(Frame7),
                     static_cast<QWidget*>(Frame6)})
    addRoundedFrame(f);
}

// Creates every control and layout, then wires the buttons. The local helpers keep each kind of
// control alike: caixa makes a read-only line box with a tooltip, multi a read-only plain-text box
// at most 60 pixels high with a permanent scroll bar, rotuloDe a framed label at least 60 pixels
// wide, and grupo a named group box on the window.
void FrmConsulta_Pedido::montaTela() {
  auto caixa = [this](QWidget* pai, const char* nome, const QString& dica) {
    QLineEdit* e = caixaTexto(pai, nome);
    e->setReadOnly(true);
    e->setToolTip(dica);
    // A value longer than its box shows its start, not its end.
    connect(e, &QLineEdit::textChanged, e, [e] { e->setCursorPosition(0); });
    return e;
  };
  auto multi = [](QWidget* pai, const char* nome, const QString& dica) {
    auto* e = new QPlainTextEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setToolTip(dica);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setMaximumHeight(60);
    return e;
  };
  auto rotuloDe = [](QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setMinimumWidth(60);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
  };
  auto grupo = [this](const char* nome) {
    auto* g = new QGroupBox(this);
    g->setObjectName(QString::fromLatin1(nome));
    return g;
  };
  // A caption and its control in row r of a grid, from column c.
  auto par = [](QGridLayout* g, QWidget* pai, const QString& texto, QWidget* w, int r, int c, int span = 1) {
    // The caption goes in column c and the control in column c+1, spanning span columns. For
    // example, par(g1, fraTelefone, "Data", lblData, 0, 2) puts the caption at (0,2) and the label
    // at (0,3).
    g->addWidget(rotulo(pai, texto, w), r, c);
    g->addWidget(w, r, c + 1, 1, span);
  };

  QLabel* titulo = rotuloTitulo(this, QStringLiteral("Consultar Pedido"));

  // The header row holds the number, the date, the user id with the user's name beside it, and the
  // telephone, across grid columns 0 to 8.
  fraTelefone = grupo("fraTelefone");
  lblPedido = rotuloDe(fraTelefone, "lblPedido");
  lblData = rotuloDe(fraTelefone, "lblData");
  lblUsu_Id = rotuloDe(fraTelefone, "lblUsu_Id");
  lblUsuario = rotuloDe(fraTelefone, "lblUsuario");
  mskTelefone = caixa(fraTelefone, "mskTelefone", QStringLiteral("Telefone do Cliente"));
  auto* g1 = new QGridLayout(fraTelefone);
  par(g1, fraTelefone, QStringLiteral("Numero do Pedido"), lblPedido, 0, 0);
  par(g1, fraTelefone, QStringLiteral("Data"), lblData, 0, 2);
  par(g1, fraTelefone, QStringLiteral("Usuário"), lblUsu_Id, 0, 4);
  // The user's name has no caption of its own and sits in column 6, right after the id label in
  // column 5.
  g1->addWidget(lblUsuario, 0, 6);
  par(g1, fraTelefone, QStringLiteral("Telefone"), mskTelefone, 0, 7);

  Frame2 = grupo("Frame2");
  txtNome = caixa(Frame2, "txtNome", QStringLiteral("Nome do Cliente"));
  txtTipo = caixa(Frame2, "txtTipo", QStringLiteral("Tipo do Logradouro"));
  txtLogradouro = caixa(Frame2, "txtLogradouro", QStringLiteral("Endereço"));
  txtNumero = caixa(Frame2, "txtNumero", QStringLiteral("Numero"));
  txtComplemento = caixa(Frame2, "txtComplemento", QStringLiteral("Complemento"));
  txtBairro = caixa(Frame2, "txtBairro", QStringLiteral("Bairro"));
  txtCidade = caixa(Frame2, "txtCidade", QStringLiteral("Cidade"));
  txtUF = caixa(Frame2, "txtUF", QStringLiteral("Estado"));
  txtCep = caixa(Frame2, "txtCep", QStringLiteral("Cep"));
  txtObservacao = multi(Frame2, "txtObservacao", QStringLiteral("Observação"));
  // The address across the window's width, the long boxes sized for the
  // longest values: the street over the complement and the district, the
  // city under the complement.
  auto* g2 = new QGridLayout(Frame2);
  // Name and street span columns 1 to 3, so the captions of Tipo and Numero both land in column 4
  // and their boxes in column 5.
  par(g2, Frame2, QStringLiteral("Nome"), txtNome, 0, 0, 3);
  par(g2, Frame2, QStringLiteral("Tipo"), txtTipo, 0, 4);
  par(g2, Frame2, QStringLiteral("Logradouro"), txtLogradouro, 1, 0, 3);
  par(g2, Frame2, QStringLiteral("Numero"), txtNumero, 1, 4);
  par(g2, Frame2, QStringLiteral("Complemento"), txtComplemento, 2, 0);
  par(g2, Frame2, QStringLiteral("Bairro"), txtBairro, 2, 2);
  par(g2, Frame2, QStringLiteral("CEP"), txtCep, 2, 4);
  par(g2, Frame2, QStringLiteral("Cidade"), txtCidade, 3, 0);
  par(g2, Frame2, QStringLiteral("UF"), txtUF, 3, 2);
  // The observation spans five columns, 1 to 5, which is the full width of the rows above it.
  par(g2, Frame2, QStringLiteral("Observação"), txtObservacao, 4, 0, 5);
  larguraParaLetras(txtLogradouro, kLetrasLogradouro);
  larguraParaLetras(txtComplemento, kLetrasComplemento);
  larguraParaLetras(txtBairro, kLetrasBairro);
  larguraParaLetras(txtNome, kLetrasNome);
  // UF holds two letters, so its width is capped at twice the box's hinted height; the limit
  // follows the font rather than a fixed pixel count.
  txtUF->setMaximumWidth(txtUF->sizeHint().height() * 2);
  // Boxes with a known format are sized to a sample of their widest value, for example the nine
  // characters of a CEP pattern.
  larguraPara(txtTipo, QStringLiteral("ESTACIONAMENTO"));
  larguraPara(txtNumero, QStringLiteral("12345-A"));
  larguraPara(txtCep, QStringLiteral("00000-000"));

  Frame6 = grupo("Frame6");
  txtFormaPagamento = caixa(Frame6, "txtFormaPagamento", QStringLiteral("Forma de Pagamento"));
  txtValorPago = caixa(Frame6, "txtValorPago", QStringLiteral("Valor Pago"));
  txtTroco = caixa(Frame6, "txtTroco", QStringLiteral("Troco"));
  txtTotal = caixa(Frame6, "txtTotal", QStringLiteral("Total à Pagar"));
  txtEntregador = caixa(Frame6, "txtEntregador", QStringLiteral("Nome do Entregador"));
  txtMensagem = multi(Frame6, "txtMensagem", QString());
  // The amounts align right, like the price columns of the item grid.
  for (QLineEdit* e : {txtValorPago, txtTroco, txtTotal}) e->setAlignment(Qt::AlignRight);
  // The payment in two rows under the items: the method and the amounts,
  // then the delivery person and the message.
  auto* g6 = new QGridLayout(Frame6);
  par(g6, Frame6, QStringLiteral("Forma Pagamento"), txtFormaPagamento, 0, 0);
  par(g6, Frame6, QStringLiteral("VL. Pago"), txtValorPago, 0, 2);
  par(g6, Frame6, QStringLiteral("Troco"), txtTroco, 0, 4);
  par(g6, Frame6, QStringLiteral("Total à Pagar"), txtTotal, 0, 6);
  par(g6, Frame6, QStringLiteral("Entregador"), txtEntregador, 1, 0);
  par(g6, Frame6, QStringLiteral("Mensagem"), txtMensagem, 1, 2, 5);
  larguraPara(txtFormaPagamento, QStringLiteral("Cartão de Crédito"));
  larguraParaLetras(txtEntregador, kLetrasNome);
  // Each amount box is sized for up to five integer digits in the comma-decimal format.
  for (QLineEdit* e : {txtValorPago, txtTroco, txtTotal}) larguraPara(e, QStringLiteral("99.999,99"));

  // Work boxes of the reprint, never shown.
  txtOBS1 = caixaTexto(this, "txtOBS1");
  txtOBS2 = caixaTexto(this, "txtOBS2");
  txtOBS3 = caixaTexto(this, "txtOBS3");
  // ImprimeCupom fills these three boxes with slices of the observation before it builds the
  // ticket.
  for (QLineEdit* e : {txtOBS1, txtOBS2, txtOBS3}) e->hide();

  Frame7 = grupo("Frame7");
  // The grid has five columns: a 12-pixel first column left blank, then product, quantity, unit
  // price and total. The other widths are given in twips and converted by twips().
  fgdPedido = new QTableWidget(0, 5, Frame7);
  fgdPedido->setObjectName(QStringLiteral("fgdPedido"));
  fgdPedido->setToolTip(QStringLiteral("Pedidos"));
  fgdPedido->verticalHeader()->hide();
  fgdPedido->horizontalHeader()->setStretchLastSection(true);
  fgdPedido->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fgdPedido->setSelectionBehavior(QAbstractItemView::SelectRows);
  fgdPedido->setColumnWidth(0, 12);
  fgdPedido->setColumnWidth(1, twips(5400));
  fgdPedido->setColumnWidth(2, twips(1300));
  fgdPedido->setColumnWidth(3, twips(1600));
  fgdPedido->setColumnWidth(4, twips(1600));
  // The grid starts with the short quantity heading; LimpaPedido switches it to the long one.
  cabecalhoGrade(false);
  auto* g7 = new QVBoxLayout(Frame7);
  g7->addWidget(fgdPedido);

  btnMsg = botaoFigura(this, "btnMsg", QStringLiteral("Whatsapp"), "");
  // The icon theme has no picture for a message to a mobile: our own drawing.
  btnMsg->setIcon(QIcon(QStringLiteral(":/followup/mensagem.svg")));
  btnEntregador = botaoFigura(this, "btnEntregador", QStringLiteral("&Entreg."), "contact-new");
  btnImprimir = botaoFigura(this, "btnImprimir", QStringLiteral("&Imprimir"), "document-print");
  btnCancelar = botaoFigura(this, "btnCancelar", QStringLiteral("&Cancelar"), "edit-delete");
  btnProcurar = botaoFigura(this, "btnProcurar", QStringLiteral("&Procurar"), "edit-find");
  btnProcurar->setDefault(true);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 32, 14, 14);
  raiz->addWidget(titulo);
  raiz->addWidget(fraTelefone);
  raiz->addWidget(Frame2);
  // Only the item grid has stretch 1, so any extra height goes to the items.
  raiz->addWidget(Frame7, 1);
  raiz->addWidget(Frame6);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  for (QPushButton* b : {btnMsg, btnEntregador, btnImprimir, btnCancelar, btnProcurar}) botoes->addWidget(b);
  raiz->addLayout(botoes);
  // No narrower than its boxes need.
  resize(QSize(twips(12600), twips(9400)).expandedTo(minimumSizeHint()));

  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelar_Click(); });
  connect(btnMsg, &QPushButton::clicked, this, [this] { btnMsg_Click(); });
  connect(btnEntregador, &QPushButton::clicked, this, [this] { btnEntregador_Click(); });
  connect(btnProcurar, &QPushButton::clicked, this, [this] { btnProcurar_Click(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimir_Click(); });
}

// Only the quantity heading changes: QDE at start, and QUANTIDADE after LimpaPedido, which the
// cancel path runs before it reloads the order.
void FrmConsulta_Pedido::cabecalhoGrade(bool depoisDeCancelar) {
  fgdPedido->setHorizontalHeaderLabels({QString(), QStringLiteral("DETALHES DO PRODUTO"),
                                        depoisDeCancelar ? QStringLiteral("QUANTIDADE") : QStringLiteral("QDE"),
                                        QStringLiteral("PREÇO UNIT."), QStringLiteral("PREÇO TOTAL")});
}

// Reads from the current row of rs, so the caller must already be on that row; both callers call
// MoveFirst first. Dates and amounts are formatted through BuscaPedido, and every other field is
// shown as read.
void FrmConsulta_Pedido::mostraPedido(const Recordset& rs, bool comEntregador) {
  const auto t = [&rs](const char* c) { return rs.text(QString::fromLatin1(c)); };
  const auto v = [&rs](const char* c) { return rs.value(QString::fromLatin1(c)); };
  mskTelefone->setText(t("ped_cli_Telefone"));
  lblPedido->setText(t("ped_Ono"));
  lblData->setText(BuscaPedido::textoData(v("ped_Data")));
  lblUsu_Id->setText(t("ped_usu_id"));
  lblUsuario->setText(t("usu_Nome"));
  txtNome->setText(t("ped_cli_Nome"));
  txtTipo->setText(t("ped_cli_Tipo"));
  txtLogradouro->setText(t("ped_cli_Logradouro"));
  txtNumero->setText(t("ped_cli_Numero"));
  txtComplemento->setText(t("ped_cli_Complemento"));
  txtBairro->setText(t("ped_cli_Bairro"));
  txtCidade->setText(t("ped_cli_Cidade"));
  txtUF->setText(t("ped_cli_UF"));
  txtCep->setText(t("ped_cli_CEP"));
  txtObservacao->setPlainText(t("ped_cli_Observacao"));
  txtFormaPagamento->setText(t("ped_Forma_Pagamento"));
  txtValorPago->setText(BuscaPedido::textoValor(v("ped_Valor_Pago")));
  txtTroco->setText(BuscaPedido::textoValor(v("ped_Troco")));
  txtTotal->setText(BuscaPedido::textoValor(v("ped_Total")));
  // For example, the message "Sem cebola" with the status "ATIVO" gives "Sem cebola - ATIVO -".
  // pedidoMostrado passes on this stored string, not the text of the box.
  m_mensagem = t("ped_Mensagem") + QStringLiteral(" - ") + t("ped_Status") + QStringLiteral(" -");
  txtMensagem->setPlainText(m_mensagem);
  // When comEntregador is false the box is left as it is. LimpaPedido does not clear it either, so
  // after a cancel it keeps the name shown before.
  if (comEntregador) txtEntregador->setText(t("ped_Entregador"));
}

// Walks rs from its first record and grows the grid by one row per record, so an empty recordset
// leaves an empty grid.
void FrmConsulta_Pedido::mostraItens(Recordset& rs) {
  // The grid shows exactly the order's items, none left from before.
  fgdPedido->setRowCount(0);
  int k = 0;
  for (rs.MoveFirst(); !rs.eof(); rs.MoveNext(), ++k) {
    fgdPedido->setRowCount(k + 1);
    // Column 0 stays blank, the prices go through textoReais, and the quantity is shown as read.
    const QString celulas[] = {QString(), rs.text(QStringLiteral("ite_Nome")),
                               rs.text(QStringLiteral("ite_Quantidade")),
                               BuscaPedido::textoReais(rs.value(QStringLiteral("ite_Preco"))),
                               BuscaPedido::textoReais(rs.value(QStringLiteral("ite_Total")))};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(celulas[c]);
      // The product name aligns left and every other column aligns right.
      item->setTextAlignment((c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      fgdPedido->setItem(k, c, item);
    }
  }
}

// Called by the search window when it shows an order from a client's history.
void FrmConsulta_Pedido::somenteLeitura() {
  for (QPushButton* b : {btnCancelar, btnMsg, btnEntregador, btnImprimir, btnProcurar}) b->setEnabled(false);
}

// Everything except the message is read back from the controls, so the message and the ticket
// carry the displayed, already formatted texts. The message itself comes from m_mensagem.
PedidoDados FrmConsulta_Pedido::pedidoMostrado() const {
  PedidoDados p;
  p.numero = lblPedido->text();
  p.usuarioId = lblUsu_Id->text();
  p.usuario = lblUsuario->text();
  p.data = lblData->text();
  p.telefone = mskTelefone->text();
  p.nome = txtNome->text();
  p.tipo = txtTipo->text();
  p.logradouro = txtLogradouro->text();
  p.numeroEndereco = txtNumero->text();
  p.complemento = txtComplemento->text();
  p.bairro = txtBairro->text();
  p.cidade = txtCidade->text();
  p.uf = txtUF->text();
  p.cep = txtCep->text();
  p.observacao = txtObservacao->toPlainText();
  p.formaPagamento = txtFormaPagamento->text();
  p.valorPago = txtValorPago->text();
  p.troco = txtTroco->text();
  p.total = txtTotal->text();
  p.mensagem = m_mensagem;
  const auto celula = [this](int r, int c) {
    const QTableWidgetItem* i = fgdPedido->item(r, c);
    // A missing cell reads as empty text.
    return i ? i->text() : QString();
  };
  // Every grid row becomes one item, in grid order; column 0 is not read.
  for (int r = 0; r < fgdPedido->rowCount(); ++r) {
    ItemPedido i;
    i.produto = celula(r, 1);
    i.quantidade = celula(r, 2);
    i.preco = celula(r, 3);
    i.total = celula(r, 4);
    p.itens.append(i);
  }
  return p;
}

// The label's text, once trimmed, must parse whole as an integer. An empty label, as after
// LimpaPedido, fails and shows the not-found box. *numero is written even on failure, and is 0 in
// that case.
bool FrmConsulta_Pedido::numeroMostrado(qint64* numero) {
  bool ok = false;
  *numero = lblPedido->text().trimmed().toLongLong(&ok);
  if (!ok) naoCadastrado(this);
  return ok;
}

// Steps in order: read the shown number, open the connections, check the order's state, confirm,
// cancel, then clear the window and reload it, so it shows the order as it stands after the
// cancel.
void FrmConsulta_Pedido::btnCancelar_Click() {
  trapErrors(fonteConsulta("btnCancelar_Click"), [this] {
    qint64 n = 0;
    if (!numeroMostrado(&n)) return;
    AbreConexao();
    // Both connections must be open before situacao and cancela run.
    conexaoDeEscrita();
    // Only an active order goes on to the confirmation; the other two states end here with their
    // own message.
    switch (AcoesPedido::situacao(n)) {
      case AcoesPedido::Situacao::Cancelado:
        MessageBox::show(QStringLiteral("O pedido já esta cancelado!"), MessageBox::Information, kFrumento, this);
        return;
      case AcoesPedido::Situacao::NaoCadastrado:
        naoCadastrado(this);
        return;
      case AcoesPedido::Situacao::Ativo:
        break;
    }
    if (MessageBox::show(QStringLiteral("Deseja cancelar o pedido Nº %1 ?").arg(n),
                         MessageBox::YesNo | MessageBox::Information, kFrumento, this) != MessageBox::Yes)
      return;
    // A false result from cancela is reported with the not-found box.
    if (!AcoesPedido::cancela(n)) {
      naoCadastrado(this);
      return;
    }
    MessageBox::show(QStringLiteral("Pedido cancelado com sucesso!"), MessageBox::Information, kFrumento, this);
    // The window is cleared before the reload, so if the order is not found again the boxes stay
    // empty instead of showing what they held before.
    LimpaPedido();
    AbreConexao();
    const Localizar::Sql sp = BuscaPedido::pedido(n);
    Recordset pedido(sp.texto, sp.valores);
    if (pedido.RecordCount() == 0) {
      naoCadastrado(this);
      return;
    }
    pedido.MoveFirst();
    // false here leaves the delivery-person box as it was.
    mostraPedido(pedido, false);
    const Localizar::Sql si = BuscaPedido::itens(n);
    Recordset itens(si.texto, si.valores);
    mostraItens(itens);
  });
}

void FrmConsulta_Pedido::LimpaPedido() {
  lblPedido->clear();
  mskTelefone->clear();
  for (QLineEdit* e : {txtNome, txtTipo, txtLogradouro, txtNumero, txtComplemento, txtBairro, txtCidade, txtUF, txtCep,
                       txtTotal, txtValorPago, txtTroco, txtFormaPagamento})
    e->clear();
  txtObservacao->clear();
  fgdPedido->setRowCount(0);
  cabecalhoGrade(true);
}

// Builds the delivery-person text from the shown order and the current time, and puts it on the
// clipboard. A clipboard is looked for only when the application is a QGuiApplication. The text is
// read back to check the copy; a missing clipboard or a mismatch gives the warning instead of the
// instruction.
void FrmConsulta_Pedido::btnMsg_Click() {
  const QString texto = MensagemEntregador(pedidoMostrado(), Clock::now(), OpcoesMensagem{true});
  QClipboard* area =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
  if (area) {
    // Clearing first means the check below cannot pass because of content left from before.
    area->clear();
    area->setText(texto);
  }
  if (area && area->text() == texto)
    MessageBox::show(QStringLiteral("Mande esta mensagem para o Entregador."), MessageBox::Information, kFrumento,
                     this);
  else
    MessageBox::show(QStringLiteral("A mensagem não foi copiada para a área de transferência."),
                     MessageBox::Exclamation, kFrumento, this);
}

void FrmConsulta_Pedido::btnEntregador_Click() { showWindow(WindowName::frmSelecionar_Entregador_Pedido, true); }

void FrmConsulta_Pedido::btnProcurar_Click() { showWindow(WindowName::frmLocalizar_Pedido, true); }

void FrmConsulta_Pedido::btnImprimir_Click() {
  if (MessageBox::show(QStringLiteral("Deseja imprimir o cupom ?"), MessageBox::YesNo | MessageBox::Information,
                       QStringLiteral("Aviso"), this) == MessageBox::Yes)
    ImprimeCupom();
}

// Splits the observation into 48-character slices for the three hidden boxes, then builds the
// ticket bytes from the shown order, using the configured options with "*" as the total mark, and
// sends them to strImpressora. A failure is passed to TrataErro with the printer's code and
// message, under this method's source name.
bool FrmConsulta_Pedido::ImprimeCupom() {
  const QStringList obs = fatias48(txtObservacao->toPlainText());
  txtOBS1->setText(obs[0]);
  txtOBS2->setText(obs[1]);
  txtOBS3->setText(obs[2]);
  OpcoesCupom opcoes = opcoesCupomConfiguradas();
  opcoes.marcaTotal = QStringLiteral("*");
  const QByteArray cupom = CupomPedido(pedidoMostrado(), opcoes, Clock::now());
  // The printer or file is closed inside print, whatever happens there.
  const TicketPrinter::Result r = PrintWait::print(strImpressora, cupom, ProgramFolder());
  if (r.ok()) return true;
  TrataErro(AppError(r.code, r.message, fonteConsulta("ImprimeCupom")));
  return false;
}
