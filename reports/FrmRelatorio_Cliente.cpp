/*
 * Builds the client report window with five ordering options, each made by criaOpcaoOrdem with a
 * column name as its order key. On generation it reads the clients in the chosen order, strOrdem,
 * off screen and shows them in the drpRel_Clientes layout in landscape. The birthday option
 * carries its own key, kAniversario, which GeraRelatorio compares with strOrdem to pass the
 * current month; every other option passes month 0.
 */
#include "reports/FrmRelatorio_Cliente.h"

#include <QPointer>
#include <QRadioButton>

#include "core/Dados.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportOffScreen.h"

namespace {
// The order key of the birthday option; GeraRelatorio recognises that option only by comparing
// strOrdem with this constant, so both places must use it.
const QString kAniversario = QStringLiteral("cli_Data_Nasc");
}

FrmRelatorio_Cliente* frmRelatorio_Cliente() {
  // QPointer becomes null once the window is destroyed, so this static never refers to a deleted
  // window.
  static QPointer<FrmRelatorio_Cliente> p;
  return globalForm(p);
}

FrmRelatorio_Cliente::FrmRelatorio_Cliente()
    : FrmRelatorio(WindowName::frmRelatorio_Cliente, QStringLiteral("Relatórios de Cliente"), QSize(400, 290)) {
  optCodigo =
      criaOpcaoOrdem("optCodigo", QStringLiteral("Ordem de Código"), QStringLiteral("cli_ID"), QRect(64, 80, 200, 26));
  optTelefone = criaOpcaoOrdem("optTelefone", QStringLiteral("Ordem de Telefone"), QStringLiteral("cli_Telefone"),
                               QRect(64, 114, 200, 26));
  optNome =
      criaOpcaoOrdem("optNome", QStringLiteral("Ordem de Nome"), QStringLiteral("cli_Nome"), QRect(64, 148, 200, 26));
  optBairro = criaOpcaoOrdem("optBairro", QStringLiteral("Ordem de Bairro"), QStringLiteral("cli_Bairro"),
                             QRect(64, 182, 200, 26));
  optAniversariante = criaOpcaoOrdem("optAniversariante", QStringLiteral("Aniversariantes do Mês"), kAniversario,
                                     QRect(64, 226, 220, 26));
}

void FrmRelatorio_Cliente::Form_Activate() {
  // Only the four plain orderings get Retangulo; the birthday option, placed lower and wider, is
  // left out of this loop.
  for (QRadioButton* o : {optCodigo, optTelefone, optNome, optBairro}) Retangulo(o, 5);
}

void FrmRelatorio_Cliente::GeraRelatorio() {
  executa([&] {
    AbreConexao();
    FechaRecordset();
    // With strOrdem equal to cli_Data_Nasc in March, mes is 3; with any other ordering it is 0.
    const int mes = strOrdem == kAniversario ? Clock::today().month() : 0;
    // Copied so that the off-screen lambda captures a fixed value rather than the member.
    const QString ordem = strOrdem;
    const TabelaRelatorio dados = reportOffScreen<TabelaRelatorio>([&] { return dadosClientes(ordem, mes); });
    ReportLayout r = drpRel_Clientes();
    // 2 is landscape in setOrientation.
    r.setOrientation(2);
    mostraRelatorio(std::move(r), dados);
  });
}
