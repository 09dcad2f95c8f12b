#include "app/Janelas.h"

#include "orders/FrmCad_Cli_Ped.h"
#include "orders/FrmCep_Ped_Cad_Cli.h"
#include "orders/FrmDesconto.h"
#include "orders/FrmMensagem.h"
#include "orders/FrmPagamento.h"
#include "orders/FrmPedido.h"
#include "orders/FrmSelecionar_Sabor.h"
#include "orders/FrmTabela_Preco.h"
#include "platform/FormRegistry.h"
#include "shell/FrmAutenticacao.h"
#include "shell/FrmBackup.h"
#include "shell/FrmImpressora.h"
#include "shell/FrmInformacoes.h"
#include "shell/FrmLoad.h"
#include "shell/FrmSincroniza.h"
#include "shell/MdiPrincipal.h"

void registraJanelas() {
  // One line per window: FormRegistry::registerFactory("frmX", [] { return frmX(); });
  FormRegistry::registerFactory(QStringLiteral("frmAutenticacao"), [] { return frmAutenticacao(); });
  FormRegistry::registerFactory(QStringLiteral("frmLoad"), [] { return frmLoad(); });
  FormRegistry::registerFactory(QStringLiteral("MDIPrincipal"), [] { return MDIPrincipal(); });
  FormRegistry::registerFactory(QStringLiteral("frmPedido"), [] { return frmPedido(); });
  FormRegistry::registerFactory(QStringLiteral("frmMensagem"), [] { return frmMensagem(); });
  FormRegistry::registerFactory(QStringLiteral("frmCad_Cli_Ped"), [] { return frmCad_Cli_Ped(); });
  FormRegistry::registerFactory(QStringLiteral("frmCep_Ped_Cad_Cli"), [] { return frmCep_Ped_Cad_Cli(); });
  FormRegistry::registerFactory(QStringLiteral("frmTabela_Preco"), [] { return frmTabela_Preco(); });
  FormRegistry::registerFactory(QStringLiteral("frmBackup"), [] { return frmBackup(); });
  FormRegistry::registerFactory(QStringLiteral("frmImpressora"), [] { return frmImpressora(); });
  FormRegistry::registerFactory(QStringLiteral("frmInformacoes"), [] { return frmInformacoes(); });
  FormRegistry::registerFactory(QStringLiteral("frmSincroniza"), [] { return frmSincroniza(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Sabor"), [] { return frmSelecionar_Sabor(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Sabor2"), [] { return frmSelecionar_Sabor2(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Sabor3"), [] { return frmSelecionar_Sabor3(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Sabor4"), [] { return frmSelecionar_Sabor4(); });
  FormRegistry::registerFactory(QStringLiteral("frmPagamento"), [] { return frmPagamento(); });
  FormRegistry::registerFactory(QStringLiteral("frmDesconto"), [] { return frmDesconto(); });
}
