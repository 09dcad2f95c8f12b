#pragma once

// The names by which the main program's windows are registered, shown and
// found. FormRegistry takes a WindowName, and only the constants below make
// one, so a misspelt name does not compile instead of opening nothing.

#include <QLatin1String>
#include <QString>

// Each window's name, spelt once: the constant is named as the window.
#define FRUMENTO_WINDOW_NAMES(X)  \
  X(frmAutenticacao)              \
  X(frmLoad)                      \
  X(frmAtualizacaoEsquema)        \
  X(MDIPrincipal)                 \
  X(frmPedido)                    \
  X(frmMensagem)                  \
  X(frmCad_Cli_Ped)               \
  X(frmCep_Ped_Cad_Cli)           \
  X(frmTabela_Preco)              \
  X(frmBackup)                    \
  X(frmImpressora)                \
  X(frmInformacoes)               \
  X(frmSincroniza)                \
  X(frmSelecionar_Sabor)          \
  X(frmSelecionar_Sabor2)         \
  X(frmSelecionar_Sabor3)         \
  X(frmSelecionar_Sabor4)         \
  X(frmPagamento)                 \
  X(frmDesconto)                  \
  X(frmCategoria)                 \
  X(frmLocalizar_Categoria)       \
  X(frmSelecionar_Categoria)      \
  X(frmUsuario)                   \
  X(frmLocalizar_Usuario)         \
  X(frmSelecionar_Usuario)        \
  X(frmCliente)                   \
  X(frmLocalizar_Cliente)         \
  X(frmSelecionar_Cliente)        \
  X(frmProduto)                   \
  X(frmLocalizar_Produto)         \
  X(frmSelecionar_Produto)        \
  X(frmEntregador)                \
  X(frmLocalizar_Entregador)      \
  X(frmSelecionar_Entregador)     \
  X(frmExporta_Dados_Cliente)     \
  X(frmExporta_Dados_Pedido)      \
  X(frmExporta_Dados_Produto)     \
  X(frmRelatorio_Pedido)          \
  X(frmRelatorio_Produto)         \
  X(frmRelatorio_Cliente)         \
  X(frmRelatorio_Forma_Pagamento) \
  X(frmRelatorio_Entregador)      \
  X(frmRelatorio_Produto_Venda)   \
  X(frmConsulta_Pedido)           \
  X(frmLocalizar_Pedido)          \
  X(frmSelecionar_Entregador_Pedido)

class WindowName {
 public:
  // No window: what a menu entry without one holds; the registry finds,
  // shows and makes nothing for it.
  constexpr WindowName() = default;

#define FRUMENTO_DECLARE_WINDOW_NAME(n) static const WindowName n;
  FRUMENTO_WINDOW_NAMES(FRUMENTO_DECLARE_WINDOW_NAME)
#undef FRUMENTO_DECLARE_WINDOW_NAME

  constexpr bool isNull() const { return m_name.isNull(); }
  constexpr QLatin1String latin1() const { return m_name; }
  QString toString() const { return m_name; }
  // Where a window's name is text (its object name, a property).
  operator QString() const { return m_name; }

  friend bool operator==(WindowName a, WindowName b) { return a.m_name == b.m_name; }
  friend bool operator!=(WindowName a, WindowName b) { return !(a == b); }

 private:
  constexpr explicit WindowName(const char* name) : m_name(name) {}
  QLatin1String m_name;
};

#define FRUMENTO_DEFINE_WINDOW_NAME(n) inline constexpr WindowName WindowName::n{#n};
FRUMENTO_WINDOW_NAMES(FRUMENTO_DEFINE_WINDOW_NAME)
#undef FRUMENTO_DEFINE_WINDOW_NAME
