/*
 * Builds and runs the order search window. Four radio options each enable one box, for searching
 * stored orders by date, telephone, name or number, and every change in the enabled box reloads a
 * paged list. Paging is handed to ListaSql through callbacks, built in preencheLista, that read
 * pages after a row, before a row or at a position. In history mode only the telephone search is
 * active, the list gets summary rows, and a top-products panel is filled during the same load.
 * Picking a row by the button, Enter or a double click fills the order query window, shows it and
 * unloads this window.
 */
#include "followup/FrmLocalizar_Pedido.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/BuscaPedido.h"
#include "core/Dados.h"
#include "followup/FrmConsulta_Pedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/ListaView.h"
#include "ui/TrataErro.h"

namespace {

// Source name for error reports; for example "CarregaLista" gives
// "frmLocalizar_Pedido.CarregaLista".
QString fonte(const char* handler) { return QStringLiteral("frmLocalizar_Pedido.") + QString::fromLatin1(handler); }

// One column of the top-products list: its heading, its width in twips and its alignment.
struct Coluna {
  const char* titulo;
  int twips;
  Qt::Alignment alinhamento;
};

// The last column does not stretch, so every column keeps its given width. Each header cell takes
// its column's alignment, which linha later copies to the rows.
QTreeWidget* lista(QWidget* pai, const char* nome, std::initializer_list<Coluna> colunas) {
  auto* l = new QTreeWidget(pai);
  l->setObjectName(QString::fromLatin1(nome));
  l->setColumnCount(int(colunas.size()));
  QStringList titulos;
  for (const Coluna& c : colunas) titulos << QString::fromUtf8(c.titulo);
  l->setHeaderLabels(titulos);
  l->header()->setStretchLastSection(false);
  int i = 0;
  for (const Coluna& c : colunas) {
    l->header()->resizeSection(i, twips(c.twips));
    l->headerItem()->setTextAlignment(i, c.alinhamento | Qt::AlignVCenter);
    ++i;
  }
  l->setRootIsDecorated(false);
  l->setUniformRowHeights(true);
  l->setAllColumnsShowFocus(true);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return l;
}

// Each cell is aligned like its column's heading, so Qtd and Valor align right. The item is
// created without a parent, and the caller adds it to the list.
QTreeWidgetItem* linha(const QStringList& textos, const QTreeWidget* l) {
  auto* item = new QTreeWidgetItem(textos);
  for (int c = 0; c < textos.size(); ++c) item->setTextAlignment(c, Qt::Alignment(l->headerItem()->textAlignment(c)));
  return item;
}

}  // namespace

// The shared instance, kept in a guarded pointer that goes null when the window is destroyed.
FrmLocalizar_Pedido* frmLocalizar_Pedido() {
  static QPointer<FrmLocalizar_Pedido> p;
  return globalForm(p);
}

FrmLocalizar_Pedido::FrmLocalizar_Pedido() : Form(WindowName::frmLocalizar_Pedido) {
  Chrome c;
  c.radius = 20;
  c.cancelButton = false;  // Esc does nothing here
  setChrome(c);
  Command1->setEnabled(true);
  Command1->setFocusPolicy(Qt::TabFocus);
  Command1->setText(QStringLiteral("Command1"));
  setWindowTitle(QStringLiteral("Localizar Pedido"));
  montaTela();
  addRoundedFrame(fraPedido);
}

