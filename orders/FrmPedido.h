#pragma once

#include "core/PedidoDados.h"
#include "core/PedidoRascunho.h"
#include "orders/OrderFinalisation.h"
#include "orders/TelaPedido.h"
#include "platform/Form.h"

namespace ConsultaTelefone {
struct Cliente;
}

// The order window: the client found by telephone, the item being entered,
// the items grid with the total, and the payment. The dialogs of the order
// (flavour pickers, payment, discount, message, client registration) write
// its controls through the global instance frmPedido().
class FrmPedido : public Form, public OrderWindow, public TelaPedido {
  Q_OBJECT
 public:
  FrmPedido();

  // "&Finalizar": stores the order, prints its ticket and puts the kitchen
  // message on the clipboard.
  void btnFinalizar_Click();

  // What the finalisation reads and does on this window.
  PedidoDados pedido() const override { return pedidoDados(); }
  void showOrderNumber(const QString& number) override;
  void openFlavourPicker() override { mostraPrimeiroSabor(); }
  void openPayment() override { btnPagamento_Click(); }
  void clearOrder() override { LimpaPedido(); }
  bool productWaiting() const override;
  void focusAdd() override;

  // Clears the window for the next call.
  void LimpaPedido();
  // The order as the window shows it.
  PedidoDados pedidoDados() const;
  // The items and the total behind the grid and txtTotal.
  PedidoRascunho& rascunho() { return m_pedido; }
  const PedidoRascunho& rascunho() const { return m_pedido; }

  // Client lookup by the number in mskTelefone.
  void btnProcurar_Click();
  void btnAdicionar_Click();

 protected:
  void Command1_Click() override;
  void imgClose_Click() override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The controls' signals and events to the rules below.
  void liga();
  void Form_Load();
  void Form_Unload();
  void fecha();
  void DesabilitaItem();
  void HabilitaCliente();

  void procura();
  void clienteEncontrado(const ConsultaTelefone::Cliente& c, const QString& numero);
  void ofereceTaxa(const QString& numero);
  void naoCadastrado();
  void prontoParaItens();

  void btnLimpar_Click();
  void btnNovo_Click();
  // The first flavour picker, modal, as finalisation shows it for an order
  // without items.
  void mostraPrimeiroSabor();
  // Back from a modal picker: this window active again, the focus in the
  // quantity with its text selected.
  void retomaTeclado();
  void focoNaQuantidade();
  void btnTrocar_Click();
  void btnMensagem_Click();
  // The message window has closed, however it was closed.
  void mensagemFechada();
  void btnDesconto_Click();
  void btnPagamento_Click();
  void imgLocalizaPedido_DblClick();
  void txtNome_LostFocus();
  void mskTelefone_GotFocus();
  void txtQuantidade_Change(bool digitado);
  void linhaTotal();
  void txtPreco_LostFocus();
  void regraAdicionar();
  void fgdPedido_DblClick(int row);

  // The grid and the total box show the draft.
  void mostraGrade();
  void mostraTotal();
  // Each column wide enough for its heading and its texts.
  void ajustaColunas();

  PedidoRascunho m_pedido;
  bool m_mostrandoTotal = false;
  bool m_quantidadeDigitada = false;
  // The open message window belongs to the order on screen (the order
  // was not cleared since it opened).
  bool m_mensagemDoPedido = false;
};

// The global instance, loaded on first use.
FrmPedido* frmPedido();
