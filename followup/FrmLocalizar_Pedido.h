#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/BuscaPedido.h"
#include "platform/Form.h"
#include "platform/WindowNames.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class ListaView;

// The order search: orders by date, telephone, client name or number,
// newest first; the chosen one opens in the order query window. Opened by
// the order window (Origem "frmPedido") it is the client's order history:
// telephone search only, with the summary rows and the products the client
// orders most.
class FrmLocalizar_Pedido : public Form {
  Q_OBJECT
  Q_PROPERTY(QString Origem READ Origem WRITE setOrigem)
  Q_PROPERTY(QString Telefone READ Telefone WRITE setTelefone)

 public:
  FrmLocalizar_Pedido();

  QString Origem() const { return m_origem; }
  void setOrigem(const QString& origem) { m_origem = origem; }
  QString Telefone() const { return m_telefone; }
  void setTelefone(const QString& telefone) { m_telefone = telefone; }

  // The load runs when the window is first shown, once the opener has set
  // Origem and Telefone.
  void setVisible(bool visible) override;

  void CarregaRegistro();
  // The choose, once the keys typed before it have chosen the row.
  void escolhe();
  bool historico() const { return m_origem == WindowName::frmPedido; }

  QGroupBox* fraPedido = nullptr;
  QRadioButton *optData_Pedido = nullptr, *optTelefone = nullptr, *optNome_Cliente = nullptr,
               *optNumero_Pedido = nullptr;
  QLineEdit *mskData_Pedido = nullptr, *mskTelefone = nullptr, *txtNome_Cliente = nullptr, *txtNumero_Pedido = nullptr;
  QPushButton* btnProcurar1 = nullptr;
  ListaView* lstSelecionar_Pedido = nullptr;
  QGroupBox* frmTop = nullptr;
  QTreeWidget* lstTopProdutosPedidos = nullptr;

 protected:
  void Command1_Click() override { fecha(); }
  void imgClose_Click() override { fecha(); }
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void montaTela();
  void Form_Load();
  void escolhe(QRadioButton* opcao);
  void buscaData();
  void buscaTelefone();
  // Lists the search's orders, read as they are scrolled to; in the
  // history the summary rows follow the last one.
  // tambem: more to read with the first page, over its connection.
  void preencheLista(const BuscaPedido::Paginas& paginas, bool resumo, std::function<void(const QString&)> tambem = {});
  void mostraTopProdutos();
  std::shared_ptr<QList<QStringList>> m_topProdutos;  // filled away from the screen
  void fecha();

  QString m_origem;
  QString m_telefone;
  bool m_carregado = false;
};

FrmLocalizar_Pedido* frmLocalizar_Pedido();
