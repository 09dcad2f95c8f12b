/*
 * Order-entry window: the operator finds or registers the client by telephone, builds the item
 * list through pickers and side dialogs, then finalises. The grid and total come from m_pedido.
 * mostraGrade and mostraTotal redraw them after each change, and txtTotal edits flow back into
 * m_pedido except while mostraTotal is writing. The helper windows (client search, registration,
 * flavour picker, message, discount and payment) write straight into this window's public boxes,
 * so after a modal one the code reads those boxes to see what happened. The focus and the default
 * button are set by hand through eventFilter and botaoPadrao, so that the keyboard always lands on
 * the next expected step.
 */
#include "orders/FrmPedido.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "core/ConsultaTelefone.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/MensagemEntregador.h"
#include "core/Texto.h"
#include "orders/FrmMensagem.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/TypeAhead.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {

// Caption of the order's message boxes.
const QString kTitulo = QStringLiteral("Frumento");

// Builds the incompatible-types error for the given origin; it is thrown inside trapErrors blocks.
AppError tipoIncompativel(const QString& origem) {
  return AppError(kErroTipo, QStringLiteral("Tipos incompatíveis"), origem);
}

// Focus that moves inside the program, not to or from another program.
bool focoInterno(QEvent* e) {
  const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
  // Focus that comes or goes because another program or a popup took or returned activation is
  // ignored, so switching programs does not rerun the focus handlers.
  return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

// True when the text parses as money or, once trimmed, as a plain number such as "12" or "3.5";
// txtNome_LostFocus uses it to warn about numeric names.
bool ehNumero(const QString& texto) {
  if (Money::parse(texto)) return true;
  bool ok = false;
  texto.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

// One shared window, kept in a QPointer that becomes null once the window is deleted.
FrmPedido* frmPedido() {
  static QPointer<FrmPedido> p;
  return globalForm(p);
}

FrmPedido::FrmPedido() : Form(WindowName::frmPedido) {
  Chrome c;
  c.child = true;
  c.radius = 15;
  c.place = Place::CentreTop200;
  c.draggable = false;
  setChrome(c);
  // The widgets are built, wired and the empty grid drawn before sizing, so adjustSize measures
  // the real contents; the width is then at least 960.
  monta(this);
  liga();
  mostraGrade();
  adjustSize();
  setFixedSize(qMax(width(), 960), height());
  addRoundedFrame(Frame1);
  addRoundedFrame(Frame2);
  addRoundedFrame(Frame7);
  addRoundedFrame(Frame6);
  // Form_Load runs last, when every widget exists.
  Form_Load();
}

void FrmPedido::liga() {
  // This window filters these widgets' events, so that eventFilter can give them their focus and
  // double-click handlers.
  imgLocalizaPedido->installEventFilter(this);
  fgdPedido->installEventFilter(this);
  KeyFilter::install(txtPreco, KeyFilter::Family::Money);
  KeyFilter::install(txtPreco_Total, KeyFilter::Family::Money);
  KeyFilter::install(txtQuantidade, KeyFilter::Family::WholeNumber);
  for (QWidget* w : {static_cast<QWidget*>(mskTelefone), static_cast<QWidget*>(txtNome),
                     static_cast<QWidget*>(txtPreco), static_cast<QWidget*>(txtQuantidade)})
    w->installEventFilter(this);

  connect(btnProcurar, &QPushButton::clicked, this, [this] { btnProcurar_Click(); });
  // The timer fires the search once. The TypeAhead::Unbidden guard lives for the whole
  // btnProcurar_Click call.
  connect(tmrBtnProcurar, &QTimer::timeout, this, [this] {
    tmrBtnProcurar->stop();
    // Only a call starts the timer: its boxes come by themselves.
    const TypeAhead::Unbidden chamada;
    btnProcurar_Click();
  });
  // Keeps the caret at the end whenever the telephone text changes, reformatting by
  // FormataTelefone included.
  connect(mskTelefone, &QLineEdit::textChanged, this,
          [this](const QString& t) { mskTelefone->setCursorPosition(int(t.size())); });
  // Command2 and btnLimpar both clear the order.
  connect(Command2, &QPushButton::clicked, this, [this] { btnLimpar_Click(); });
  connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimpar_Click(); });
  connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovo_Click(); });
  connect(btnTrocar, &QPushButton::clicked, this, [this] { btnTrocar_Click(); });
  connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionar_Click(); });
  connect(btnMensagem, &QPushButton::clicked, this, [this] { btnMensagem_Click(); });
  connect(btnDesconto, &QPushButton::clicked, this, [this] { btnDesconto_Click(); });
  connect(btnPagamento, &QPushButton::clicked, this, [this] { btnPagamento_Click(); });
  connect(btnFinalizar, &QPushButton::clicked, this, [this] { btnFinalizar_Click(); });
  // textEdited comes before textChanged when the operator types.
  connect(txtQuantidade, &QLineEdit::textEdited, this, [this] { m_quantidadeDigitada = true; });
  // std::exchange tells txtQuantidade_Change whether the operator typed this change and resets the
  // flag, so a later change made by code counts as not typed.
  connect(txtQuantidade, &QLineEdit::textChanged, this,
          [this] { txtQuantidade_Change(std::exchange(m_quantidadeDigitada, false)); });
  connect(txtTotal, &QLineEdit::textChanged, this, [this](const QString& t) {
    // Only changes that mostraTotal did not make are written back to m_pedido. A total typed or
    // set by another window therefore becomes the order's total, and mostraTotal's own writes do
    // not loop back.
    if (!m_mostrandoTotal) m_pedido.setTotalTexto(t);
  });
  // Grid rows count from 0, but fgdPedido_DblClick and m_pedido count from 1: a double click on
  // the first row deletes row 1.
  connect(fgdPedido, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { fgdPedido_DblClick(row + 1); });
}

