/*
 * Holds the delivery-person find and pick tables and the helper that writes a chosen person into
 * the register. The find table is a static built on the first call. The pick table copies it and
 * changes the name, pick flag, title, cancel list and size. escreveEntregador clears the
 * register's telephone mask and then runs the write it is handed.
 */
#include "pickers/DefinicoesEntregador.h"

#include <QLineEdit>

#include "core/Entregador.h"
#include "platform/WindowNames.h"

const SearchDialog::Definition& definicaoLocalizarEntregador() {
  using Tipo = Registro::Tipo;
  static const SearchDialog::Definition d{
      .name = WindowName::frmLocalizar_Entregador,
      .pick = false,
      .title = QStringLiteral("Localizar Entregador"),
      .titleLabel = QStringLiteral("Label3"),
      .frame = QStringLiteral("fraNome"),
      .filterLabel = QStringLiteral("Filtro por Nome"),
      .filterBox = QStringLiteral("txtNome"),
      .filterTip = QStringLiteral("Nome"),
      .filterKeys = std::nullopt,
      .filterBackground = 0xC0FFFF,
      .list = QStringLiteral("lstSelecionar_Entregador"),
      .columns = {{QStringLiteral("Codigo"), QStringLiteral("ent_ID"), 900, Tipo::Inteiro},
                  {QStringLiteral("Nome"), QStringLiteral("ent_Nome"), 3200, Tipo::Texto, Qt::AlignLeft, true},
                  {QStringLiteral("Telefone"), QStringLiteral("ent_Telefone"), 1600}},
      .query = Entregador::consulta(),
      .notFound = QStringLiteral("Entregador não cadastrado!!!"),
      .notFoundTitle = QStringLiteral("Frumento"),
      .target = WindowName::frmEntregador,
      .writes = {{QStringLiteral("ent_ID"), QStringLiteral("txtCodigo"), Tipo::Inteiro},
                 {QStringLiteral("ent_Nome"), QStringLiteral("txtNome")},
                 {QStringLiteral("ent_Telefone"), QStringLiteral("mskTelefone")},
                 {QStringLiteral("ent_Data"), QStringLiteral("lblData"), Tipo::Data},
                 {QStringLiteral("ent_Observacao"), QStringLiteral("txtObservacao")}},
      .sizeTwips = QSize(6360, 4440),
  };
  return d;
}

const SearchDialog::Definition& definicaoSelecionarEntregador() {
  static const SearchDialog::Definition d = [] {
    // The copy keeps the find table's frame, filter box, key filter, columns and writes unchanged.
    SearchDialog::Definition s = definicaoLocalizarEntregador();
    s.name = WindowName::frmSelecionar_Entregador;
    s.pick = true;
    s.title = QStringLiteral("Selecionar Entregador");
    s.closeOnCancel = {QStringLiteral("fraCodigo"), QStringLiteral("fraData"), QStringLiteral("fraTelefone"),
                       QStringLiteral("txtNome"), QStringLiteral("txtObservacao")};
    s.sizeTwips = QSize(6375, 4455);
    return s;
  }();
  return d;
}

// The register's children are searched by name. A missing telephone box, or one with no mask,
// leaves the register as it is and the write still runs.
void escreveEntregador(QWidget* registro, const std::function<void()>& escreve) {
  if (auto* telefone = registro->findChild<QLineEdit*>(QStringLiteral("mskTelefone")))
    if (!telefone->inputMask().isEmpty()) telefone->setInputMask(QString());
  escreve();
}
