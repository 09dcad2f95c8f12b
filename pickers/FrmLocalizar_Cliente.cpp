/*
 * Runs the client find window with statistics, starting on the telephone search. Opened from the
 * order window, choosing a client writes its telephone into the order's mskTelefone box and closes
 * the window instead of loading the register. A double-click acts only in that case.
 */
#include "pickers/FrmLocalizar_Cliente.h"

#include <QLineEdit>
#include <QPointer>

#include "core/Cliente.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"
#include "ui/ListaView.h"
#include "ui/TrataErro.h"

FrmLocalizar_Cliente* frmLocalizar_Cliente() {
  static QPointer<FrmLocalizar_Cliente> p;
  return globalForm(p);
}

FrmLocalizar_Cliente::FrmLocalizar_Cliente() : BuscaCliente(definicaoLocalizarCliente(), true) {
  Form_Load();
  // Called after Form_Load, so the window opens with only the telephone box enabled and focused.
  optTelefone_Click();
}

bool FrmLocalizar_Cliente::paraPedido() const { return Origem() == WindowName::frmPedido; }

void FrmLocalizar_Cliente::CarregaRegistro() {
  if (!paraPedido()) {
    BuscaCliente::CarregaRegistro();
    return;
  }
  trapErrors(QStringLiteral("frmLocalizar_Cliente.CarregaRegistro"), [this] {
    // The order window looks the client up by this telephone once we close.
    const int linha = lstLista->currentRow();
    // Column 2 holds the telephone. Nothing is written when the list is empty, no row is current
    // or the order window is gone, but the window closes in every case.
    if (lstLista->lista()->rowCount() > 0 && linha >= 0)
      if (QWidget* pedido = FormRegistry::instance(WindowName::frmPedido))
        defineTexto(controleDe(pedido, QStringLiteral("mskTelefone")), lstLista->text(linha, 2));
    unload();
  });
}

void FrmLocalizar_Cliente::lst_DblClick() {
  if (paraPedido()) CarregaRegistro();
}