// --- Loading, clearing, closing ---------------------------------------------

void FrmPedido::Form_Load() {
  // Shows the logged user and the user's ID from TB_Usuario; a name not found there is shown as
  // ADMINISTRADOR with ID 0.
  trapErrors(QStringLiteral("frmPedido.Form_Load"), [this] {
    AbreConexao();
    const QString nome = strUsuarioLogado;
    lblUsuario->setText(nome);
    strUltimaCategoria.clear();
    // rsDados is shared, so it is closed both before and after its use here.
    FechaRecordset();
    rsDados.Open(QStringLiteral("SELECT * FROM TB_Usuario WHERE usu_Nome = ?"), {nome});
    if (rsDados.RecordCount() == 0) {
      lblUsuario->setText(QStringLiteral("ADMINISTRADOR"));
      lblUsu_Id->setText(QStringLiteral("0"));
    } else {
      lblUsu_Id->setText(rsDados.text(QStringLiteral("usu_ID")));
    }
    FechaRecordset();
    // Today's date from Clock, written day/month/year.
    lblData->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
    botaoPadrao(btnProcurar);
    // A new order starts with the item boxes and Adicionar disabled, and the telephone search as
    // the default.
    DesabilitaItem();
    btnAdicionar->setEnabled(false);
  });
}

void FrmPedido::Form_Unload() {
  tmrBtnProcurar->stop();
  // intLinhaGrid is reset on closing, together with the timer stop and the connection close.
  intLinhaGrid = 0;
  FechaConexao();
}

void FrmPedido::DesabilitaItem() {
  for (QWidget* w :
       {static_cast<QWidget*>(btnTrocar), static_cast<QWidget*>(txtProduto), static_cast<QWidget*>(txtPreco),
        static_cast<QWidget*>(txtQuantidade), static_cast<QWidget*>(txtPreco_Total)})
    w->setEnabled(false);
}

void FrmPedido::HabilitaCliente() {
  for (QWidget* w : {txtNome, txtTipo, txtLogradouro, txtNumero, txtComplemento, txtBairro, txtCidade, txtUF, txtCep})
    w->setEnabled(true);
  txtObservacao->setEnabled(true);
  txtAlergia->setEnabled(true);
}

