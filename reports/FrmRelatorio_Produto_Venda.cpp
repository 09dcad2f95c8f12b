#include "reports/FrmRelatorio_Produto_Venda.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include "core/Dados.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportOffScreen.h"
#include "reports/engine/ReportPreview.h"

FrmRelatorio_Produto_Venda* frmRelatorio_Produto_Venda() {
  static QPointer<FrmRelatorio_Produto_Venda> p;
  return globalForm(p);
}

FrmRelatorio_Produto_Venda::FrmRelatorio_Produto_Venda()
    : FrmRelatorio(WindowName::frmRelatorio_Produto_Venda, QStringLiteral("Relatórios de Venda Produto"),
                   QSize(470, 290)) {
  cboCategoria =
      criaQuadroLista(fraProduto, "fraProduto", Label4, QStringLiteral("Categoria:"), 100, "cboCategoria", QString());
  addRoundedFrame(fraProduto);
  criaPeriodo(QRect(16, 136, 290, 100), true);
  optTodos->setChecked(true);
  btnImprimir = criaBotaoGerar();
  carregaLista(
      "CarregaCategorias", cboCategoria, [] { return categoriasVendidas(); },
      QStringLiteral("Não existe venda cadastrada. "));
}

void FrmRelatorio_Produto_Venda::optPeriodo_Click() {
  habilitaPeriodo();
  // This report starts from the current month.
  const QDate hoje = Clock::today();
  // The start box gets day 01 of the current month and year; the end box gets today's full date in
  // the same dd/MM/yyyy form.
  mskData_Inicio->setText(QStringLiteral("01/") + hoje.toString(QStringLiteral("MM/yyyy")));
  mskData_Fim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
  mskData_Inicio->setFocus();
}

void FrmRelatorio_Produto_Venda::GeraRelatorio() {
  CriterioVendaCategoria criterio;
  if (optPeriodo->isChecked()) {
    // Validity is checked first, then order; each failure sends the focus to the start box,
    // whichever date was wrong.
    const Periodo p{dataDa(mskData_Inicio), dataDa(mskData_Fim)};
    if (!p.inicio.isValid() || !p.fim.isValid()) {
      MessageBox::show(QStringLiteral("Atenção !!! Data Inicial e Data Final devem ser válidas."),
                       MessageBox::Exclamation, QStringLiteral("Frumento"), this);
      mskData_Inicio->setFocus();
      return;
    }
    // Equal dates pass, giving a period of one day.
    if (p.inicio > p.fim) {
      MessageBox::show(QStringLiteral("A data inicial não pode ser posterior à data final"), MessageBox::Exclamation,
                       QStringLiteral("Frumento"), this);
      mskData_Inicio->setFocus();
      return;
    }
    criterio.periodo = p;
  }
  // Index 0, and -1 for an empty list, leave categoria unset, so the first entry never filters.
  if (cboCategoria->currentIndex() > 0) criterio.categoria = cboCategoria->currentText();

  executa([&] {
    AbreConexao();
    const TabelaRelatorio dados = reportOffScreen<TabelaRelatorio>([&] { return dadosVendaCategoria(criterio); });
    ReportLayout r = drpRel_Venda_Categoria();
    // Both criterion lines are written on every run: none is left from
    // the report before.
    r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblCategoria"), textoCategoria(criterio));
    r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"), textoPeriodo(criterio));
    // Its preview comes maximised.
    mostraRelatorio(std::move(r), dados, false)->showMaximized();
  });
}