// Creates the search controls, the paged order list and the hidden top-products panel. It then
// connects each search box's text change to a new search.
void FrmLocalizar_Pedido::montaTela() {
  QLabel* titulo = rotuloTitulo(this, QStringLiteral("Localizar Pedido"));

  fraPedido = new QGroupBox(this);
  fraPedido->setObjectName(QStringLiteral("fraPedido"));
  // Each radio button calls escolhe with itself, which checks that option and enables only its
  // box.
  auto opcao = [this](const char* nome, const char* legenda) {
    auto* o = new QRadioButton(QString::fromUtf8(legenda), fraPedido);
    o->setObjectName(QString::fromLatin1(nome));
    connect(o, &QRadioButton::clicked, this, [this, o] { escolhe(o); });
    return o;
  };
  optData_Pedido = opcao("optData_Pedido", "Data do Pedido");
  optTelefone = opcao("optTelefone", "Telefone");
  optNome_Cliente = opcao("optNome_Cliente", "Nome");
  optNumero_Pedido = opcao("optNumero_Pedido", "N. Pedido");
  mskData_Pedido = caixaTexto(fraPedido, "mskData_Pedido");
  // buscaData parses whatever this masked box holds and ignores it until it forms a valid date.
  mskData_Pedido->setInputMask(QStringLiteral("99/99/9999;_"));
  mskTelefone = caixaTexto(fraPedido, "mskTelefone");
  mskTelefone->setToolTip(QStringLiteral("Telefone do Cliente"));
  txtNome_Cliente = caixaTexto(fraPedido, "txtNome_Cliente");
  txtNumero_Pedido = caixaTexto(fraPedido, "txtNumero_Pedido");
  // Digits and the signs + , - . only, typed or pasted.
  txtNumero_Pedido->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+,.\\-]*")), txtNumero_Pedido));
  auto* g = new QGridLayout(fraPedido);
  g->addWidget(optData_Pedido, 0, 0);
  g->addWidget(mskData_Pedido, 1, 0);
  g->addWidget(optTelefone, 0, 1);
  g->addWidget(mskTelefone, 1, 1);
  g->addWidget(optNome_Cliente, 0, 2);
  g->addWidget(txtNome_Cliente, 1, 2);
  g->addWidget(optNumero_Pedido, 0, 3);
  g->addWidget(txtNumero_Pedido, 1, 3);
  // Only the name column stretches (factor 2), so the name box takes the spare width.
  g->setColumnStretch(2, 2);

  btnProcurar1 = botaoFigura(this, "btnProcurar1", QStringLiteral("&Procurar"), "edit-find");
  btnProcurar1->setDefault(true);

  // The widest values of the columns of numbers, dates and amounts (in the
  // history the summary labels stand under "Data"); the two names, with no
  // such value, share what the window has left.
  const struct {
    const char* titulo;
    Qt::Alignment alinhamento;
    QStringList maiores;
  } colunas[] = {
      {"N. Pedido", Qt::AlignLeft, {QStringLiteral("9999999")}},
      {"Telefone", Qt::AlignLeft, {QStringLiteral("99999-9999")}},
      {"Nome", Qt::AlignLeft, {}},
      {"Data",
       Qt::AlignLeft,
       {QStringLiteral("31/12/2026"), QStringLiteral("Total Geral"), QStringLiteral("Nro Pedidos "),
        QStringLiteral("Cancelados ")}},
      {"Valor", Qt::AlignRight, {QStringLiteral("R$ 999.999,99")}},
      {"Status", Qt::AlignHCenter, {QStringLiteral("CONCLUIDO"), QStringLiteral("CANCELADO")}},
      {"Entregador", Qt::AlignLeft, {}},
  };
  QList<ListaSql::Coluna> titulos;
  for (const auto& c : colunas) titulos.append({QString::fromUtf8(c.titulo), c.alinhamento});
  lstSelecionar_Pedido = new ListaView(titulos, this);
  lstSelecionar_Pedido->setObjectName(QStringLiteral("lstSelecionar_Pedido"));
  // The designed widths (18487 twips) are wider than a 1024x768 screen.
  QHeaderView* cabecalho = lstSelecionar_Pedido->header();
  // Padding added to each measured text: twice the focus-frame margin plus one, plus 2. For
  // example, a margin of 2 gives 2*(2+1)+2 = 8 pixels.
  const int margem = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstSelecionar_Pedido) + 1) + 2;
  for (int i = 0; i < int(std::size(colunas)); ++i) {
    // Columns without sample values share the remaining width in stretch mode.
    if (colunas[i].maiores.isEmpty()) {
      cabecalho->setSectionResizeMode(i, QHeaderView::Stretch);
      continue;
    }
    // Each sized column takes the larger of its header's hint and its widest sample plus the
    // padding.
    int largura = cabecalho->sectionSizeHint(i);
    for (const QString& t : colunas[i].maiores)
      largura = std::max(largura, lstSelecionar_Pedido->fontMetrics().horizontalAdvance(t) + margem);
    cabecalho->resizeSection(i, largura);
  }
  lstSelecionar_Pedido->lista()->setErrorSource(fonte("CarregaLista"));
  // Only display text is supplied: column 3 is formatted as a date, column 4 in reais, and the
  // others as plain text, with null shown as empty.
  lstSelecionar_Pedido->lista()->setCell([](const LinhaLista& l, int c, int role) -> QVariant {
    if (role != Qt::DisplayRole) return {};
    const QVariant v = l.value(c);
    if (c == 3) return BuscaPedido::textoData(v);
    if (c == 4) return BuscaPedido::textoReais(v);
    return v.isNull() ? QString() : v.toString();
  });
  // The filter catches Return and Enter on the list; see eventFilter.
  lstSelecionar_Pedido->installEventFilter(this);
  lstSelecionar_Pedido->setMinimumHeight(twips(3435));

  // The panel has a fixed height and stays hidden unless Form_Load enters history mode.
  frmTop = new QGroupBox(QStringLiteral("Top Solicitações"), this);
  frmTop->setObjectName(QStringLiteral("frmTop"));
  lstTopProdutosPedidos =
      lista(frmTop, "lstTopProdutosPedidos",
            {{"Descrição", 8820, Qt::AlignLeft}, {"Qtd", 1058, Qt::AlignRight}, {"Valor", 1764, Qt::AlignRight}});
  auto* t = new QVBoxLayout(frmTop);
  t->addWidget(lstTopProdutosPedidos);
  frmTop->setFixedHeight(twips(2175));
  frmTop->hide();

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 32, 14, 14);
  raiz->addWidget(titulo);
  auto* topo = new QHBoxLayout;
  topo->addWidget(fraPedido, 1);
  topo->addWidget(btnProcurar1, 0, Qt::AlignBottom);
  raiz->addLayout(topo);
  raiz->addWidget(lstSelecionar_Pedido, 1);
  raiz->addWidget(frmTop);
  resize(twips(15000), twips(7700));
  // Centred on the primary screen's available area, and only when a primary screen exists.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

  // Every edit of a search box reloads the list, so searching happens while typing; buscaData and
  // buscaTelefone add their own checks.
  connect(mskData_Pedido, &QLineEdit::textChanged, this, [this] { buscaData(); });
  connect(mskTelefone, &QLineEdit::textChanged, this, [this] { buscaTelefone(); });
  connect(txtNome_Cliente, &QLineEdit::textChanged, this, [this](const QString& s) {
    trapErrors(fonte("txtNome_Cliente_Change"), [&] { preencheLista(BuscaPedido::Paginas::porNome(s), false); });
  });
  connect(txtNumero_Pedido, &QLineEdit::textChanged, this, [this](const QString& s) {
    trapErrors(fonte("txtNumero_Pedido_Change"), [&] { preencheLista(BuscaPedido::Paginas::porNumero(s), false); });
  });
  connect(btnProcurar1, &QPushButton::clicked, this, [this] { escolhe(); });
  connect(lstSelecionar_Pedido, &QAbstractItemView::doubleClicked, this, [this] { CarregaRegistro(); });
  // After each reload the first row becomes current, and any top products read during that load
  // are shown.
  connect(lstSelecionar_Pedido->lista(), &ListaSql::reloaded, this, [this] {
    lstSelecionar_Pedido->setCurrentRow(0);
    mostraTopProdutos();
  });
}

