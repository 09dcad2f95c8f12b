/*
 * Builds the payment-method report window: a combo box filled from formasPagamento(), a period
 * frame and a generate button. GeraRelatorio reads the chosen method and passes geraComPeriodo the
 * data call, the title chooser and drpRel_Forma_Pagamento. The data call receives the optional
 * Periodo together with the method text.
 */
#include "reports/FrmRelatorio_Forma_Pagamento.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "reports/FrmRelatorioLayouts.h"

FrmRelatorio_Forma_Pagamento* frmRelatorio_Forma_Pagamento() {
  static QPointer<FrmRelatorio_Forma_Pagamento> p;
  return globalForm(p);
}

FrmRelatorio_Forma_Pagamento::FrmRelatorio_Forma_Pagamento()
    : FrmRelatorio(WindowName::frmRelatorio_Forma_Pagamento, QStringLiteral("Relatórios de Forma de Pagamento"),
                   QSize(470, 290)) {
  cboFormaPagamento = criaQuadroLista(fraEntregador, "fraEntregador", Label4, QStringLiteral("Forma de Entrega:"), 130,
                                      "cboFormaPagamento", QStringLiteral("Forma de Pagamento"));
  criaPeriodo(QRect(16, 136, 290, 100), true);
  btnImprimir = criaBotaoGerar();
  btnImprimir->setToolTip(QStringLiteral("Incluir"));
  carregaLista(
      "CarregaFormasPagamento", cboFormaPagamento, [] { return formasPagamento(); },
      QStringLiteral("Não existe forma de pagamento cadastrada."));
}

void FrmRelatorio_Forma_Pagamento::GeraRelatorio() {
  // currentText gives an empty string when no item is current; dadosFormaPagamento receives it as
  // it is.
  const QString forma = cboFormaPagamento->currentText();
  geraComPeriodo([forma](const std::optional<Periodo>& p) { return dadosFormaPagamento(p, forma); },
                 [](bool porPeriodo) {
                   // porPeriodo picks the empty-result title: true gives Relatório de Vendas,
                   // false gives Relatório de Forma_Pagamento.
                   return porPeriodo ? QStringLiteral("Relatório de Vendas")
                                     : QStringLiteral("Relatório de Forma_Pagamento");
                 },
                 drpRel_Forma_Pagamento);
}
