/*
 * Builds the delivery report window: a combo box of delivery people filled from entregadores(), a
 * period frame and a generate button. GeraRelatorio reads the chosen name and hands geraComPeriodo
 * three things: the data call, which takes the optional Periodo geraComPeriodo supplies, the title
 * of the empty-result box, and the layout function.
 */
#include "reports/FrmRelatorio_Entregador.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>

#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "reports/FrmRelatorioLayouts.h"

FrmRelatorio_Entregador* frmRelatorio_Entregador() {
  static QPointer<FrmRelatorio_Entregador> p;
  return globalForm(p);
}

FrmRelatorio_Entregador::FrmRelatorio_Entregador()
    : FrmRelatorio(WindowName::frmRelatorio_Entregador, QStringLiteral("Relatórios de Entregador"), QSize(470, 290)) {
  cboEntregador = criaQuadroLista(fraEntregador, "fraEntregador", Label4, QStringLiteral("Entregador:"), 100,
                                  "cboEntregador", QStringLiteral("Nome do Entregador"));
  addRoundedFrame(fraEntregador);
  criaPeriodo(QRect(16, 136, 290, 100), true);
  btnImprimir = criaBotaoGerar();
  btnImprimir->setToolTip(QStringLiteral("Incluir"));
  carregaLista(
      "CarregaEntregadores", cboEntregador, [] { return entregadores(); },
      QStringLiteral("Não existe entregador cadastrado.    "));
}

void FrmRelatorio_Entregador::GeraRelatorio() {
  // Read before the call, so the lambda captures the name by value and not the combo box.
  const QString nome = cboEntregador->currentText();
  // The title lambda ignores its flag: a period and all dates give the same empty-result title.
  geraComPeriodo([nome](const std::optional<Periodo>& p) { return dadosEntregador(p, nome); },
                 [](bool) { return QStringLiteral("Relatório de Entrega"); }, drpRel_Entregador);
}
