/*
 * Category pick dialog made wholly from its shared definition; the accessor keeps it in a QPointer
 * that clears on destruction.
 */
#include "pickers/FrmSelecionar_Categoria.h"

#include <QPointer>

#include "pickers/DefinicoesCategoria.h"
#include "platform/FormRegistry.h"

FrmSelecionar_Categoria* frmSelecionar_Categoria() {
  static QPointer<FrmSelecionar_Categoria> p;
  return globalForm(p);
}

FrmSelecionar_Categoria::FrmSelecionar_Categoria() : SearchDialog(definicaoSelecionarCategoria()) { Form_Load(); }
