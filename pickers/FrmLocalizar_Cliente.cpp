#include "pickers/FrmLocalizar_Cliente.h"

#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include "core/Cliente.h"
#include "platform/FormRegistry.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {

const SearchDialog::Definition& definicao() {
  using T = Registro::Tipo;
  static const SearchDialog::Definition d{
      .name = QStringLiteral("frmLocalizar_Cliente"),
      .pick = false,
      .title = QStringLiteral("Localizar Cliente"),
      .titleLabel = QStringLiteral("Label3"),
      .frame = QStringLiteral("fraFiltro"),
      .filterLabel = QStringLiteral("(Ex: Faria Lima) Não usar Av. Rua."),
      .filterBox = QStringLiteral("mskTelefone"),
      .filterTip = QStringLiteral("Telefone do Cliente"),
      .filterKeys = std::nullopt,
      .list = QStringLiteral("lstSelecionar_Cliente"),
      .columns = {{QStringLiteral("Codigo"), QStringLiteral("Cli_ID"), 800, T::Inteiro},
                  {QStringLiteral("Nome"), QStringLiteral("cli_Nome"), 3000},
                  {QStringLiteral("Telefone"), QStringLiteral("cli_Telefone"), 1200},
                  {QStringLiteral("Endereço"), QStringLiteral("cli_Logradouro"), 3800},
                  {QStringLiteral("Nro"), QStringLiteral("cli_Numero"), 1000},
                  {QStringLiteral("Qtd.Ped."), QStringLiteral("Qtd"), 900},
                  {QStringLiteral("Desde De"), QStringLiteral("Cli_Desde"), 1000},
                  {QStringLiteral("Ult.Pedido"), QStringLiteral("Dt_UltPed"), 1100},
                  {QStringLiteral("Consumo"), QStringLiteral("SomaPedidos"), 999, T::Texto, Qt::AlignRight},
                  {QStringLiteral("Ticket Médio"), QString(), 1000, T::Texto, Qt::AlignRight}},
      .query = {QStringLiteral("TB_Cliente"), {}, {}, {}, QStringLiteral("cli_ID")},
      .notFound = QStringLiteral("Cliente não cadastrado!!!"),
      .notFoundTitle = QStringLiteral("Frumento"),
      .target = QStringLiteral("frmCliente"),
      .writes = escritasCliente(),
      .closeOnCancel = {},
      .sizeTwips = QSize(13935, 7605),
  };
  return d;
}

}  // namespace

FrmLocalizar_Cliente* frmLocalizar_Cliente() {
  static QPointer<FrmLocalizar_Cliente> p;
  return globalForm(p);
}

FrmLocalizar_Cliente::FrmLocalizar_Cliente() : BuscaCliente(definicao(), true) {
  Form_Load();
  optTelefone_Click();
}

bool FrmLocalizar_Cliente::paraPedido() const { return Origem() == QLatin1String("frmPedido"); }

void FrmLocalizar_Cliente::CarregaRegistro() {
  if (!paraPedido()) {
    BuscaCliente::CarregaRegistro();
    return;
  }
  trapErrors(QStringLiteral("frmLocalizar_Cliente.CarregaRegistro"), [this] {
    buscaAgora();
    // The order window looks the client up by this telephone once we close.
    QTreeWidgetItem* item = lstLista->currentItem();
    if (lstLista->topLevelItemCount() > 0 && item)
      if (QWidget* pedido = FormRegistry::instance(QStringLiteral("frmPedido")))
        defineTexto(controleDe(pedido, QStringLiteral("mskTelefone")), item->text(2));
    unload();
  });
}

void FrmLocalizar_Cliente::lst_DblClick() {
  if (paraPedido()) CarregaRegistro();
}