void FrmPedido::LimpaPedido() {
  trapErrors(QStringLiteral("frmPedido.LimpaPedido"), [this] {
    // Clears every box, the message and the category, empties m_pedido's grid and puts the window
    // back at the search step.
    lblPedido->clear();
    mskTelefone->clear();
    for (QLineEdit* e :
         {txtNome, txtTipo, txtLogradouro, txtNumero, txtComplemento, txtBairro, txtCidade, txtUF, txtCep})
      e->clear();
    txtObservacao->clear();
    for (QLineEdit* e : {txtProduto, txtPreco, txtQuantidade, txtPreco_Total, txtTotal, txtValorPago, txtTroco,
                         txtFormaPagamento, txtAlergia})
      e->clear();
    // The message lives in a global, so it is cleared here as well as the boxes.
    strMensagemPedido.clear();
    strCategoriaItem.clear();
    m_pedido.limpaGrade();
    mostraGrade();
    HabilitaCliente();
    DesabilitaItem();
    btnProcurar->setEnabled(true);
    botaoPadrao(btnProcurar);
    btnNovo->setEnabled(false);
    mskTelefone->setFocus();
    // No message belongs to the order now; mensagemFechada reads this flag and sends the focus to
    // the telephone.
    m_mensagemDoPedido = false;
  });
}

void FrmPedido::btnLimpar_Click() {
  LimpaPedido();
  // An open message window is closed too. Its fechada then reaches mensagemFechada with
  // m_mensagemDoPedido already false.
  if (QWidget* m = FormRegistry::find(WindowName::frmMensagem)) m->close();
}

void FrmPedido::Command1_Click() { fecha(); }
void FrmPedido::imgClose_Click() { fecha(); }

void FrmPedido::fecha() {
  // Looks for an open message window by its name, ignoring case. If one is open, the order stays
  // open and the message window is brought forward.
  for (QWidget* w : FormRegistry::openForms()) {
    if (w->objectName().compare(WindowName::frmMensagem, Qt::CaseInsensitive) != 0) continue;
    MessageBox::show(QStringLiteral("A janela de mensagem ainda esta aberta."), MessageBox::Information);
    w->show();
    w->raise();
    w->activateWindow();
    return;
  }
  unload();
}

void FrmPedido::closeEvent(QCloseEvent* e) {
  Form::closeEvent(e);
  // Form_Unload runs only for an accepted close, so a refused close keeps the timer and the
  // connection.
  if (e->isAccepted()) Form_Unload();
}

// --- Client lookup ------------------------------------------------------------

void FrmPedido::btnProcurar_Click() {
  trapErrors(QStringLiteral("frmPedido.btnProcurar_Click"), [this] { procura(); });
}

void FrmPedido::procura() {
  // With no number typed, the find dialog is shown modally. If it leaves the box empty, the search
  // ends; otherwise the number it wrote is searched.
  while (mskTelefone->text().isEmpty()) {
    // The client find dialog writes the chosen client's number here.
    QWidget* localizar = FormRegistry::instance(WindowName::frmLocalizar_Cliente);
    if (!localizar) return;
    // Origem tells the find dialog which window gets the chosen number.
    localizar->setProperty("Origem", WindowName::frmPedido.toString());
    FormRegistry::show(localizar, true);
    if (mskTelefone->text().isEmpty()) return;
  }
  // The number is formatted first, and the formatted text is what gets searched.
  mskTelefone->setText(FormataTelefone(mskTelefone->text()));
  const QString numero = mskTelefone->text();
  FechaRecordset();
  AbreConexao();
  const auto cliente = ConsultaTelefone::cliente(numero);
  // A found client fills the boxes; otherwise the operator is asked whether to register one.
  if (cliente)
    clienteEncontrado(*cliente, numero);
  else
    naoCadastrado();
}