// Form_Load runs once, on the first show, before the base class makes the widget visible;
// m_carregado keeps later shows from loading again.
void FrmLocalizar_Pedido::setVisible(bool visible) {
  if (visible && !m_carregado) {
    m_carregado = true;
    Form_Load();
  }
  Form::setVisible(visible);
}

void FrmLocalizar_Pedido::Form_Load() {
  trapErrors(fonte("Form_Load"), [this] {
    AbreConexao();
    // The second connection is opened once and kept: opening it again at
    // every search would make the window wait for a lock another counter
    // holds.
    if (!cnAuxiliar().isOpen()) AbreConexaoAuxiliar();
    // Outside history mode the date search is chosen and set to today; through the text-change
    // connection, that already lists today's orders.
    if (!historico()) {
      optData_Pedido->setChecked(true);
      escolhe(optData_Pedido);
      mskData_Pedido->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
      mskData_Pedido->setFocus();
      return;
    }
    // The client's history: below the orders, the products they order most.
    frmTop->show();
    // In history mode only the telephone search stays usable, and putting m_telefone into the box
    // starts the history search.
    optTelefone->setChecked(true);
    escolhe(optTelefone);
    for (QRadioButton* o : {optNumero_Pedido, optData_Pedido, optNome_Cliente}) o->setEnabled(false);
    btnProcurar1->hide();
    mskTelefone->setText(m_telefone);
    mskTelefone->setFocus();
  });
}

