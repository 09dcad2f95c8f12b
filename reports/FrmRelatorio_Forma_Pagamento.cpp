#include "reports/FrmRelatorio_Forma_Pagamento.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "reports/FrmRelatorioLayouts.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

FrmRelatorio_Forma_Pagamento* frmRelatorio_Forma_Pagamento() {
  static QPointer<FrmRelatorio_Forma_Pagamento> p;
  return globalForm(p);
}

FrmRelatorio_Forma_Pagamento::FrmRelatorio_Forma_Pagamento()
    : FrmRelatorio(QStringLiteral("frmRelatorio_Forma_Pagamento"), QStringLiteral("Relatórios de Forma de Pagamento"),
                   QSize(470, 290)) {
  fraEntregador = new QGroupBox(this);
  fraEntregador->setObjectName(QStringLiteral("fraEntregador"));
  fraEntregador->setGeometry(16, 72, 438, 56);
  Label4 = new QLabel(QStringLiteral("Forma de Entrega:"), fraEntregador);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setGeometry(12, 16, 130, 24);
  cboFormaPagamento =
      criaLista(fraEntregador, "cboFormaPagamento", QStringLiteral("Forma de Pagamento"), QRect(146, 14, 280, 28));
  Label4->setBuddy(cboFormaPagamento);

  criaPeriodo(QRect(16, 136, 290, 100), true);
  connect(optTodos, &QRadioButton::clicked, this, &FrmRelatorio_Forma_Pagamento::optTodos_Click);
  connect(optPeriodo, &QRadioButton::clicked, this, &FrmRelatorio_Forma_Pagamento::optPeriodo_Click);

  btnImprimir = botaoFigura(this, "btnImprimir", QStringLiteral("&Gerar Relatório"), "document-print");
  btnImprimir->setToolTip(QStringLiteral("Incluir"));
  btnImprimir->setGeometry(318, 196, 136, 40);
  connect(btnImprimir, &QPushButton::clicked, this, &FrmRelatorio_Forma_Pagamento::btnImprimir_Click);

  CarregaFormasPagamento();
}

void FrmRelatorio_Forma_Pagamento::CarregaFormasPagamento() {
  trapErrors(QStringLiteral("frmRelatorio_Forma_Pagamento.CarregaFormasPagamento"), [&] {
    AbreConexao();
    const QStringList formas = formasPagamento();
    if (formas.isEmpty()) {
      MessageBox::show(QStringLiteral("Não existe forma de pagamento cadastrada."), MessageBox::Information,
                       QStringLiteral("Frumento"), this);
      return;
    }
    cboFormaPagamento->addItem(kTodos);
    cboFormaPagamento->addItems(formas);
    cboFormaPagamento->setCurrentIndex(0);
    FechaRecordset();
    FechaConexao();
  });
}

void FrmRelatorio_Forma_Pagamento::optTodos_Click() {
  marcaCriterio(optTodos);
  mskData_Inicio->setEnabled(false);
  mskData_Fim->setEnabled(false);
}

void FrmRelatorio_Forma_Pagamento::optPeriodo_Click() {
  marcaCriterio(optPeriodo);
  mskData_Inicio->setEnabled(true);
  mskData_Fim->setEnabled(true);
  ResetaData(mskData_Inicio);
  ResetaData(mskData_Fim);
  mskData_Inicio->setFocus();
}

void FrmRelatorio_Forma_Pagamento::btnImprimir_Click() { GeraRelatorio(); }

void FrmRelatorio_Forma_Pagamento::GeraRelatorio() {
  std::optional<Periodo> periodo;
  if (optPeriodo->isChecked()) {
    periodo = ConferePeriodo();
    if (!periodo) return;
  }
  const QString forma = cboFormaPagamento->currentText();
  executa([&] {
    AbreConexao();
    const TabelaRelatorio dados = dadosFormaPagamento(periodo, forma);
    if (dados.linhas.isEmpty()) {
      MessageBox::show(QStringLiteral("Não existe relatório para exibir"), MessageBox::Information,
                       periodo ? QStringLiteral("Relatório de Vendas") : QStringLiteral("Relatório de Forma_Pagamento"),
                       this);
      return;
    }
    ReportLayout r = drpRel_Forma_Pagamento();
    r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"),
                 periodo ? QStringLiteral("Período: De ") + mskData_Inicio->displayText() + QStringLiteral(" a ") +
                               mskData_Fim->displayText()
                         : QStringLiteral("Período: Todos"));
    r.setOrientation(1);
    mostraRelatorio(std::move(r), dados);
  });
}
