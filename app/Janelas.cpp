/*
 * Registers with FormRegistry, under each WindowName constant, a factory lambda that calls the
 * accessor of the same name, which is why every form header is included here. Each lambda holds
 * its call unevaluated, so registration only stores factories and no accessor runs until the
 * registry invokes one. main calls registraJanelas once, before the login opener is set and before
 * Main() runs, so every name listed here has its factory before Main() can ask for a window by
 * name.
 */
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
#include "platform/WindowNames.h"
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

// Each entry pairs a name with the accessor of the same name; pairing a name with another window's
// accessor would still compile and hand out the wrong window under that name. Adding a window
// takes three steps that must agree: its header included above, its constant in WindowName, and an
// entry here.
void registraJanelas() {
  // One line per window: FormRegistry::registerFactory(WindowName::frmX, [] { return frmX(); });
  FormRegistry::registerFactory(WindowName::frmAutenticacao, [] { return frmAutenticacao(); });
  FormRegistry::registerFactory(WindowName::frmLoad, [] { return frmLoad(); });
  FormRegistry::registerFactory(WindowName::MDIPrincipal, [] { return MDIPrincipal(); });
  FormRegistry::registerFactory(WindowName::frmPedido, [] { return frmPedido(); });
  FormRegistry::registerFactory(WindowName::frmMensagem, [] { return frmMensagem(); });
  FormRegistry::registerFactory(WindowName::frmCad_Cli_Ped, [] { return frmCad_Cli_Ped(); });
  FormRegistry::registerFactory(WindowName::frmCep_Ped_Cad_Cli, [] { return frmCep_Ped_Cad_Cli(); });
  FormRegistry::registerFactory(WindowName::frmTabela_Preco, [] { return frmTabela_Preco(); });
  FormRegistry::registerFactory(WindowName::frmBackup, [] { return frmBackup(); });
  FormRegistry::registerFactory(WindowName::frmImpressora, [] { return frmImpressora(); });
  FormRegistry::registerFactory(WindowName::frmInformacoes, [] { return frmInformacoes(); });
  FormRegistry::registerFactory(WindowName::frmSincroniza, [] { return frmSincroniza(); });
  // frmSelecionar_Sabor and its three numbered siblings are four distinct names, each bound to its
  // own accessor; a lookup by one of them calls only that accessor.
  FormRegistry::registerFactory(WindowName::frmSelecionar_Sabor, [] { return frmSelecionar_Sabor(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Sabor2, [] { return frmSelecionar_Sabor2(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Sabor3, [] { return frmSelecionar_Sabor3(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Sabor4, [] { return frmSelecionar_Sabor4(); });
  FormRegistry::registerFactory(WindowName::frmPagamento, [] { return frmPagamento(); });
  FormRegistry::registerFactory(WindowName::frmDesconto, [] { return frmDesconto(); });
  FormRegistry::registerFactory(WindowName::frmCategoria, [] { return frmCategoria(); });
  FormRegistry::registerFactory(WindowName::frmLocalizar_Categoria, [] { return frmLocalizar_Categoria(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Categoria, [] { return frmSelecionar_Categoria(); });
  FormRegistry::registerFactory(WindowName::frmUsuario, [] { return frmUsuario(); });
  FormRegistry::registerFactory(WindowName::frmLocalizar_Usuario, [] { return frmLocalizar_Usuario(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Usuario, [] { return frmSelecionar_Usuario(); });
  FormRegistry::registerFactory(WindowName::frmCliente, [] { return frmCliente(); });
  FormRegistry::registerFactory(WindowName::frmLocalizar_Cliente, [] { return frmLocalizar_Cliente(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Cliente, [] { return frmSelecionar_Cliente(); });
  FormRegistry::registerFactory(WindowName::frmProduto, [] { return frmProduto(); });
  FormRegistry::registerFactory(WindowName::frmLocalizar_Produto, [] { return frmLocalizar_Produto(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Produto, [] { return frmSelecionar_Produto(); });
  FormRegistry::registerFactory(WindowName::frmEntregador, [] { return frmEntregador(); });
  FormRegistry::registerFactory(WindowName::frmLocalizar_Entregador, [] { return frmLocalizar_Entregador(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Entregador, [] { return frmSelecionar_Entregador(); });
  // The export and report windows follow the same pattern, one entry per window, so a window added
  // under reports/ gets a factory only once it has its own line here.
  FormRegistry::registerFactory(WindowName::frmExporta_Dados_Cliente, [] { return frmExporta_Dados_Cliente(); });
  FormRegistry::registerFactory(WindowName::frmExporta_Dados_Pedido, [] { return frmExporta_Dados_Pedido(); });
  FormRegistry::registerFactory(WindowName::frmExporta_Dados_Produto, [] { return frmExporta_Dados_Produto(); });
  FormRegistry::registerFactory(WindowName::frmRelatorio_Pedido, [] { return frmRelatorio_Pedido(); });
  FormRegistry::registerFactory(WindowName::frmRelatorio_Produto, [] { return frmRelatorio_Produto(); });
  FormRegistry::registerFactory(WindowName::frmRelatorio_Cliente, [] { return frmRelatorio_Cliente(); });
  FormRegistry::registerFactory(WindowName::frmRelatorio_Forma_Pagamento,
                                [] { return frmRelatorio_Forma_Pagamento(); });
  FormRegistry::registerFactory(WindowName::frmRelatorio_Entregador, [] { return frmRelatorio_Entregador(); });
  FormRegistry::registerFactory(WindowName::frmRelatorio_Produto_Venda, [] { return frmRelatorio_Produto_Venda(); });
  // frmSelecionar_Entregador_Pedido is a name distinct from frmSelecionar_Entregador above, each
  // bound to its own accessor, so the two never stand in for each other.
  FormRegistry::registerFactory(WindowName::frmConsulta_Pedido, [] { return frmConsulta_Pedido(); });
  FormRegistry::registerFactory(WindowName::frmLocalizar_Pedido, [] { return frmLocalizar_Pedido(); });
  FormRegistry::registerFactory(WindowName::frmSelecionar_Entregador_Pedido,
                                [] { return frmSelecionar_Entregador_Pedido(); });
}
