/*
 * Lists the registered delivery persons, narrowed by the text in the name box, and writes the
 * chosen one's name into the order whose number the loaded order query window shows. The
 * constructor builds the widgets, reloads the list on every edit of the name box and runs
 * Form_Load, which opens both connections and fills the list. Return or Enter in the list and the
 * search button all go through AtribuiEntregador. On success it sets the query window's delivery
 * box and unloads this window. Closing releases the main connection and recordset only once the
 * base class has accepted the close.
 */
#include "followup/FrmSelecionar_Entregador_Pedido.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/AcoesPedido.h"
#include "core/Dados.h"
#include "core/Entregador.h"
#include "followup/FrmConsulta_Pedido.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

namespace {

const QString kTituloSelecao = QStringLiteral("Frumento");

// Source name given to trapErrors: "Form_Load" becomes
// "frmSelecionar_Entregador_Pedido.Form_Load".
QString fonteSelecao(const char* handler) {
  return QStringLiteral("frmSelecionar_Entregador_Pedido.") + QString::fromLatin1(handler);
}

}  // namespace

// One shared window for all callers; the QPointer goes null when the window is destroyed and is
// handed to globalForm on each call.
FrmSelecionar_Entregador_Pedido* frmSelecionar_Entregador_Pedido() {
  static QPointer<FrmSelecionar_Entregador_Pedido> p;
  return globalForm(p);
}

