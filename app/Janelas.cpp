#include "app/Janelas.h"

#include "followup/FrmConsulta_Pedido.h"
#include "followup/FrmLocalizar_Pedido.h"
#include "followup/FrmSelecionar_Entregador_Pedido.h"
#include "orders/FrmCad_Cli_Ped.h"
#include "orders/FrmCep_Ped_Cad_Cli.h"
#include "orders/FrmDesconto.h"
#include "orders/FrmMensagem.h"
#include "orders/FrmPagamento.h"
#include "orders/FrmPedido.h"
#include "orders/FrmSelecionar_Sabor.h"
#include "orders/FrmTabela_Preco.h"
#include "pickers/FrmLocalizar_Categoria.h"
#include "pickers/FrmLocalizar_Cliente.h"
#include "pickers/FrmLocalizar_Entregador.h"
#include "pickers/FrmLocalizar_Produto.h"
#include "pickers/FrmLocalizar_Usuario.h"
#include "pickers/FrmSelecionar_Categoria.h"
#include "pickers/FrmSelecionar_Cliente.h"
#include "pickers/FrmSelecionar_Entregador.h"
#include "pickers/FrmSelecionar_Produto.h"
#include "pickers/FrmSelecionar_Usuario.h"
#include "platform/FormRegistry.h"
#include "registers/FrmCategoria.h"
#include "registers/FrmCliente.h"
#include "registers/FrmEntregador.h"
#include "registers/FrmProduto.h"
#include "registers/FrmUsuario.h"
#include "reports/FrmExporta_Dados_Cliente.h"
#include "reports/FrmExporta_Dados_Pedido.h"
#include "reports/FrmExporta_Dados_Produto.h"
#include "reports/FrmRelatorio_Cliente.h"
#include "reports/FrmRelatorio_Entregador.h"
#include "reports/FrmRelatorio_Forma_Pagamento.h"
#include "reports/FrmRelatorio_Pedido.h"
#include "reports/FrmRelatorio_Produto.h"
#include "reports/FrmRelatorio_Produto_Venda.h"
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
  FormRegistry::registerFactory(QStringLiteral("frmCategoria"), [] { return frmCategoria(); });
  FormRegistry::registerFactory(QStringLiteral("frmLocalizar_Categoria"), [] { return frmLocalizar_Categoria(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Categoria"), [] { return frmSelecionar_Categoria(); });
  FormRegistry::registerFactory(QStringLiteral("frmUsuario"), [] { return frmUsuario(); });
  FormRegistry::registerFactory(QStringLiteral("frmLocalizar_Usuario"), [] { return frmLocalizar_Usuario(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Usuario"), [] { return frmSelecionar_Usuario(); });
  FormRegistry::registerFactory(QStringLiteral("frmCliente"), [] { return frmCliente(); });
  FormRegistry::registerFactory(QStringLiteral("frmLocalizar_Cliente"), [] { return frmLocalizar_Cliente(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Cliente"), [] { return frmSelecionar_Cliente(); });
  FormRegistry::registerFactory(QStringLiteral("frmProduto"), [] { return frmProduto(); });
  FormRegistry::registerFactory(QStringLiteral("frmLocalizar_Produto"), [] { return frmLocalizar_Produto(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Produto"), [] { return frmSelecionar_Produto(); });
  FormRegistry::registerFactory(QStringLiteral("frmEntregador"), [] { return frmEntregador(); });
  FormRegistry::registerFactory(QStringLiteral("frmLocalizar_Entregador"), [] { return frmLocalizar_Entregador(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Entregador"), [] { return frmSelecionar_Entregador(); });
  FormRegistry::registerFactory(QStringLiteral("frmExporta_Dados_Cliente"), [] { return frmExporta_Dados_Cliente(); });
  FormRegistry::registerFactory(QStringLiteral("frmExporta_Dados_Pedido"), [] { return frmExporta_Dados_Pedido(); });
  FormRegistry::registerFactory(QStringLiteral("frmExporta_Dados_Produto"), [] { return frmExporta_Dados_Produto(); });
  FormRegistry::registerFactory(QStringLiteral("frmRelatorio_Pedido"), [] { return frmRelatorio_Pedido(); });
  FormRegistry::registerFactory(QStringLiteral("frmRelatorio_Produto"), [] { return frmRelatorio_Produto(); });
  FormRegistry::registerFactory(QStringLiteral("frmRelatorio_Cliente"), [] { return frmRelatorio_Cliente(); });
  FormRegistry::registerFactory(QStringLiteral("frmRelatorio_Forma_Pagamento"),
                                [] { return frmRelatorio_Forma_Pagamento(); });
  FormRegistry::registerFactory(QStringLiteral("frmRelatorio_Entregador"), [] { return frmRelatorio_Entregador(); });
  FormRegistry::registerFactory(QStringLiteral("frmRelatorio_Produto_Venda"),
                                [] { return frmRelatorio_Produto_Venda(); });
  FormRegistry::registerFactory(QStringLiteral("frmConsulta_Pedido"), [] { return frmConsulta_Pedido(); });
  FormRegistry::registerFactory(QStringLiteral("frmLocalizar_Pedido"), [] { return frmLocalizar_Pedido(); });
  FormRegistry::registerFactory(QStringLiteral("frmSelecionar_Entregador_Pedido"),
                                [] { return frmSelecionar_Entregador_Pedido(); });
}