void FrmPedido::clienteEncontrado(const ConsultaTelefone::Cliente& c, const QString& numero) {
  mskTelefone->clear();
  mskTelefone->setText(c.telefone);
  // The history picture appears once a client is known; a double click on it opens the client's
  // earlier orders.
  imgLocalizaPedido->show();
  // A Null column shows a single blank; an empty text stays empty.
  txtNome->setText(c.nome);
  txtTipo->setText(c.tipo);
  txtLogradouro->setText(c.logradouro);
  txtNumero->setText(c.numero);
  txtComplemento->setText(c.complemento);
  txtBairro->setText(c.bairro);
  txtCidade->setText(c.cidade);
  txtUF->setText(c.uf);
  txtCep->setText(c.cep);
  txtObservacao->setPlainText(c.observacao);
  // The birthday warning appears only when the global alert option is on and
  // ConsultaTelefone::aniversario matches today.
  if (blnAlertaAniversario && ConsultaTelefone::aniversario(c.dataNascimento, Clock::today()))
    MessageBox::show(QStringLiteral("ANIVERSÁRIO DO CLIENTE. Não esqueça os PARABÉNS!!!"), MessageBox::Exclamation,
                     kTitulo);
  // The last delivery fee is offered for the number as searched, before the focus moves to Novo.
  ofereceTaxa(numero);
  prontoParaItens();
}

void FrmPedido::ofereceTaxa(const QString& numero) {
  const auto ultima = ConsultaTelefone::ultimaTaxa(numero);
  // No earlier fee for this number, so nothing is asked.
  if (!ultima) return;
  intResposta = qint16(MessageBox::show(QStringLiteral("Deseja adicionar a última TAXA DE ENTREGA deste cliente  ?"),
                                        MessageBox::YesNo | MessageBox::Question, kTitulo));
  if (intResposta != MessageBox::Yes) return;
  const auto taxa = ConsultaTelefone::taxaOferecida(*ultima);
  // The answer can still produce no fee, and then nothing is added.
  if (!taxa) return;
  // The fee is added even when its price has changed; the operator only gets a warning.
  if (taxa->precoMudou)
    MessageBox::show(QStringLiteral("Atenção !!! Última taxa de extrega diferente da atual !"), MessageBox::Exclamation,
                     kTitulo);
  m_pedido.taxaEntrega(taxa->nome, taxa->quantidade, taxa->preco);
  mostraGrade();
  mostraTotal();
}

void FrmPedido::naoCadastrado() {
  // A No clears the whole order and returns to the telephone.
  intResposta = qint16(MessageBox::show(QStringLiteral("Cliente não cadastrado!!! Deseja cadastrar o cliente?"),
                                        MessageBox::YesNo | MessageBox::Question, QStringLiteral("Pedido")));
  auto limpa = [this] {
    LimpaPedido();
    botaoPadrao(btnProcurar);
    mskTelefone->setFocus();
  };
  if (intResposta != MessageBox::Yes) {
    limpa();
    return;
  }
  FechaRecordset();
  // The registration window fills the telephone and the client boxes when it saves.
  showWindow(WindowName::frmCad_Cli_Ped, true);
  // An empty telephone after the modal window means nothing was saved.
  if (mskTelefone->text().isEmpty()) return;
  AbreConexao();
  // The client is searched again, to confirm that the save reached the database.
  if (!ConsultaTelefone::cliente(mskTelefone->text())) {
    MessageBox::show(QStringLiteral("Cliente não foi cadastrado!!!"), MessageBox::OkOnly, QStringLiteral("Pedido"));
    limpa();
    return;
  }
  prontoParaItens();
  FechaRecordset();
  FechaConexao();
}

void FrmPedido::prontoParaItens() {
  // The search is closed for this order, and Novo becomes the default and focused button.
  btnProcurar->setEnabled(false);
  btnNovo->setEnabled(true);
  botaoPadrao(btnNovo);
  btnNovo->setFocus();
}

void FrmPedido::mskTelefone_GotFocus() {
  // Entering the telephone box reformats it and makes Procurar the default, so Enter searches.
  mskTelefone->setText(FormataTelefone(mskTelefone->text()));
  botaoPadrao(btnProcurar);
}

// --- Items and totals -----------------------------------------------------------

