#pragma once

#include <QPixmap>

#include "core/Sabores.h"
#include "platform/Form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A flavour picker: lists the products, filtered by category and by a
// search text, and hands the chosen one to the order window. The four
// pickers form a chain: a ticked entry keeps that flavour and opens the
// next picker on top; an entry chosen without a tick ends the chain with
// the item made of the flavours so far. The last picker has no check boxes,
// so an item has at most four flavours.
class FrmSelecionar_Sabor : public Form {
  Q_OBJECT
 public:
  static constexpr int kUltimo = 4;

  // posicao: the place in the chain, 1 to 4.
  explicit FrmSelecionar_Sabor(int posicao);
  int posicao() const { return m_k; }

  QGroupBox* fraProduto = nullptr;
  QComboBox* cboCategoria = nullptr;
  QLineEdit* txtProduto = nullptr;
  QPushButton* btnProcurar1 = nullptr;
  QTreeWidget* lstProduto = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;  // none in the last picker

 protected:
  void Command1_Click() override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  struct Variante;
  static const Variante& variante(int k);

  void montaTela();
  void Form_Load();
  void Form_Unload();
  void CarregaCategorias();
  void selecionaCategoria(const QString& categoria);
  void cboCategoria_Click();
  void txtProduto_Change();
  void mostra(const QList<Sabores::Produto>& produtos);
  void btnProcurar1_Click();
  void lstProduto_ItemCheck();
  void Label4_Click();
  void SelecionaSabor();
  void semPreco(QTreeWidgetItem* item);
  void HabilitaItem();

  const int m_k;
  const Variante& m_v;
  QPixmap m_fundo;
  bool m_semEventos = false;  // the program is filling or unticking the list
};

// The four pickers' global instances, loaded on first use.
FrmSelecionar_Sabor* frmSelecionar_Sabor();
FrmSelecionar_Sabor* frmSelecionar_Sabor2();
FrmSelecionar_Sabor* frmSelecionar_Sabor3();
FrmSelecionar_Sabor* frmSelecionar_Sabor4();
