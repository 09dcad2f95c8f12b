#pragma once

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

// The controls of the order window and where they stand: the telephone, the
// client, the item being entered, the items grid, the payment. What they do
// is the order window's business (FrmPedido).
struct TelaPedido {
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

  // The least width of each grid column: its heading padded with blanks.
  int larguraColuna[6] = {};

  // Creates the controls on janela in their tab order and lays them out.
  void monta(QWidget* janela);
};