void FrmPedido::txtQuantidade_Change(bool digitado) {
  // A quantity written by another window is selected whole, so that the
  // next digit typed replaces it.
  if (digitado) {
    const int pos = txtQuantidade->cursorPosition();
    // A typed change selects from the caret to the end: with "12" and the caret after "1", the "2"
    // is selected.
    txtQuantidade->setSelection(pos, int(txtQuantidade->text().size()) - pos);
  } else {
    txtQuantidade->selectAll();
  }
  linhaTotal();
}

void FrmPedido::linhaTotal() {
  trapErrors(QStringLiteral("frmPedido.txtQuantidade_Change"), [this] {
    // Line total from the price and quantity texts; if either is not a number, the error is raised
    // instead of writing a total.
    const auto total = PedidoRascunho::totalLinha(txtPreco->text(), txtQuantidade->text());
    if (!total) throw tipoIncompativel(QStringLiteral("frmPedido.txtQuantidade_Change"));
    txtPreco_Total->setText(total->formatReais());
    regraAdicionar();
  });
}

void FrmPedido::txtPreco_LostFocus() {
  trapErrors(QStringLiteral("frmPedido.txtPreco_LostFocus"), [this] {
    const QString preco = txtPreco->text();
    // An empty quantity counts as 1 for this check.
    const QString quantidade = txtQuantidade->text().isEmpty() ? QStringLiteral("1") : txtQuantidade->text();
    if (!PedidoRascunho::totalLinha(preco, quantidade))
      throw tipoIncompativel(QStringLiteral("frmPedido.txtPreco_LostFocus"));
    // An empty price becomes the bare "R$ " prefix; any other price is rewritten in reais format.
    txtPreco->setText(preco.isEmpty() ? QStringLiteral("R$ ") : Money::parse(preco)->formatReais());
    regraAdicionar();
  });
}

void FrmPedido::regraAdicionar() {
  // Adicionar is enabled only when PedidoRascunho::podeAdicionar accepts the four item texts, and
  // then it becomes the default button.
  const bool pode = PedidoRascunho::podeAdicionar(txtProduto->text(), txtPreco->text(), txtQuantidade->text(),
                                                  txtPreco_Total->text());
  btnAdicionar->setEnabled(pode);
  if (pode) botaoPadrao(btnAdicionar);
}

void FrmPedido::btnAdicionar_Click() {
  trapErrors(QStringLiteral("frmPedido.btnAdicionar_Click"), [this] {
    const auto preco = Money::parse(txtPreco->text());
    const auto quantidade = PedidoRascunho::quantidade(txtQuantidade->text());
    // An item whose price or quantity is no number never reaches the grid.
    if (txtQuantidade->text().isEmpty() || txtPreco_Total->text().isEmpty() || !preco || !quantidade) {
      MessageBox::show(QStringLiteral("Informe a quantidade e o preço."), MessageBox::Information);
      (txtQuantidade->text().isEmpty() || txtPreco_Total->text().isEmpty() || preco ? txtQuantidade : txtPreco)
          ->setFocus();
      return;
    }
    // The price and line total are rewritten from the parsed numbers before the item is built, so
    // the grid receives the formatted texts.
    txtPreco->setText(preco->formatReais());
    txtPreco_Total->setText((*preco * *quantidade).formatReais());

    const ItemPedido item{strCategoriaItem, txtProduto->text(), txtQuantidade->text(), txtPreco->text(),
                          txtPreco_Total->text()};
    // The current grid row, counted from 1, or row 1 when nothing is selected, is passed to
    // adiciona together with the item.
    const int atual = fgdPedido->currentRow() < 0 ? 1 : fgdPedido->currentRow() + 1;
    m_pedido.adiciona(item, atual);
    mostraGrade();
    mostraTotal();

    // The item boxes are emptied and disabled. The next item starts again from Novo, and Desconto
    // becomes available.
    txtProduto->clear();
    txtQuantidade->clear();
    txtPreco->clear();
    txtPreco_Total->clear();
    btnTrocar->setEnabled(false);
    btnNovo->setEnabled(true);
    botaoPadrao(btnNovo);
    btnNovo->setFocus();
    btnDesconto->setEnabled(true);
    DesabilitaItem();
  });
}