// Every option other than opcao is unchecked and has its box disabled.
void FrmLocalizar_Pedido::escolhe(QRadioButton* opcao) {
  const std::pair<QRadioButton*, QLineEdit*> pares[] = {{optData_Pedido, mskData_Pedido},
                                                        {optTelefone, mskTelefone},
                                                        {optNome_Cliente, txtNome_Cliente},
                                                        {optNumero_Pedido, txtNumero_Pedido}};
  for (const auto& [o, caixa] : pares) {
    o->setChecked(o == opcao);
    caixa->setEnabled(o == opcao);
  }
}

void FrmLocalizar_Pedido::buscaData() {
  const QDate d = QDate::fromString(mskData_Pedido->text(), QStringLiteral("dd/MM/yyyy"));
  // A date still being typed searches nothing and keeps the list.
  if (!d.isValid()) return;
  // The page set for the parsed date replaces the list's current search.
  trapErrors(fonte("mskData_Pedido_Change"), [&] { preencheLista(BuscaPedido::Paginas::porData(d), false); });
}

void FrmLocalizar_Pedido::buscaTelefone() {
  trapErrors(fonte("mskTelefone_Change"), [this] {
    const QString telefone = mskTelefone->text();
    if (!historico()) {
      preencheLista(BuscaPedido::Paginas::porTelefone(telefone), false);
      return;
    }
    // The products the client orders most, read with the orders' first page.
    lstTopProdutosPedidos->clear();
    // The top products go into a new shared list that the load callback fills. m_topProdutos
    // points at the newest list, so a list still held by an earlier search is never shown.
    auto topo = std::make_shared<QList<QStringList>>();
    m_topProdutos = topo;
    // true asks for the summary rows. The callback runs on the connection of the first page and
    // reads the top products for the same telephone.
    preencheLista(BuscaPedido::Paginas::porTelefone(telefone), true, [topo, telefone](const QString& conexao) {
      const Localizar::Sql sql = BuscaPedido::topProdutos(telefone);
      Recordset rs(sql.texto, sql.valores, conexao);
      for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
        topo->append({rs.text(QStringLiteral("ite_Nome")), rs.text(QStringLiteral("Qtd")),
                      BuscaPedido::textoReais(rs.value(QStringLiteral("Total")))});
    });
  });
}

void FrmLocalizar_Pedido::mostraTopProdutos() {
  // Taking the pointer and leaving null behind shows each result only once; a reload with no
  // top-products read finds null and adds nothing.
  const std::shared_ptr<QList<QStringList>> topo = std::exchange(m_topProdutos, nullptr);
  if (!topo) return;
  QList<QTreeWidgetItem*> itens;
  for (const QStringList& t : *topo) itens << linha(t, lstTopProdutosPedidos);
  lstTopProdutosPedidos->addTopLevelItems(itens);
}