FrmSelecionar_Entregador_Pedido::FrmSelecionar_Entregador_Pedido() : Form(WindowName::frmSelecionar_Entregador_Pedido) {
  Chrome c;
  c.radius = 20;
  c.cancelButton = false;
  setChrome(c);
  // Command1 stays enabled and reachable by Tab but is only 4 by 4 pixels; its click unloads the
  // window.
  Command1->setEnabled(true);
  Command1->setFocusPolicy(Qt::TabFocus);
  Command1->setFixedSize(4, 4);
  setWindowTitle(QStringLiteral("Selecionar Entregador"));

  Label3 = rotuloTitulo(this, QStringLiteral("Selecionar Entregador"));
  Label3->setObjectName(QStringLiteral("Label3"));
  fraNome = new QGroupBox(this);
  fraNome->setObjectName(QStringLiteral("fraNome"));
  txtNome = caixaTexto(fraNome, "txtNome");
  Label1 = rotulo(fraNome, QStringLiteral("Filtro por Nome"), txtNome);
  Label1->setObjectName(QStringLiteral("Label1"));
  auto* filtro = new QHBoxLayout(fraNome);
  filtro->addWidget(Label1);
  filtro->addWidget(txtNome, 1);
  addRoundedFrame(fraNome);

  btnProcurar1 = botaoFigura(this, "btnProcurar1", QStringLiteral("&Procurar"), "edit-find");
  btnProcurar1->setDefault(true);

  lstSelecionar_Entregador_Pedido = new QTreeWidget(this);
  lstSelecionar_Entregador_Pedido->setObjectName(QStringLiteral("lstSelecionar_Entregador_Pedido"));
  lstSelecionar_Entregador_Pedido->setHeaderLabels(
      {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Telefone")});
  lstSelecionar_Entregador_Pedido->header()->setStretchLastSection(false);
  // Widths in twips, converted by twips(); the three add up to 9878, inside the window's 10400.
  const int larguras[] = {2117, 5644, 2117};
  for (int i = 0; i < 3; ++i) lstSelecionar_Entregador_Pedido->header()->resizeSection(i, twips(larguras[i]));
  lstSelecionar_Entregador_Pedido->setRootIsDecorated(false);
  lstSelecionar_Entregador_Pedido->setAllColumnsShowFocus(true);
  lstSelecionar_Entregador_Pedido->setSelectionMode(QAbstractItemView::SingleSelection);
  lstSelecionar_Entregador_Pedido->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Lets eventFilter catch Return and Enter in the list.
  lstSelecionar_Entregador_Pedido->installEventFilter(this);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 32, 14, 14);
  raiz->addWidget(Label3);
  auto* topo = new QHBoxLayout;
  topo->addWidget(fraNome, 1);
  topo->addWidget(btnProcurar1, 0, Qt::AlignBottom);
  raiz->addLayout(topo);
  raiz->addWidget(lstSelecionar_Entregador_Pedido, 1);
  setFixedSize(twips(10400), twips(5400));
  // Centres the window on the primary screen's free area; skipped when there is no primary screen.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

  // Every edit of the name runs a new query, so the list narrows as the user types.
  connect(txtNome, &QLineEdit::textChanged, this, [this] { CarregaLista(); });
  connect(btnProcurar1, &QPushButton::clicked, this, [this] { btnProcurar1_Click(); });
  txtNome->setFocus();
  // Runs inside the constructor, so the list is filled before the window is first shown.
  Form_Load();
}

void FrmSelecionar_Entregador_Pedido::Form_Load() {
  trapErrors(fonteSelecao("Form_Load"), [this] {
    AbreConexao();
    AbreConexaoAuxiliar();
    CarregaLista();
  });
}

void FrmSelecionar_Entregador_Pedido::CarregaLista() {
  // Errors are reported as "txtNome_Change" even when Form_Load made the call.
  trapErrors(fonteSelecao("txtNome_Change"), [this] {
    // Localizar::filtro turns the base query and the typed text into SQL text plus a separate list
    // of values for the Recordset.
    const Localizar::Sql sql = Localizar::filtro(Entregador::consulta(), txtNome->text());
    AbreConexao();
    // The query runs before the list is cleared, so a failing query leaves the previous rows in
    // place.
    Recordset rs(sql.texto, sql.valores);
    lstSelecionar_Entregador_Pedido->clear();
    QList<QTreeWidgetItem*> itens;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
      itens << new QTreeWidgetItem({rs.text(QStringLiteral("ent_ID")), rs.text(QStringLiteral("ent_Nome")),
                                    rs.text(QStringLiteral("ent_Telefone"))});
    lstSelecionar_Entregador_Pedido->addTopLevelItems(itens);
    // The first row is made current, so Return or the button works without a click.
    if (!itens.isEmpty()) lstSelecionar_Entregador_Pedido->setCurrentItem(itens.first());
  });
}

bool FrmSelecionar_Entregador_Pedido::AtribuiEntregador() {
  bool feito = false;
  trapErrors(fonteSelecao("AtribuiEntregador"), [&] {
    QTreeWidgetItem* item = lstSelecionar_Entregador_Pedido->currentItem();
    // With nothing to pick, clearing the filter fires textChanged and reloads the full list.
    if (lstSelecionar_Entregador_Pedido->topLevelItemCount() == 0 || !item) {
      MessageBox::show(QStringLiteral("Entregador não cadastrado!!!"), MessageBox::Information, kTituloSelecao, this);
      txtNome->clear();
      txtNome->setFocus();
      return;
    }
    FrmConsulta_Pedido* consulta = frmConsulta_PedidoCarregado();
    bool ok = false;
    // With no loaded query window, or a label that is not a whole number, ok stays false. The
    // check below then reports the order as not registered without touching the database.
    const qint64 numero = consulta ? consulta->lblPedido->text().trimmed().toLongLong(&ok) : 0;
    const QString nome = item->text(1);
    // Reopens the auxiliary connection if it has closed since Form_Load.
    if (!cnAuxiliar().isOpen()) AbreConexaoAuxiliar();
    // Reported as done only when an order row took the name.
    if (!ok || !AcoesPedido::atribuiEntregador(numero, nome)) {
      MessageBox::show(QStringLiteral("Pedido não cadastrado!!!"), MessageBox::Information, kTituloSelecao, this);
      return;
    }
    // consulta is non-null here, because ok can only be true when it existed.
    consulta->txtEntregador->setText(nome);
    MessageBox::show(QStringLiteral("Entregador Atualizado no Pedido."), MessageBox::Information, kTituloSelecao, this);
    // Set before unload, so the caller still gets true after the window is gone.
    feito = true;
    unload();
  });
  return feito;
}

void FrmSelecionar_Entregador_Pedido::btnProcurar1_Click() {
  // Assigns first, then asks about leaving. Yes unloads only when the assignment has not already
  // closed the window.
  const bool feito = AtribuiEntregador();
  if (MessageBox::show(QStringLiteral("Deseja sair do Pedido ?"), MessageBox::YesNo | MessageBox::Question,
                       kTituloSelecao) == MessageBox::Yes &&
      !feito)
    unload();
}

void FrmSelecionar_Entregador_Pedido::closeEvent(QCloseEvent* e) {
  Form::closeEvent(e);
  // A refused close keeps the connection and recordset open.
  if (!e->isAccepted()) return;
  FechaConexao();
  FechaRecordset();
}

bool FrmSelecionar_Entregador_Pedido::eventFilter(QObject* watched, QEvent* e) {
  // Return and Enter in the list assign and are consumed, with no exit question as the button has.
  // Other keys and objects go to the base filter.
  if (watched == lstSelecionar_Entregador_Pedido && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      AtribuiEntregador();
      return true;
    }
  }
  return Form::eventFilter(watched, e);
}
