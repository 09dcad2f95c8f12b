/*
 * Client pick dialog built from a copy of the client find definition, reworked as a pick: its own
 * name, title, columns, closed controls and size. Its cancel adds one step to the base one.
 */
#include "pickers/FrmSelecionar_Cliente.h"

#include <QPointer>
#include <QPushButton>

#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"

namespace {

const SearchDialog::Definition& definicao() {
  using T = Registro::Tipo;
  // Built once, on the first call, and shared by every later construction.
  static const SearchDialog::Definition d = [] {
    SearchDialog::Definition s = definicaoLocalizarCliente();
    s.name = WindowName::frmSelecionar_Cliente;
    s.pick = true;
    s.title = QStringLiteral("Selecionar Cliente");
    // The base reads the chosen row again by the text of column 0, so Cli_ID stays first; name and
    // address are the columns that stretch.
    s.columns = {{QStringLiteral("Codigo"), QStringLiteral("Cli_ID"), 800, T::Inteiro},
                 {QStringLiteral("Nome"), QStringLiteral("cli_Nome"), 3000, T::Texto, Qt::AlignLeft, true},
                 {QStringLiteral("Telefone"), QStringLiteral("cli_Telefone"), 1200},
                 {QStringLiteral("Endereço"), QStringLiteral("cli_Logradouro"), 4000, T::Texto, Qt::AlignLeft, true},
                 {QStringLiteral("Nro"), QStringLiteral("cli_Numero"), 800}};
    // A cancelled pick disables each of these register controls, looked up by name.
    s.closeOnCancel = {
        QStringLiteral("fraCodigo"),    QStringLiteral("fraTelefone"),    QStringLiteral("txtNome"),
        QStringLiteral("txtRG"),        QStringLiteral("cboTipo"),        QStringLiteral("txtLogradouro"),
        QStringLiteral("txtNumero"),    QStringLiteral("txtComplemento"), QStringLiteral("txtBairro"),
        QStringLiteral("txtCidade"),    QStringLiteral("cboUF"),          QStringLiteral("mskCEP"),
        QStringLiteral("mskData_Nasc"), QStringLiteral("txtEmail"),       QStringLiteral("txtObservacao")};
    s.sizeTwips = QSize(9975, 6285);
    return s;
  }();
  return d;
}

}  // namespace

FrmSelecionar_Cliente* frmSelecionar_Cliente() {
  static QPointer<FrmSelecionar_Cliente> p;
  return globalForm(p);
}

// No search mode on opening: all three boxes take what is typed.
FrmSelecionar_Cliente::FrmSelecionar_Cliente() : BuscaCliente(definicao(), false) { Form_Load(); }

void FrmSelecionar_Cliente::cancel(bool byPicture) {
  // The base cancel runs first: it unloads the dialog, puts the register's buttons back to idle
  // and closes the listed controls. With byPicture it also enables Procurar.
  BuscaCliente::cancel(byPicture);
  // The close picture also closes the register's postal-code lookup.
  if (!byPicture) return;
  if (QWidget* registro = FormRegistry::find(definition().target))
    if (auto* cep = registro->findChild<QPushButton*>(QStringLiteral("btnCep"))) cep->setEnabled(false);
}