// Replaces the list's search. With resumo, each order read is summed by its value (column 4) and
// status (column 5), and three rows follow the last order: the total, the order count and the
// cancelled count. tambem, when given, runs before the first page on the same connection.
void FrmLocalizar_Pedido::preencheLista(const BuscaPedido::Paginas& paginas, bool resumo,
                                        std::function<void(const QString&)> tambem) {
  AbreConexao();
  ListaSql::AoLer aoLer;
  ListaSql::AoFim aoFim;
  if (resumo) {
    // Added up over the orders as they are read; shown below the last one.
    auto r = std::make_shared<BuscaPedido::Resumo>();
    aoLer = [r](const LinhaLista& l) { r->soma(l.value(4), l.value(5)); };
    aoFim = [r] {
      return QList<QStringList>{
          {QString(), QString(), QString(), QStringLiteral("Total Geral"), r->total.formatReais()},
          {QString(), QString(), QString(), QStringLiteral("Nro Pedidos "), QString::number(r->pedidos)},
          {QString(), QString(), QString(), QStringLiteral("Cancelados "), QString::number(r->cancelados)}};
    };
  }
  // The list's rows go on from a number read, the highest first.
  const auto numero = [](const QVariantList* linha) {
    // Gives the order number in column 0 of a row, or nullopt when there is no row.
    return linha ? std::optional<qint64>(linha->value(0).toLongLong()) : std::nullopt;
  };
  const auto pagina = [](BuscaPedido::Paginas::Linhas p) {
    return ListaSql::Pagina{std::move(p.colunas), std::move(p.linhas)};
  };
  // What the search decides (how to narrow it) is decided with its first
  // page, over the connection given.
  const auto abre = [=](const QString& conexao) {
    if (tambem) tambem(conexao);
    BuscaPedido::Paginas p = paginas;
    ListaSql::Inicio i;
    i.primeira = pagina(p.le(std::nullopt, ListaSql::kPagina, conexao));
    // depois reads limit rows after a given row, salta reads from a position, conta counts the
    // matches, and antes reverses what leAcima returns before handing it to the list.
    i.fonte.depois = [=](const QString& cn, const QVariantList* apos, int limite) {
      return pagina(p.le(numero(apos), limite, cn));
    };
    i.fonte.antes = [=](const QString& cn, const QVariantList* antesDe, int limite) {
      ListaSql::Pagina pg = pagina(p.leAcima(numero(antesDe), limite, cn));
      std::reverse(pg.linhas.begin(), pg.linhas.end());
      return pg;
    };
    i.fonte.salta = [=](const QString& cn, qint64 posicao, int limite) { return pagina(p.salta(posicao, limite, cn)); };
    i.fonte.conta = [p](const QString& cn) { return p.conta(cn); };
    return i;
  };
  // ListaSql runs abre to start the search; aoLer and aoFim stay empty unless resumo is set.
  lstSelecionar_Pedido->lista()->reload(ListaSql::Abertura(abre), aoLer, aoFim);
}

void FrmLocalizar_Pedido::escolhe() {
  // Typed right after the search or a move, it waits for the rows and the
  // move, in the order typed; never the screen for the disk.
  lstSelecionar_Pedido->whenSettled(this, [this] { CarregaRegistro(); });
}

// Reads the order number from column 0 of the current row. A number that will not parse, or an
// order not found, gives the not-found box and leaves this window open. Otherwise the query window
// gets the order, including its delivery person, and the items, is made read-only in history mode
// and is shown, and this window unloads.
void FrmLocalizar_Pedido::CarregaRegistro() {
  trapErrors(fonte("CarregaRegistro"), [this] {
    const int linha = lstSelecionar_Pedido->currentRow();
    if (lstSelecionar_Pedido->lista()->rowCount() == 0 || linha < 0) return;
    bool ok = false;
    const qint64 numero = lstSelecionar_Pedido->text(linha, 0).toLongLong(&ok);
    AbreConexao();
    Recordset pedido;
    if (ok) {
      const Localizar::Sql sql = BuscaPedido::pedido(numero);
      pedido.Open(sql.texto, sql.valores);
    }
    if (!ok || pedido.RecordCount() == 0) {
      MessageBox::show(QStringLiteral("Pedido não cadastrado!!!"), MessageBox::Information, QStringLiteral("Frumento"),
                       this);
      return;
    }
    const Localizar::Sql sql = BuscaPedido::itens(numero);
    Recordset itens(sql.texto, sql.valores);
    FrmConsulta_Pedido* consulta = frmConsulta_Pedido();
    pedido.MoveFirst();
    consulta->mostraPedido(pedido, true);
    consulta->mostraItens(itens);
    if (historico()) consulta->somenteLeitura();
    FormRegistry::show(consulta, false);
    unload();
  });
}

void FrmLocalizar_Pedido::fecha() { unload(); }

// The connections and recordset are closed only when the close was accepted; a refused close
// leaves them open for the window that stays.
void FrmLocalizar_Pedido::closeEvent(QCloseEvent* e) {
  Form::closeEvent(e);
  if (!e->isAccepted()) return;
  FechaConexao();
  FechaRecordset();
  m_origem.clear();
}

// Return or Enter on the list picks the current row, as the button does, and the event is
// consumed; other events go on to the base class.
bool FrmLocalizar_Pedido::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lstSelecionar_Pedido && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      escolhe();
      return true;
    }
  }
  return Form::eventFilter(watched, e);
}
