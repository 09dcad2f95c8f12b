/*
 * Builds the order report window on the shared period frame. It adds a third criterion, a range of
 * order numbers, whose two boxes sit in the places of the date boxes, plus orderings by number and
 * by total. Clicking a criterion shows only its own boxes through mostraCaixas. GeraRelatorio
 * checks the chosen criterion, clearing the ordering and returning on any failure. Inside executa
 * it then reads the order numbers and calls imprime, which fetches the data off screen, fills the
 * footer's summary, total and count, and shows the report in portrait.
 */
#include "reports/FrmRelatorio_Pedido.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include "core/Dados.h"
#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportOffScreen.h"
#include "reports/engine/ReportPreview.h"

FrmRelatorio_Pedido* frmRelatorio_Pedido() {
  static QPointer<FrmRelatorio_Pedido> p;
  return globalForm(p);
}

FrmRelatorio_Pedido::FrmRelatorio_Pedido()
    : FrmRelatorio(WindowName::frmRelatorio_Pedido, QStringLiteral("Relatórios de Pedido"), QSize(520, 250)) {
  criaPeriodo(QRect(16, 76, 330, 100));
  // "Por Período", "Por Pedido", "Todos" from left to right.
  optTodos->setGeometry(230, 10, 90, 24);
  // Auto-exclusion is off; the click handlers call marcaCriterio with the clicked option instead.
  optPedido = new QRadioButton(QStringLiteral("Por Pedido"), fraPeriodo);
  optPedido->setObjectName(QStringLiteral("optPedido"));
  optPedido->setAutoExclusive(false);
  optPedido->setGeometry(120, 10, 110, 24);
  criterios << optPedido;
  txtPedido_Inicio = new QLineEdit(fraPeriodo);
  txtPedido_Inicio->setObjectName(QStringLiteral("txtPedido_Inicio"));
  txtPedido_Inicio->setToolTip(QStringLiteral("Pedido Inicial"));
  // The order boxes take the exact places of the date boxes; mostraCaixas is only called here with
  // at most one pair visible, so the two pairs never show together.
  txtPedido_Inicio->setGeometry(mskData_Inicio->geometry());
  txtPedido_Final = new QLineEdit(fraPeriodo);
  txtPedido_Final->setObjectName(QStringLiteral("txtPedido_Final"));
  txtPedido_Final->setToolTip(QStringLiteral("Pedido Final"));
  txtPedido_Final->setGeometry(mskData_Fim->geometry());
  installFocusColours(txtPedido_Inicio);
  installFocusColours(txtPedido_Final);
  // Boxes and captions come with the first criterion chosen.
  mostraCaixas(false, false);

  optCodigo = criaOpcaoOrdem("optCodigo", QStringLiteral("Ordem de Código"), QStringLiteral("ped_Ono"),
                             QRect(364, 90, 150, 26));
  optPreco = criaOpcaoOrdem("optPreco", QStringLiteral("Ordem de Preço"), QStringLiteral("ped_Total"),
                            QRect(364, 124, 150, 26));
  // Tab goes left to right through the criteria, then to the boxes of the
  // chosen one, then to the orderings that show the report.
  QWidget* ordem[] = {optPeriodo,       optPedido,       optTodos,  mskData_Inicio, mskData_Fim,
                      txtPedido_Inicio, txtPedido_Final, optCodigo, optPreco};
  // Chains each widget to the next: the nine widgets give eight setTabOrder calls, from optPeriodo
  // through to optPreco.
  for (size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);

  // Only optPedido is connected here; optTodos and optPeriodo reach their overridden handlers
  // through the base.
  connect(optPedido, &QRadioButton::clicked, this, &FrmRelatorio_Pedido::optPedido_Click);
}

void FrmRelatorio_Pedido::Form_Activate() {
  Retangulo(optCodigo, 5);
  Retangulo(optPreco, 5);
}

void FrmRelatorio_Pedido::mostraCaixas(bool datas, bool pedidos) {
  mskData_Inicio->setVisible(datas);
  mskData_Fim->setVisible(datas);
  txtPedido_Inicio->setVisible(pedidos);
  txtPedido_Final->setVisible(pedidos);
  Label3->setVisible(datas || pedidos);
  Label2->setVisible(datas || pedidos);
}

void FrmRelatorio_Pedido::optTodos_Click() {
  marcaCriterio(optTodos);
  mostraCaixas(false, false);
}

void FrmRelatorio_Pedido::optPeriodo_Click() {
  mostraCaixas(true, false);
  FrmRelatorio::optPeriodo_Click();
}

