/*
 * Builds the product report window with four ordering options made by criaOpcaoOrdem, each tied to
 * a product column. GeraRelatorio reads the products in the chosen order, strOrdem, off screen and
 * shows them in the drpRel_Produtos layout in landscape.
 */
#include "reports/FrmRelatorio_Produto.h"

#include <QPointer>
#include <QRadioButton>

#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportOffScreen.h"

FrmRelatorio_Produto* frmRelatorio_Produto() {
  static QPointer<FrmRelatorio_Produto> p;
  return globalForm(p);
}

FrmRelatorio_Produto::FrmRelatorio_Produto()
    : FrmRelatorio(WindowName::frmRelatorio_Produto, QStringLiteral("Relatórios de Produto"), QSize(400, 250)) {
  optCodigo =
      criaOpcaoOrdem("optCodigo", QStringLiteral("Ordem de Código"), QStringLiteral("pro_ID"), QRect(64, 80, 200, 26));
  optCategoria = criaOpcaoOrdem("optCategoria", QStringLiteral("Ordem de Categoria"), QStringLiteral("pro_Categoria"),
                                QRect(64, 114, 200, 26));
  optProduto = criaOpcaoOrdem("optProduto", QStringLiteral("Ordem de Produto"), QStringLiteral("pro_Produto"),
                              QRect(64, 148, 200, 26));
  optPreco = criaOpcaoOrdem("optPreco", QStringLiteral("Ordem de Preço"), QStringLiteral("pro_Preco"),
                            QRect(64, 182, 200, 26));
}

void FrmRelatorio_Produto::Form_Activate() {
  // Frames every option held in opcoesOrdem rather than naming the four options one by one.
  for (QRadioButton* o : opcoesOrdem) Retangulo(o, 5);
}

void FrmRelatorio_Produto::GeraRelatorio() {
  executa([&] {
    AbreConexao();
    FechaRecordset();
    // Copied so that the off-screen lambda captures a fixed value rather than the member.
    const QString ordem = strOrdem;
    const TabelaRelatorio dados = reportOffScreen<TabelaRelatorio>([&] { return dadosProdutos(ordem); });
    ReportLayout r = drpRel_Produtos();
    // 2 is landscape in setOrientation.
    r.setOrientation(2);
    mostraRelatorio(std::move(r), dados);
  });
}
