#pragma once

#include <QPointer>

#include "core/PedidoDados.h"
#include "platform/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class Recordset;

// The order query window: one stored order with its items, read-only. It
// cancels the order, assigns a delivery person, copies the text for the
// delivery person and prints the ticket again. The order search fills it.
class FrmConsulta_Pedido : public Form {
  Q_OBJECT
 public:
  FrmConsulta_Pedido();

  // Writes the order (a row of BuscaPedido::pedido) into the display
  // controls; txtEntregador only when comEntregador.
  void mostraPedido(const Recordset& pedido, bool comEntregador);
  // The items (rows of BuscaPedido::itens) into the grid, from row 1.
  void mostraItens(Recordset& itens);
  // The five action buttons disabled until the window closes.
  void somenteLeitura();
  // The order as the controls show it.
  PedidoDados pedidoMostrado() const;

  void btnCancelar_Click();
  void btnMsg_Click();
  void btnEntregador_Click();
  void btnProcurar_Click();
  void btnImprimir_Click();
  void LimpaPedido();
  // Prints the shown order once; false when the printer failed (reported).
  bool ImprimeCupom();

  QLabel *lblPedido = nullptr, *lblData = nullptr, *lblUsu_Id = nullptr, *lblUsuario = nullptr;
  QLineEdit* mskTelefone = nullptr;
  QLineEdit *txtNome = nullptr, *txtTipo = nullptr, *txtLogradouro = nullptr, *txtNumero = nullptr,
            *txtComplemento = nullptr, *txtBairro = nullptr, *txtCidade = nullptr, *txtUF = nullptr, *txtCep = nullptr;
  QPlainTextEdit* txtObservacao = nullptr;
  QLineEdit *txtFormaPagamento = nullptr, *txtValorPago = nullptr, *txtTroco = nullptr, *txtTotal = nullptr;
  QPlainTextEdit* txtMensagem = nullptr;
  QLineEdit* txtEntregador = nullptr;
  QLineEdit *txtOBS1 = nullptr, *txtOBS2 = nullptr, *txtOBS3 = nullptr;
  QTableWidget* fgdPedido = nullptr;
  QGroupBox *fraTelefone = nullptr, *Frame2 = nullptr, *Frame6 = nullptr, *Frame7 = nullptr;
  QPushButton *btnMsg = nullptr, *btnEntregador = nullptr, *btnImprimir = nullptr, *btnCancelar = nullptr,
              *btnProcurar = nullptr;

 private:
  void montaTela();
  void cabecalhoGrade(bool depoisDeCancelar);
  // lblPedido as an order number; false (and the not-found box) when none.
  bool numeroMostrado(qint64* numero);

  // The message as stored: the box's plain text turns its CR LF into LF,
  // which would move every 48-character slice after a line break.
  QString m_mensagem;
};

FrmConsulta_Pedido* frmConsulta_Pedido();
// The instance when it is loaded; never creates one.
FrmConsulta_Pedido* frmConsulta_PedidoCarregado();
