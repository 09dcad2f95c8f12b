#include "reports/FrmRelatorio_Entregador.h"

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

FrmRelatorio_Entregador* frmRelatorio_Entregador() {
  static QPointer<FrmRelatorio_Entregador> p;
  return globalForm(p);
}

FrmRelatorio_Entregador::FrmRelatorio_Entregador()
    : FrmRelatorio(QStringLiteral("frmRelatorio_Entregador"), QStringLiteral("Relatórios de Entregador"),
                   QSize(470, 290)) {
  fraEntregador = new QGroupBox(this);
  fraEntregador->setObjectName(QStringLiteral("fraEntregador"));
  fraEntregador->setGeometry(16, 72, 438, 56);
  addRoundedFrame(fraEntregador);
  Label4 = new QLabel(QStringLiteral("Entregador:"), fraEntregador);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setGeometry(12, 16, 100, 24);
  cboEntregador =
      criaLista(fraEntregador, "cboEntregador", QStringLiteral("Nome do Entregador"), QRect(116, 14, 310, 28));
  Label4->setBuddy(cboEntregador);

  criaPeriodo(QRect(16, 136, 290, 100), true);
  connect(optTodos, &QRadioButton::clicked, this, &FrmRelatorio_Entregador::optTodos_Click);
  connect(optPeriodo, &QRadioButton::clicked, this, &FrmRelatorio_Entregador::optPeriodo_Click);

  btnImprimir = botaoFigura(this, "btnImprimir", QStringLiteral("&Gerar Relatório"), "document-print");
  btnImprimir->setToolTip(QStringLiteral("Incluir"));
  btnImprimir->setGeometry(318, 196, 136, 40);
  connect(btnImprimir, &QPushButton::clicked, this, &FrmRelatorio_Entregador::btnImprimir_Click);

  CarregaEntregadores();
}

void FrmRelatorio_Entregador::CarregaEntregadores() {
  trapErrors(QStringLiteral("frmRelatorio_Entregador.CarregaEntregadores"), [&] {
    AbreConexao();
    const QStringList nomes = entregadores();
    if (nomes.isEmpty()) {
      MessageBox::show(QStringLiteral("Não existe entregador cadastrado.    "), MessageBox::Information,
                       QStringLiteral("Frumento"), this);
      return;
    }
    cboEntregador->addItem(kTodos);
    cboEntregador->addItems(nomes);
    cboEntregador->setCurrentIndex(0);
    FechaRecordset();
    FechaConexao();
  });
}

void FrmRelatorio_Entregador::optTodos_Click() {
  marcaCriterio(optTodos);
  mskData_Inicio->setEnabled(false);
  mskData_Fim->setEnabled(false);
}

void FrmRelatorio_Entregador::optPeriodo_Click() {
  marcaCriterio(optPeriodo);
  mskData_Inicio->setEnabled(true);
  mskData_Fim->setEnabled(true);
  ResetaData(mskData_Inicio);
  ResetaData(mskData_Fim);
  mskData_Inicio->setFocus();
}

void FrmRelatorio_Entregador::btnImprimir_Click() { GeraRelatorio(); }

void FrmRelatorio_Entregador::GeraRelatorio() {
  std::optional<Periodo> periodo;
  if (optPeriodo->isChecked()) {
    periodo = ConferePeriodo();
    if (!periodo) return;
  }
  const QString nome = cboEntregador->currentText();
  executa([&] {
    AbreConexao();
    const TabelaRelatorio dados = dadosEntregador(periodo, nome);
    if (dados.linhas.isEmpty()) {
      MessageBox::show(QStringLiteral("Não existe relatório para exibir"), MessageBox::Information,
                       QStringLiteral("Relatório de Entrega"), this);
      return;
    }
    ReportLayout r = drpRel_Entregador();
    r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"),
                 periodo ? QStringLiteral("Período: De ") + mskData_Inicio->displayText() + QStringLiteral(" a ") +
                               mskData_Fim->displayText()
                         : QStringLiteral("Período: Todos"));
    r.setOrientation(1);
    mostraRelatorio(std::move(r), dados);
  });
}
