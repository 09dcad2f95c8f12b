/*
 * Holds the category find and pick tables. The find table is a static built on the first call. The
 * pick table is a one-time copy of it that changes the name, pick flag, title, frame, key filter,
 * cancel list and size.
 */
#include "pickers/DefinicoesCategoria.h"

#include "core/Categoria.h"
#include "platform/WindowNames.h"

const SearchDialog::Definition& definicaoLocalizarCategoria() {
  static const SearchDialog::Definition d{
      .name = WindowName::frmLocalizar_Categoria,
      .pick = false,
      .title = QStringLiteral("Localizar Categoria"),
      .titleLabel = QStringLiteral("Label7"),
      .frame = QStringLiteral("fraUsuario"),
      .filterLabel = QStringLiteral("Filtro por Categoria"),
      .filterBox = QStringLiteral("txtCategoria"),
      .filterTip = QStringLiteral("Categoria"),
      .filterKeys = KeyFilter::Family::Upper,
      .list = QStringLiteral("lstSelecionar_Categoria"),
      .columns = {{QStringLiteral("Codigo"), QStringLiteral("cat_ID"), 1000, Registro::Tipo::Inteiro},
                  {QStringLiteral("Categoria"), QStringLiteral("cat_Categoria"), 4700, Registro::Tipo::Texto,
                   Qt::AlignLeft, true}},
      .query = Categoria::consulta(),
      .notFound = QStringLiteral("Categoria não cadastrada!!!"),
      .notFoundTitle = QStringLiteral("Categoria"),
      .target = WindowName::frmCategoria,
      .writes = {{QStringLiteral("cat_ID"), QStringLiteral("txtCodigo"), Registro::Tipo::Inteiro},
                 {QStringLiteral("cat_Categoria"), QStringLiteral("txtCategoria")}},
      .sizeTwips = QSize(6360, 4440),
  };
  return d;
}

const SearchDialog::Definition& definicaoSelecionarCategoria() {
  // An immediately invoked lambda builds the copy once, on the first call. That call also builds
  // the find table, and both functions then return references to statics that outlive every
  // dialog.
  static const SearchDialog::Definition d = [] {
    SearchDialog::Definition s = definicaoLocalizarCategoria();
    s.name = WindowName::frmSelecionar_Categoria;
    s.pick = true;
    s.title = QStringLiteral("Selecionar Categoria");
    s.frame = QStringLiteral("fraCategoria");
    // The pick dialog's box takes the Search key family, where the find dialog's takes Upper.
    s.filterKeys = KeyFilter::Family::Search;
    s.closeOnCancel = {QStringLiteral("fraCodigo"), QStringLiteral("txtCategoria")};
    s.sizeTwips = QSize(6375, 4455);
    return s;
  }();
  return d;
}
