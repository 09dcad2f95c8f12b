#include "reports/FrmRelatorio_Produto_Venda.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportPreview.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

FrmRelatorio_Produto_Venda* frmRelatorio_Produto_Venda() {
  static QPointer<FrmRelatorio_Produto_Venda> p;
  return globalForm(p);
}

FrmRelatorio_Produto_Venda::FrmRelatorio_Produto_Venda()
    : FrmRelatorio(QStringLiteral("frmRelatorio_Produto_Venda"), QStringLiteral("Relatórios de Venda Produto"),
                   QSize(470, 290)) {
  fraProduto = new QGroupBox(this);
  fraProduto->setObjectName(QStringLiteral("fraProduto"));
  fraProduto->setGeometry(16, 72, 438, 56);
  addRoundedFrame(fraProduto);
  Label4 = new QLabel(QStringLiteral("Categoria:"), fraProduto);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setGeometry(12, 16, 100, 24);
  cboCategoria = criaLista(fraProduto, "cboCategoria", QString(), QRect(116, 14, 310, 28));
  Label4->setBuddy(cboCategoria);

  criaPeriodo(QRect(16, 136, 290, 100), true);
  optTodos->setChecked(true);
  connect(optTodos, &QRadioButton::clicked, this, &FrmRelatorio_Produto_Venda::optTodos_Click);
  connect(optPeriodo, &QRadioButton::clicked, this, &FrmRelatorio_Produto_Venda::optPeriodo_Click);

  btnImprimir = botaoFigura(this, "btnImprimir", QStringLiteral("&Gerar Relatório"), "document-print");
  btnImprimir->setGeometry(318, 196, 136, 40);
  connect(btnImprimir, &QPushButton::clicked, this, &FrmRelatorio_Produto_Venda::btnImprimir_Click);

  CarregaCategorias();
}

void FrmRelatorio_Produto_Venda::CarregaCategorias() {
  trapErrors(QStringLiteral("frmRelatorio_Produto_Venda.CarregaCategorias"), [&] {
    AbreConexao();
    const QStringList categorias = categoriasVendidas();
    if (categorias.isEmpty()) {
      MessageBox::show(QStringLiteral("Não existe venda cadastrada. "), MessageBox::Information,
                       QStringLiteral("Frumento"), this);
      return;
    }
    cboCategoria->addItem(kTodos);
    cboCategoria->addItems(categorias);
    cboCategoria->setCurrentIndex(0);
    FechaRecordset();
    FechaConexao();
  });
}

void FrmRelatorio_Produto_Venda::optTodos_Click() {
  marcaCriterio(optTodos);
  mskData_Inicio->setEnabled(false);
  mskData_Fim->setEnabled(false);
}

void FrmRelatorio_Produto_Venda::optPeriodo_Click() {
  marcaCriterio(optPeriodo);
  mskData_Inicio->setEnabled(true);
  mskData_Fim->setEnabled(true);
  ResetaData(mskData_Inicio);
  ResetaData(mskData_Fim);
  const QDate hoje = Clock::today();
  mskData_Inicio->setText(QStringLiteral("01/") + hoje.toString(QStringLiteral("MM/yyyy")));
  mskData_Fim->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
  mskData_Inicio->setFocus();
}

void FrmRelatorio_Produto_Venda::btnImprimir_Click() { GeraRelatorio(); }

void FrmRelatorio_Produto_Venda::GeraRelatorio() {
  CriterioVendaCategoria criterio;
  if (optPeriodo->isChecked()) {
    const Periodo p{dataDa(mskData_Inicio), dataDa(mskData_Fim)};
    if (!p.inicio.isValid() || !p.fim.isValid()) {
      MessageBox::show(QStringLiteral("Atenção !!! Data Inicial e Data Final devem ser válidas."),
                       MessageBox::Exclamation, QStringLiteral("Frumento"), this);
      mskData_Inicio->setFocus();
      return;
    }
    if (p.inicio > p.fim) {
      MessageBox::show(QStringLiteral("A data inicial não pode ser posterior à data final"), MessageBox::Exclamation,
                       QStringLiteral("Frumento"), this);
      mskData_Inicio->setFocus();
      return;
    }
    criterio.periodo = p;
  }
  if (cboCategoria->currentIndex() > 0) criterio.categoria = cboCategoria->currentText();

  QApplication::setOverrideCursor(Qt::WaitCursor);
  executa([&] {
    AbreConexao();
    const TabelaRelatorio dados = dadosVendaCategoria(criterio);
    ReportLayout r = drpRel_Venda_Categoria();
    // Both criterion lines are written on every run: none is left from
    // the report before.
    r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblCategoria"), textoCategoria(criterio));
    r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"), textoPeriodo(criterio));
    // Its preview comes maximised.
    mostraRelatorio(std::move(r), dados, false)->showMaximized();
  });
  QApplication::restoreOverrideCursor();
}
