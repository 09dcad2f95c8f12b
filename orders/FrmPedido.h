#pragma once

#include "core/PedidoDados.h"
#include "core/PedidoRascunho.h"
#include "orders/OrderFinalisation.h"
#include "platform/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace ConsultaTelefone {
struct Cliente;
}

// The order window: the client found by telephone, the item being entered,
// the items grid with the total, and the payment. The dialogs of the order
// (flavour pickers, payment, discount, message, client registration) write
// its controls through the global instance frmPedido().
class FrmPedido : public Form, public OrderWindow {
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

  QLabel* Label4 = nullptr;
  QGroupBox* Frame1 = nullptr;  // "Telefone"
  QLineEdit* mskTelefone = nullptr;
  QPushButton* btnProcurar = nullptr;
  QPushButton* Command2 = nullptr;
  QGroupBox* Frame6 = nullptr;  // "Numero do Pedido"
  QLabel* lblPedido = nullptr;
  QGroupBox* Frame7 = nullptr;  // "Data"
  QLabel* lblData = nullptr;
  QGroupBox* Frame2 = nullptr;  // "Usuário"
  QLabel* lblUsuario = nullptr;
  QLabel* lblUsu_Id = nullptr;
  QLabel* imgLocalizaPedido = nullptr;

  QLineEdit* txtNome = nullptr;
  QLineEdit* txtTipo = nullptr;
  QLineEdit* txtLogradouro = nullptr;
  QLineEdit* txtNumero = nullptr;
  QLineEdit* txtComplemento = nullptr;
  QLineEdit* txtBairro = nullptr;
  QLineEdit* txtCidade = nullptr;
  QLineEdit* txtUF = nullptr;
  QLineEdit* txtCep = nullptr;
  QPlainTextEdit* txtObservacao = nullptr;

  QPushButton* btnTrocar = nullptr;
  QLineEdit* txtProduto = nullptr;
  QLineEdit* txtPreco = nullptr;
  QLineEdit* txtQuantidade = nullptr;
  QLineEdit* txtPreco_Total = nullptr;
  QPushButton* btnNovo = nullptr;
  QPushButton* btnAdicionar = nullptr;

  QLabel* Label29 = nullptr;
  QPushButton* btnDesconto = nullptr;
  QTableWidget* fgdPedido = nullptr;

  QPushButton* btnPagamento = nullptr;
  QPushButton* btnMensagem = nullptr;
  QPushButton* btnFinalizar = nullptr;
  QPushButton* btnLimpar = nullptr;
  QLineEdit* txtFormaPagamento = nullptr;
  QLineEdit* txtValorPago = nullptr;
  QLineEdit* txtTroco = nullptr;
  QLineEdit* txtTotal = nullptr;

  QTimer* tmrBtnProcurar = nullptr;
  // Hidden: the ticket's three slices of the client's remark, and a box
  // that is only cleared and enabled.
  QLineEdit* txtOBS1 = nullptr;
  QLineEdit* txtOBS2 = nullptr;
  QLineEdit* txtOBS3 = nullptr;
  QLineEdit* txtAlergia = nullptr;

 protected:
  void Command1_Click() override;
  void imgClose_Click() override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void montaTela();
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
  int m_larguraColuna[6] = {};
};

// The global instance, loaded on first use.
FrmPedido* frmPedido();
