#pragma once

// The names by which the main program's windows are registered, shown and
// found (FormRegistry): every caller uses these constants, so a misspelt name
// does not compile instead of opening nothing.

#include <QLatin1String>

namespace WindowName {

inline constexpr QLatin1String frmAutenticacao("frmAutenticacao");
inline constexpr QLatin1String frmLoad("frmLoad");
inline constexpr QLatin1String MDIPrincipal("MDIPrincipal");
inline constexpr QLatin1String frmPedido("frmPedido");
inline constexpr QLatin1String frmMensagem("frmMensagem");
inline constexpr QLatin1String frmCad_Cli_Ped("frmCad_Cli_Ped");
inline constexpr QLatin1String frmCep_Ped_Cad_Cli("frmCep_Ped_Cad_Cli");
inline constexpr QLatin1String frmTabela_Preco("frmTabela_Preco");
inline constexpr QLatin1String frmBackup("frmBackup");
inline constexpr QLatin1String frmImpressora("frmImpressora");
inline constexpr QLatin1String frmInformacoes("frmInformacoes");
inline constexpr QLatin1String frmSincroniza("frmSincroniza");
inline constexpr QLatin1String frmSelecionar_Sabor("frmSelecionar_Sabor");
inline constexpr QLatin1String frmSelecionar_Sabor2("frmSelecionar_Sabor2");
inline constexpr QLatin1String frmSelecionar_Sabor3("frmSelecionar_Sabor3");
inline constexpr QLatin1String frmSelecionar_Sabor4("frmSelecionar_Sabor4");
inline constexpr QLatin1String frmPagamento("frmPagamento");
inline constexpr QLatin1String frmDesconto("frmDesconto");
inline constexpr QLatin1String frmCategoria("frmCategoria");
inline constexpr QLatin1String frmLocalizar_Categoria("frmLocalizar_Categoria");
inline constexpr QLatin1String frmSelecionar_Categoria("frmSelecionar_Categoria");
inline constexpr QLatin1String frmUsuario("frmUsuario");
inline constexpr QLatin1String frmLocalizar_Usuario("frmLocalizar_Usuario");
inline constexpr QLatin1String frmSelecionar_Usuario("frmSelecionar_Usuario");
inline constexpr QLatin1String frmCliente("frmCliente");
inline constexpr QLatin1String frmLocalizar_Cliente("frmLocalizar_Cliente");
inline constexpr QLatin1String frmSelecionar_Cliente("frmSelecionar_Cliente");
inline constexpr QLatin1String frmProduto("frmProduto");
inline constexpr QLatin1String frmLocalizar_Produto("frmLocalizar_Produto");
inline constexpr QLatin1String frmSelecionar_Produto("frmSelecionar_Produto");
inline constexpr QLatin1String frmEntregador("frmEntregador");
inline constexpr QLatin1String frmLocalizar_Entregador("frmLocalizar_Entregador");
inline constexpr QLatin1String frmSelecionar_Entregador("frmSelecionar_Entregador");
inline constexpr QLatin1String frmExporta_Dados_Cliente("frmExporta_Dados_Cliente");
inline constexpr QLatin1String frmExporta_Dados_Pedido("frmExporta_Dados_Pedido");
inline constexpr QLatin1String frmExporta_Dados_Produto("frmExporta_Dados_Produto");
inline constexpr QLatin1String frmRelatorio_Pedido("frmRelatorio_Pedido");
inline constexpr QLatin1String frmRelatorio_Produto("frmRelatorio_Produto");
inline constexpr QLatin1String frmRelatorio_Cliente("frmRelatorio_Cliente");
inline constexpr QLatin1String frmRelatorio_Forma_Pagamento("frmRelatorio_Forma_Pagamento");
inline constexpr QLatin1String frmRelatorio_Entregador("frmRelatorio_Entregador");
inline constexpr QLatin1String frmRelatorio_Produto_Venda("frmRelatorio_Produto_Venda");
inline constexpr QLatin1String frmConsulta_Pedido("frmConsulta_Pedido");
inline constexpr QLatin1String frmLocalizar_Pedido("frmLocalizar_Pedido");
inline constexpr QLatin1String frmSelecionar_Entregador_Pedido("frmSelecionar_Entregador_Pedido");

}  // namespace WindowName
