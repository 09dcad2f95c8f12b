#pragma once

#include <QList>

#include "platform/Form.h"

class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// How the order is paid: one of nine methods picked by its picture. Money
// takes the amount received, typed or added up from banknote and coin
// pictures, and works out the change; cards and the cheque pay the exact
// total; "Outros" takes the method's name. The result goes into the order
// window's payment boxes.
class FrmPagamento : public Form {
  Q_OBJECT
 public:
  FrmPagamento();

  // The method pictures and their highlight boxes, in the order of
  // Pagamento::metodos().
  QList<QLabel*> imagens;
  QList<QFrame*> caixas;
  QLabel* lblValor = nullptr;
  QLineEdit* txtPagamento = nullptr;
  QPushButton* btnOk = nullptr;
  QLabel* lblOutros = nullptr;
  QLineEdit* txtOutros = nullptr;
  QPushButton* btnOutros = nullptr;
  QGroupBox* frmNotas = nullptr;
  QList<QLabel*> imgNota;  // banknotes 0 to 4, coins 5 to 9

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void montaTela();
  void abertura();
  void destaca(int metodo);
  void linhaDinheiro(bool visivel);
  void linhaOutros(bool visivel);
  void metodo_Click(int metodo);
  void marcaFoco(QLabel* imagem, bool focada);
  // A key on a method picture: Space and Enter choose it as a click does,
  // the arrows move to the next picture. False: not one of these.
  bool teclaNaImagem(int metodo, const QKeyEvent* k);
  void imgNota_Click(int index);
  void btnOk_Click();
  void btnOutros_Click();

  bool m_aberta = false;
};

// The global instance, loaded on first use.
FrmPagamento* frmPagamento();
