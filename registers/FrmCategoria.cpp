/*
 * Builds the category register on the shared RegisterForm. A static definition supplies its title,
 * table, dialogs and messages, and the constructor adds the one name box and declares it as the
 * required, unique field. Two hooks run before a change or a delete is saved: one passes the new
 * name on to the category's products, and the other refuses to delete a category that is still in
 * use. frmCategoria() keeps its window in a QPointer that is filled through globalForm.
 */
#include "registers/FrmCategoria.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/Categoria.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"

namespace {

const RegisterForm::Definition& definicaoCategoria() {
  // Static, so the returned reference stays valid for as long as the program runs.
  static const RegisterForm::Definition d{
      .name = WindowName::frmCategoria,
      .title = QStringLiteral("Categoria"),
      .titleLabel = QStringLiteral("Label7"),
      .keyTip = QStringLiteral("Codigo da Categoria"),
      .sizeTwips = QSize(8520, 4455),
      .table = Categoria::tabela(),
      .findDialog = WindowName::frmLocalizar_Categoria,
      .pickDialog = WindowName::frmSelecionar_Categoria,
      .texts =
          {
              .editarVazia = QStringLiteral("Não existe categoria cadastrada"),
              .deletarVazia = QStringLiteral("Não existem categoria cadastrada"),
              .perguntaDeletar = QStringLiteral("Deseja deletar a categoria %1 ?"),
              .deletado = QStringLiteral("A categoria %1 foi deletada com sucesso!!!"),
              .deletarCancelado = QStringLiteral(" Operação Cancelada !!!"),
              .emUso = QStringLiteral("A categoria %1 não pode ser deletada: existem produtos cadastrados nela."),
              .perguntaAlterar = QStringLiteral("Deseja alterar a Categoria %1 ?"),
              .alterarCancelado = QStringLiteral(" Operação Cancelada !!!"),
              .incluido = QStringLiteral("Categoria cadastrada com sucesso"),
              .alterado = QStringLiteral("Categoria alterada com sucesso!!!"),
          },
  };
  return d;
}

}  // namespace

FrmCategoria* frmCategoria() {
  // A QPointer turns null once the window is destroyed.
  static QPointer<FrmCategoria> p;
  return globalForm(p);
}

FrmCategoria::FrmCategoria() : RegisterForm(definicaoCategoria()) {
  txtCategoria = caixaTexto(this, "txtCategoria");
  txtCategoria->setToolTip(QStringLiteral("Categoria"));
  // Holds names of up to 50 characters.
  limitaCaracteres(txtCategoria, 50);
  Label1 = rotulo(this, QStringLiteral("Categoria"), txtCategoria);
  Label1->setObjectName(QStringLiteral("Label1"));
  grade()->addWidget(Label1, 0, 0);
  grade()->addWidget(txtCategoria, 0, 1);
  grade()->setColumnStretch(1, 1);

  using Tipo = Registro::Tipo;
  // The one box is required and unique, and it receives the focus both when adding and when
  // editing.
  declara({
      .fields = {{txtCategoria, QStringLiteral("cat_Categoria"), Tipo::Texto, KeyFilter::Family::Upper,
                  QStringLiteral("Informe a categoria !!!")}},
      .uniques = {{txtCategoria, QStringLiteral("Categoria já esta cadastrado")}},
      .nameBox = txtCategoria,
      .focusAdding = txtCategoria,
      .focusEditing = txtCategoria,
  });
  // Called last, once every field has been declared.
  Form_Load();
}

// Passes the key together with the name as typed, so products take the new name before the change
// is written.
void FrmCategoria::antesDeAlterar(qint64 chave) { Categoria::levaNomeAosProdutos(chave, txtCategoria->text()); }

// Throwing Registro::Recusa stops the delete. Three products in the category refuse it, and none
// lets it through.
void FrmCategoria::antesDeExcluir(qint64 chave) {
  // Products keep their category's name: deleting it would leave them in none.
  if (Categoria::produtosDaCategoria(chave) > 0) throw Registro::Recusa(QString(), QString());
}
