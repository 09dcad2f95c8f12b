/*
 * Provides the single category find window, made on demand through globalForm, and builds it from
 * the find table before running Form_Load.
 */
#include "pickers/FrmLocalizar_Categoria.h"

#include <QPointer>

#include "pickers/DefinicoesCategoria.h"
#include "platform/FormRegistry.h"

FrmLocalizar_Categoria* frmLocalizar_Categoria() {
  static QPointer<FrmLocalizar_Categoria> p;
  return globalForm(p);
}

FrmLocalizar_Categoria::FrmLocalizar_Categoria() : SearchDialog(definicaoLocalizarCategoria()) { Form_Load(); }
