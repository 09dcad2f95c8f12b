#include "pickers/FrmLocalizar_Produto.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "ui/ListaView.h"

FrmLocalizar_Produto* frmLocalizar_Produto() {
  static QPointer<FrmLocalizar_Produto> p;
  return globalForm(p);
}

FrmLocalizar_Produto::FrmLocalizar_Produto() : DialogoProduto(definicaoLocalizarProduto()) {
  // The name box first, with the focus; then Procurar, the category list.
  setTabOrder(txtFiltro, btnProcurar1);
  setTabOrder(btnProcurar1, cboCategoria);
  setTabOrder(cboCategoria, Command1);
  setTabOrder(Command1, lstLista);
  txtFiltro->setFocus();
  carrega();
}

void FrmLocalizar_Produto::writeRecord(QWidget* target, const Recordset& rs) {
  DialogoProduto::writeRecord(target, rs);
  // The register's list gains the product's category and shows it.
  const QVariant categoria = rs.value(QStringLiteral("pro_Categoria"));
  auto* lista = target->findChild<QComboBox*>(QStringLiteral("cboCategoria"));
  if (!lista) return;
  if (categoria.isNull()) {
    lista->setCurrentIndex(-1);
    return;
  }
  lista->addItem(categoria.toString());
  lista->setCurrentIndex(lista->count() - 1);
}