void FrmPedido::fgdPedido_DblClick(int row) {
  trapErrors(QStringLiteral("frmPedido.fgdPedido_DblClick"), [this, row] {
    // row counts from 1, as m_pedido expects.
    m_pedido.exclui(row);
    mostraGrade();
    mostraTotal();
  });
}

void FrmPedido::mostraGrade() {
  // The current cell is remembered so the redraw can restore it, limited to the new last row.
  const int atual = fgdPedido->currentRow();
  const int coluna = qMax(0, fgdPedido->currentColumn());
  fgdPedido->setHorizontalHeaderLabels(m_pedido.cabecalho());
  const QList<ItemPedido>& linhas = m_pedido.linhas();
  // Existing cell items are reused and missing ones created, so a redraw never stacks items.
  fgdPedido->setRowCount(int(linhas.size()));
  for (int i = 0; i < linhas.size(); ++i) {
    const ItemPedido& l = linhas[i];
    // Column 0 stays blank; columns 1 to 5 hold category, product, quantity, price and total.
    const QString textos[] = {QString(), l.categoria, l.produto, l.quantidade, l.preco, l.total};
    for (int col = 0; col < 6; ++col) {
      QTableWidgetItem* it = fgdPedido->item(i, col);
      if (!it) {
        it = new QTableWidgetItem;
        fgdPedido->setItem(i, col, it);
      }
      it->setText(textos[col]);
      // Quantity is centred, price and total are right-aligned, and the rest are left and top
      // aligned.
      it->setTextAlignment(col == 3   ? Qt::AlignCenter
                           : col >= 4 ? Qt::AlignRight | Qt::AlignVCenter
                                      : Qt::AlignLeft | Qt::AlignTop);
    }
  }
  if (atual >= 0) fgdPedido->setCurrentCell(qMin(atual, fgdPedido->rowCount() - 1), coluna);
  ajustaColunas();
}

void FrmPedido::ajustaColunas() {
  // A category such as TAXA DE ENTREGA, a large price or the headings of a
  // cleared grid need more than the design widths.
  const QHeaderView* cabecalho = fgdPedido->horizontalHeader();
  const QAbstractItemView* vista = fgdPedido;
  // Each of columns 1, 3, 4 and 5 takes the widest of its design width, its contents and its
  // heading; columns 0 and 2 keep their widths.
  for (int col : {1, 3, 4, 5})
    fgdPedido->setColumnWidth(
        col, std::max({larguraColuna[col], vista->sizeHintForColumn(col), cabecalho->sectionSizeHint(col)}));
}

void FrmPedido::mostraTotal() {
  // The flag stops the txtTotal textChanged handler from writing the shown text back into
  // m_pedido.
  m_mostrandoTotal = true;
  txtTotal->setText(m_pedido.totalTexto());
  m_mostrandoTotal = false;
}

// --- Dialogs of the order -------------------------------------------------------------

void FrmPedido::btnNovo_Click() {
  trapErrors(QStringLiteral("frmPedido.btnNovo_Click"), [this] {
    AbreConexao();
    FechaRecordset();
    // With no product in TB_Produto, the picker is not opened.
    if (!ValorUnico(QStringLiteral("SELECT 1 FROM TB_Produto LIMIT 1")).isValid()) {
      MessageBox::show(QStringLiteral("Não existem produtos a serem selecionados"), MessageBox::Information,
                       QStringLiteral("Aviso"));
      return;
    }
    QWidget* sabor = FormRegistry::instance(WindowName::frmSelecionar_Sabor);
    if (!sabor) return;
    FormRegistry::show(sabor, true);
    retomaTeclado();
    // The picker enables the item boxes when it placed a product.
    if (txtProduto->isEnabled()) {
      focoNaQuantidade();
      btnNovo->setEnabled(false);
      btnTrocar->setEnabled(true);
      btnAdicionar->setEnabled(true);
      botaoPadrao(btnAdicionar);
      // Desconto stays off while a product waits in the item boxes; btnAdicionar_Click turns it
      // back on.
      btnDesconto->setEnabled(false);
    }
    FechaRecordset();
  });
}

