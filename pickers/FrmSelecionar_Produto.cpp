#include "pickers/FrmSelecionar_Produto.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/FormRegistry.h"
#include "ui/ListaView.h"

FrmSelecionar_Produto* frmSelecionar_Produto() {
  static QPointer<FrmSelecionar_Produto> p;
  return globalForm(p);
}

FrmSelecionar_Produto::FrmSelecionar_Produto() : DialogoProduto(definicaoSelecionarProduto()) {
  // The category list first, with the focus; then the name, the list.
  setTabOrder(cboCategoria, txtFiltro);
  setTabOrder(txtFiltro, lstLista);
  setTabOrder(lstLista, btnProcurar1);
  setTabOrder(btnProcurar1, Command1);
  cboCategoria->setFocus();
  carrega();
}