void FrmRelatorio_Pedido::optPedido_Click() {
  marcaCriterio(optPedido);
  mostraCaixas(false, true);
  txtPedido_Inicio->setFocus();
}

// Every check runs before executa, so a failure returns without entering it, and each failure path
// calls limpaOrdem first.
void FrmRelatorio_Pedido::GeraRelatorio() {
  CriterioPedidos criterio;
  QString tituloVazio = QStringLiteral("Relatório de Pedido");
  if (optPeriodo->isChecked()) {
    // An empty result means the period was refused; the ordering is cleared and nothing runs.
    const std::optional<Periodo> p = ConferePeriodo();
    if (!p) {
      limpaOrdem();
      return;
    }
    criterio.tipo = CriterioPedidos::PorPeriodo;
    criterio.periodo = *p;
    tituloVazio = QStringLiteral("Relatório de Vendas");
  } else if (optPedido->isChecked()) {
    // Checks the start box, then the end box; the first empty one gets the message and the focus,
    // so with both empty only Informe o pedido inicial is shown.
    for (auto [caixa, texto] : {std::pair{txtPedido_Inicio, "Informe o pedido inicial"},
                                std::pair{txtPedido_Final, "Informe o pedido final"}}) {
      // Only emptiness is checked here; the text is turned into a number by numeroPedido later.
      if (caixa->text().isEmpty()) {
        MessageBox::show(QString::fromUtf8(texto), MessageBox::Information, QStringLiteral("Aviso"), this);
        caixa->setFocus();
        limpaOrdem();
        return;
      }
    }
    criterio.tipo = CriterioPedidos::PorPedido;
  } else if (optTodos->isChecked()) {
    criterio.tipo = CriterioPedidos::Todos;
  } else {
    MessageBox::show(QStringLiteral("Selecione um criterio para a consulta consulta."), MessageBox::Information,
                     QStringLiteral("Relatório"), this);
    limpaOrdem();
    return;
  }
  executa([&] {
    // The order numbers are read only for the range criterion; the other criteria leave primeiro
    // and ultimo as CriterioPedidos sets them.
    if (criterio.tipo == CriterioPedidos::PorPedido) {
      criterio.primeiro = numeroPedido(txtPedido_Inicio->text());
      criterio.ultimo = numeroPedido(txtPedido_Final->text());
    }
    imprime(criterio, tituloVazio);
  });
}

// Returns false when no order matched, after ending the wait with fimEspera; tituloVazio titles
// that box, Relatório de Vendas for a period and Relatório de Pedido otherwise.
bool FrmRelatorio_Pedido::imprime(const CriterioPedidos& criterio, const QString& tituloVazio) {
  AbreConexao();
  const QString ordem = strOrdem;
  const DadosPedidos d = reportOffScreen<DadosPedidos>([&] { return dadosRelatorioPedidos(criterio, ordem); });
  // d.pedidos counts the orders found; below 1 no report is built.
  if (d.pedidos < 1) {
    fimEspera();
    MessageBox::show(QStringLiteral("Não existe relatório para exibir"), MessageBox::Information, tituloVazio, this);
    return false;
  }
  ReportLayout r = drpRel_Pedidos();
  // Section5 is the report footer band's name in ReportLayout.
  const QString rodape = QStringLiteral("Section5");
  // The payment-method block, titles included, is filled only when there is a summary; otherwise
  // those labels keep their design captions.
  if (!d.resumo.isEmpty()) {
    const TextosResumo t = textosResumo(d.resumo);
    r.setCaption(rodape, QStringLiteral("lblFormaPagamentoTitulo"), QStringLiteral("Forma de Pagamento"));
    r.setCaption(rodape, QStringLiteral("lblFormaPagamento"), t.formas);
    r.setCaption(rodape, QStringLiteral("lblQuantidadeTitulo"), QStringLiteral("Quantidade"));
    r.setCaption(rodape, QStringLiteral("lblQuantidade"), t.quantidades);
    r.setCaption(rodape, QStringLiteral("lblSomaValorTotalTitulo"), QStringLiteral("Soma Total"));
    r.setCaption(rodape, QStringLiteral("lblSomaValorTotal"), t.somas);
  }
  r.setCaption(rodape, QStringLiteral("lblTotal"), d.total.formatReais());
  r.setCaption(rodape, QStringLiteral("lblPedidos"), QString::number(d.pedidos));
  // 1 is portrait.
  r.setOrientation(1);
  // Only the detail rows become the data source; the totals and the summary reach the report as
  // captions.
  mostraRelatorio(std::move(r), d.detalhe);
  return true;
}