void FrmPedido::mostraPrimeiroSabor() {
  // The picker is shown modally inside trapErrors; taking the keyboard back and the focus step
  // below run even if it raised an error.
  trapErrors(QStringLiteral("frmPedido.btnFinalizar_Click"), [] { showWindow(WindowName::frmSelecionar_Sabor, true); });
  retomaTeclado();
  // A product placed waits for Enter on "&Adicionar", the picker's default
  // button: the focus goes where it goes after "&Novo", off "&Finalizar".
  if (txtProduto->isEnabled()) focoNaQuantidade();
}

void FrmPedido::retomaTeclado() {
  // When a chain of pickers closes, some window managers hand the
  // activation to none of the program's windows and what is typed next is
  // lost: the order window takes it back.
  activateWindow();
  if (subWindow() && subWindow()->mdiArea()) subWindow()->mdiArea()->setActiveSubWindow(subWindow());
}

void FrmPedido::focoNaQuantidade() {
  txtQuantidade->setFocus();
  // The picker may have written the same text again, which changes nothing
  // and leaves the caret at the end: the next digit must replace it.
  txtQuantidade->selectAll();
}

void FrmPedido::btnTrocar_Click() {
  trapErrors(QStringLiteral("frmPedido.btnTrocar_Click"), [this] {
    QWidget* sabor = FormRegistry::instance(WindowName::frmSelecionar_Sabor);
    if (!sabor) return;
    FormRegistry::show(sabor, true);
    retomaTeclado();
    focoNaQuantidade();
    // After a swap, the line total is recomputed from the new price and the current quantity; if
    // either is not a number, the error is raised.
    const auto preco = Money::parse(txtPreco->text());
    const auto quantidade = PedidoRascunho::quantidade(txtQuantidade->text());
    if (!preco || !quantidade) throw tipoIncompativel(QStringLiteral("frmPedido.btnTrocar_Click"));
    txtPreco_Total->setText((*preco * *quantidade).formatReais());
  });
}

void FrmPedido::btnMensagem_Click() {
  trapErrors(QStringLiteral("frmPedido.btnMensagem_Click"), [this] {
    // Finalizar is where the keyboard is when the operator comes back to
    // this window; the message window opens in front of it with the focus.
    botaoPadrao(btnFinalizar);
    // The focus moves only to an enabled Finalizar.
    if (btnFinalizar->isEnabled()) btnFinalizar->setFocus();
    m_mensagemDoPedido = true;
    FrmMensagem* mensagem = frmMensagem();
    // Qt::UniqueConnection keeps a second click from connecting the same message window twice.
    connect(mensagem, &FrmMensagem::fechada, this, &FrmPedido::mensagemFechada, Qt::UniqueConnection);
    // Shown non-modally, so the order window stays usable while the message is written.
    FormRegistry::show(mensagem, false);
    mensagem->txtMensagem->setFocus();
  });
}

void FrmPedido::mensagemFechada() {
  // The message window's focus, hidden with it, passed on to the next box
  // of the frame as a Tab would, with its whole text selected: the next key
  // replaced the telephone. The keyboard comes back here by rule instead.
  if (!subWindow() || !isVisible()) return;
  if (QMdiArea* area = subWindow()->mdiArea()) area->setActiveSubWindow(subWindow());
  if (!std::exchange(m_mensagemDoPedido, false)) {
    // The order was cleared meanwhile: the next call starts at the telephone.
    mskTelefone->setFocus(Qt::OtherFocusReason);
    return;
  }
  botaoPadrao(btnFinalizar);
  if (btnFinalizar->isEnabled()) btnFinalizar->setFocus(Qt::OtherFocusReason);
}

void FrmPedido::btnDesconto_Click() {
  QWidget* desconto = FormRegistry::instance(WindowName::frmDesconto);
  if (!desconto) return;
  // In front of the window this one lives in (the main frame), not of a
  // hidden window of the program, so that a click on the order keeps it
  // in sight.
  desconto->winId();
  // The winId() call above creates the native window, so windowHandle() has a window whose
  // transient parent can be set before showing.
  if (QWindow* janela = desconto->windowHandle()) janela->setTransientParent(window()->windowHandle());
  FormRegistry::show(desconto, false);
}

void FrmPedido::btnFinalizar_Click() { finaliseOrder(*this); }

// A product is waiting while the product box holds text.
bool FrmPedido::productWaiting() const { return !txtProduto->text().isEmpty(); }

void FrmPedido::focusAdd() {
  // The focus goes to Adicionar when it is enabled, otherwise to the quantity box so the item can
  // be completed.
  QWidget* alvo = btnAdicionar->isEnabled() ? static_cast<QWidget*>(btnAdicionar) : txtQuantidade;
  if (btnAdicionar->isEnabled()) botaoPadrao(btnAdicionar);
  alvo->setFocus(Qt::OtherFocusReason);
}

void FrmPedido::showOrderNumber(const QString& number) {
  lblPedido->setText(number);
  // repaint() draws the number at once instead of at the next event-loop pass.
  lblPedido->repaint();
}

void FrmPedido::btnPagamento_Click() { showWindow(WindowName::frmPagamento, true); }

void FrmPedido::imgLocalizaPedido_DblClick() {
  QWidget* historico = FormRegistry::instance(WindowName::frmLocalizar_Pedido);
  if (!historico) return;
  // The history dialog receives the origin window and the current telephone as properties.
  historico->setProperty("Origem", WindowName::frmPedido.toString());
  historico->setProperty("Telefone", mskTelefone->text());
  FormRegistry::show(historico, false);
}

void FrmPedido::txtNome_LostFocus() {
  // Only a warning; the numeric name stays in the box.
  if (ehNumero(txtNome->text()))
    MessageBox::show(QStringLiteral("Este campo nao aceita numeros"), MessageBox::Critical, QStringLiteral("Aviso"));
}

bool FrmPedido::eventFilter(QObject* watched, QEvent* e) {
  // Handles focus on the watched boxes and the double click on the history picture. Only that
  // double click is consumed; everything else continues to Form::eventFilter.
  switch (e->type()) {
    case QEvent::FocusIn:
      if (!focoInterno(e)) break;
      if (watched == mskTelefone) mskTelefone_GotFocus();
      // Entering the quantity box recomputes the line total.
      if (watched == txtQuantidade) linhaTotal();
      // Entering the grid makes Novo the default button.
      if (watched == fgdPedido) botaoPadrao(btnNovo);
      break;
    case QEvent::FocusOut:
      if (!focoInterno(e)) break;
      if (watched == txtPreco) txtPreco_LostFocus();
      if (watched == txtNome) txtNome_LostFocus();
      break;
    case QEvent::MouseButtonDblClick:
      if (watched == imgLocalizaPedido) {
        imgLocalizaPedido_DblClick();
        return true;
      }
      break;
    default:
      break;
  }
  return Form::eventFilter(watched, e);
}

// --- The order as shown ---------------------------------------------------------------

PedidoDados FrmPedido::pedidoDados() const {
  // Everything is read from the boxes as they stand; the message comes from the global
  // strMensagemPedido and the items from m_pedido.
  PedidoDados d;
  d.numero = lblPedido->text();
  d.usuarioId = lblUsu_Id->text();
  d.usuario = lblUsuario->text();
  d.data = lblData->text();
  d.telefone = mskTelefone->text();
  d.nome = txtNome->text();
  d.tipo = txtTipo->text();
  d.logradouro = txtLogradouro->text();
  d.numeroEndereco = txtNumero->text();
  d.complemento = txtComplemento->text();
  d.bairro = txtBairro->text();
  d.cidade = txtCidade->text();
  d.uf = txtUF->text();
  d.cep = txtCep->text();
  d.observacao = txtObservacao->toPlainText();
  d.formaPagamento = txtFormaPagamento->text();
  d.valorPago = txtValorPago->text();
  d.troco = txtTroco->text();
  d.total = txtTotal->text();
  d.mensagem = strMensagemPedido;
  d.itens = m_pedido.itens();
  return d;
}
