/*
 * Builds the client search dialog that the find and pick windows share. It places three filter
 * boxes in columns inside the base dialog's frame. It fills the list a page at a time from SQL
 * chosen by the box that last changed. It supplies cell text and statistics highlighting, and it
 * copies the chosen row into the register's controls. Each box's textChanged stores its search
 * column in m_busca and calls refill, which captures the options and text and hands the list a
 * closure that works out narrowing and counting against the list's own connection.
 */
#include "pickers/BuscaCliente.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Dados.h"
#include "platform/Clock.h"
#include "platform/KeyFilter.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/ListaView.h"
#include "ui/TrataErro.h"

namespace {

// Makes a bold option button with its own text color. Auto-exclusivity is off because the three
// options share fraFiltro as parent and each click handler below sets all three checked states
// itself.
QRadioButton* opcao(QWidget* pai, const char* nome, const QString& legenda) {
  auto* o = new QRadioButton(legenda, pai);
  o->setObjectName(QString::fromLatin1(nome));
  o->setAutoExclusive(false);
  QFont f = o->font();
  f.setBold(true);
  o->setFont(f);
  QPalette p = o->palette();
  p.setColor(QPalette::WindowText, QColor(62, 57, 206));
  o->setPalette(p);
  return o;
}

}  // namespace

// Lists, in write order, each result column and the register control that receives it. The code
// comes first as an integer, then the eleven pairs below with no type given, then the birth date
// as a date, then e-mail and remarks.
QList<SearchDialog::Write> escritasCliente() {
  using T = Registro::Tipo;
  const char* const textos[][2] = {{"cli_Nome", "txtNome"},
                                   {"cli_Telefone", "mskTelefone"},
                                   {"cli_RG", "txtRG"},
                                   {"cli_Tipo", "cboTipo"},
                                   {"cli_Logradouro", "txtLogradouro"},
                                   {"cli_Numero", "txtNumero"},
                                   {"cli_Complemento", "txtComplemento"},
                                   {"cli_Bairro", "txtBairro"},
                                   {"cli_Cidade", "txtCidade"},
                                   {"cli_UF", "cboUF"},
                                   {"cli_CEP", "mskCEP"}};
  QList<SearchDialog::Write> w{{QStringLiteral("Cli_ID"), QStringLiteral("txtCodigo"), T::Inteiro}};
  for (const auto& t : textos) w.append({QString::fromLatin1(t[0]), QString::fromLatin1(t[1])});
  w.append({QStringLiteral("cli_Data_Nasc"), QStringLiteral("mskData_Nasc"), T::Data});
  w.append({QStringLiteral("cli_Email"), QStringLiteral("txtEmail")});
  w.append({QStringLiteral("cli_Observacao"), QStringLiteral("txtObservacao")});
  return w;
}

BuscaCliente::BuscaCliente(const Definition& definition, bool estatisticas)
    : SearchDialog(definition), m_estatisticas(estatisticas) {
  // mskTelefone is the base's txtFiltro itself, so whatever the base does with its filter box also
  // happens to the telephone box.
  mskTelefone = txtFiltro;
  txtNome = caixaTexto(fraFiltro, "txtNome");
  txtEndereco = caixaTexto(fraFiltro, "txtEndereco");
  optTelefone = opcao(fraFiltro, "optTelefone", QStringLiteral("Telefone"));
  optNome = opcao(fraFiltro, "optNome", QStringLiteral("Nome"));
  optEndereco = opcao(fraFiltro, "optEndereco", QStringLiteral("Endereço"));
  fraFiltro->setAutoFillBackground(true);
  QPalette p = fraFiltro->palette();
  p.setColor(QPalette::Window, QColor(181, 205, 250));
  fraFiltro->setPalette(p);
  // Label1 carries the definition's filter caption, the street example, so its buddy becomes the
  // street box and it is placed beside the street option below.
  Label1->setBuddy(txtEndereco);

  // Three columns, each an option above its box.
  frame()->removeWidget(Label1);
  // Both widgets are only detached from the frame's layout, not destroyed, and are added again
  // inside the columns built below.
  frame()->removeWidget(txtFiltro);
  // One entry per column, left to right; only the street column has a caption, and a null dica
  // skips it.
  const struct {
    QRadioButton* opcao;
    QLineEdit* caixa;
    QLabel* dica;
  } colunas[] = {{optTelefone, mskTelefone, nullptr}, {optNome, txtNome, nullptr}, {optEndereco, txtEndereco, Label1}};
  for (const auto& c : colunas) {
    auto* v = new QVBoxLayout;
    auto* topo = new QHBoxLayout;
    topo->addWidget(c.opcao);
    if (c.dica) topo->addWidget(c.dica);
    topo->addStretch();
    v->addLayout(topo);
    v->addWidget(c.caixa);
    // Stretch factor 1 on each column makes the three share the frame's spare width evenly.
    frame()->addLayout(v, 1);
  }
  // Tab order runs telephone, name, street, then the search button.
  setTabOrder(mskTelefone, txtNome);
  setTabOrder(txtNome, txtEndereco);
  setTabOrder(txtEndereco, btnProcurar1);

  // Each box lists by its own column.
  QObject::disconnect(txtFiltro, &QLineEdit::textChanged, this, nullptr);
  // The box last typed into decides the search, whatever option is checked, because its lambda
  // stores its column before listing.
  connect(mskTelefone, &QLineEdit::textChanged, this, [this] { mudou(Cliente::Busca::Telefone); });
  connect(txtNome, &QLineEdit::textChanged, this, [this] { mudou(Cliente::Busca::Nome); });
  connect(txtEndereco, &QLineEdit::textChanged, this, [this] { mudou(Cliente::Busca::Endereco); });
  connect(optTelefone, &QRadioButton::clicked, this, [this] { optTelefone_Click(); });
  connect(optNome, &QRadioButton::clicked, this, [this] { optNome_Click(); });
  connect(optEndereco, &QRadioButton::clicked, this, [this] { optEndereco_Click(); });
}

// m_busca must be stored before refill, since refill, opcoes and textoBusca all read it.
void BuscaCliente::mudou(Cliente::Busca busca) {
  m_busca = busca;
  refill();
}

Cliente::Lista BuscaCliente::opcoes() const {
  Cliente::Lista o;
  o.estatisticas = m_estatisticas;
  // The pick dialog's searches leave the number out, as its list always did.
  o.numero = m_estatisticas || m_busca == Cliente::Busca::Todos;
  return o;
}

QString BuscaCliente::textoBusca() const {
  switch (m_busca) {
    case Cliente::Busca::Telefone:
      return mskTelefone->text();
    case Cliente::Busca::Nome:
      return txtNome->text();
    case Cliente::Busca::Endereco:
      return txtEndereco->text();
    case Cliente::Busca::Todos:
      break;
  }
  return {};
}

// Gives the first page's SQL without the resumo, trechos and percorreChave that refill works out
// against the connection.
Localizar::Sql BuscaCliente::listQuery() const { return Cliente::lista(m_busca, textoBusca(), opcoes()); }

void BuscaCliente::refill() {
  // Errors are handled by trapErrors under the name objectName + ".CarregaLista". The connection
  // is opened before the list reloads.
  trapErrors(objectName() + QStringLiteral(".CarregaLista"), [this] {
    AbreConexao();
    // Options, search and text are copied now because the closure runs later, when the boxes may
    // have changed again.
    const Cliente::Lista opcoesDaLista = opcoes();
    const Cliente::Busca busca = m_busca;
    const QString texto = textoBusca();
    // How the search is narrowed is decided with its first page, over the
    // connection given.
    lstLista->lista()->reload(ListaSql::Abertura([=, chave = leChave()](const QString& conexao) {
      // The chave taken from leChave() when the closure was built is called with the connection
      // before any query runs on it.
      chave(conexao);
      Cliente::Lista o = opcoesDaLista;
      // A database not yet brought to the current schema groups the orders.
      o.resumo = o.estatisticas && Cliente::temResumo(conexao);
      // trechos is decided per connection from the search and its text.
      o.trechos = Cliente::trechos(busca, texto, conexao);
      // Key-walking is chosen only for a telephone search not narrowed by trechos. Cliente::muitos
      // is queried only when both of those hold, because && stops at the first false.
      o.percorreChave = !o.trechos && busca == Cliente::Busca::Telefone && Cliente::muitos(busca, texto, conexao);
      // The first page is opened by key, in the order that Cliente::ordemLista gives for this
      // search and these options.
      ListaSql::Inicio i = ListaSql::openByKey(Cliente::lista(busca, texto, o), Cliente::ordemLista(busca, o), conexao);
      // Counted without the statistics, which do not change how many there are.
      i.fonte.conta = [contagem = Cliente::contagem(busca, texto, o.trechos)](const QString& cn) {
        // The count SQL is built once per opening, outside this lambda. The lambda runs it on
        // whatever connection the list passes and reads its single value as a 64-bit number.
        return ValorUnico(contagem.texto, contagem.valores, cn).toLongLong();
      };
      return i;
    }));
  });
}

// Checks only the telephone option, enables only its box and focuses it. The other boxes keep
// their text but are disabled. Nothing is listed again here, because only a change of a box's text
// lists.
void BuscaCliente::optTelefone_Click() {
  optTelefone->setChecked(true);
  optNome->setChecked(false);
  optEndereco->setChecked(false);
  mskTelefone->setEnabled(true);
  txtNome->setEnabled(false);
  txtEndereco->setEnabled(false);
  mskTelefone->setFocus();
}

// Same as optTelefone_Click, for the name box.
void BuscaCliente::optNome_Click() {
  optNome->setChecked(true);
  optTelefone->setChecked(false);
  optEndereco->setChecked(false);
  txtNome->setEnabled(true);
  mskTelefone->setEnabled(false);
  txtEndereco->setEnabled(false);
  txtNome->setFocus();
}

// Same as optTelefone_Click, for the street box.
void BuscaCliente::optEndereco_Click() {
  optEndereco->setChecked(true);
  optNome->setChecked(false);
  optTelefone->setChecked(false);
  txtEndereco->setEnabled(true);
  txtNome->setEnabled(false);
  mskTelefone->setEnabled(false);
  txtEndereco->setFocus();
}

// Column numbers follow the definition's ten columns: 0 code, 1 name, 2 telephone, 3 street, 4
// number, 5 order count, 6 client since, 7 last order, 8 consumption, 9 average ticket. Outside
// the statistics dialog only the display text is given.
QVariant BuscaCliente::celula(const LinhaLista& linha, int coluna, int role) const {
  using T = Registro::Tipo;
  static const QColor vermelho(255, 0, 0), vermelhoEscuro(128, 0, 0);
  // Asked for each role of each cell drawn or measured: the others at once.
  if (role != Qt::DisplayRole &&
      (!m_estatisticas || (role != Qt::ForegroundRole && role != Qt::FontRole && role != Qt::ToolTipRole)))
    return {};
  // Qtd and Cli_Desde are read only when statistics are shown; otherwise they stay null and feed
  // none of the rules below.
  const QVariant qtd = m_estatisticas ? linha.value(QStringLiteral("Qtd")) : QVariant();
  const QVariant desde = m_estatisticas ? linha.value(QStringLiteral("Cli_Desde")) : QVariant();
  if (role == Qt::DisplayRole) {
    switch (coluna) {
      case 0:
        return Registro::textoDoValor(T::Inteiro, linha.value(QStringLiteral("Cli_ID")));
      case 1:
        return linha.value(QStringLiteral("cli_Nome")).toString();
      case 2:
        return linha.value(QStringLiteral("cli_Telefone")).toString();
      case 3:
        // A missing street type leaves the leading blank.
        return linha.value(QStringLiteral("cli_Tipo")).toString() + u' ' +
               linha.value(QStringLiteral("cli_Logradouro")).toString();
      case 4:
        return linha.value(QStringLiteral("cli_Numero")).toString();
      case 5:
        // A null count shows as an empty cell rather than 0.
        return qtd.isNull() ? QString() : qtd.toString();
      case 6:
        return Cliente::dataPedido(desde);
      case 7:
        return Cliente::dataPedido(linha.value(QStringLiteral("Dt_UltPed")));
      case 8:
        return Cliente::consumo(linha.value(QStringLiteral("SomaPedidos")));
      case 9:
        // The average ticket has no result column of its own; it is worked out from the count and
        // the order total.
        return Cliente::ticketMedio(qtd, linha.value(QStringLiteral("SomaPedidos")));
      default:
        return {};
    }
  }
  if (!m_estatisticas) return {};
  const bool poucos = Cliente::poucosPedidos(qtd);
  // novo can be true only for columns 5 to 7 and only when poucosPedidos holds.
  // Cliente::clienteNovo, checked against Clock's today, is evaluated only after both of those
  // pass.
  const bool novo =
      poucos && (coluna == 6 || coluna == 7 || coluna == 5) && Cliente::clienteNovo(qtd, desde, Clock::today());
  switch (role) {
    case Qt::ForegroundRole:
      // The telephone is always red in the statistics dialog. The count turns red when orders are
      // few. Example: a client with few orders who is not new gets a red count and plain dates; a
      // new one also gets dark red, bold dates.
      if (coluna == 2 || (coluna == 5 && poucos)) return vermelho;
      if ((coluna == 6 || coluna == 7) && novo) return vermelhoEscuro;
      return {};
    case Qt::FontRole:
      if ((coluna == 6 || coluna == 7) && novo) {
        QFont negrito = lstLista->font();
        negrito.setBold(true);
        return negrito;
      }
      return {};
    case Qt::ToolTipRole:
      // Only columns 5 to 7 can show the tooltip, since novo is false for every other column.
      if (novo) return QStringLiteral("Cliente Novo. Pesquisa de Satisfação.");
      return {};
    default:
      return {};
  }
}

// For each Write in the definition, a null value writes its ifNull text and any other value is
// formatted by the Write's type. The control is looked up by name in the target window.
void BuscaCliente::writeRecord(QWidget* target, const Recordset& rs) {
  for (const Write& w : definition().writes) {
    const QVariant v = rs.value(w.column);
    const QString texto = v.isNull() ? w.ifNull : Registro::textoDoValor(w.type, v);
    QWidget* c = controleDe(target, w.control);
    // The register's lists also take a text they do not hold.
    if (auto* lista = qobject_cast<QComboBox*>(c); lista && lista->isEditable())
      lista->setEditText(texto);
    else
      defineTexto(c, texto);
  }
}

// Built on the first call as a function-local static and returned by reference; escritasCliente
// runs once, during that build.
const SearchDialog::Definition& definicaoLocalizarCliente() {
  using T = Registro::Tipo;
  // The ten columns match the column numbers celula switches on. The last has no result column,
  // since celula works it out from Qtd and SomaPedidos.
  static const SearchDialog::Definition d{
      .name = WindowName::frmLocalizar_Cliente,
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
                  {QStringLiteral("Nome"), QStringLiteral("cli_Nome"), 3000, T::Texto, Qt::AlignLeft, true},
                  {QStringLiteral("Telefone"), QStringLiteral("cli_Telefone"), 1200},
                  {QStringLiteral("Endereço"), QStringLiteral("cli_Logradouro"), 3800, T::Texto, Qt::AlignLeft, true},
                  {QStringLiteral("Nro"), QStringLiteral("cli_Numero"), 1000},
                  {QStringLiteral("Qtd.Ped."), QStringLiteral("Qtd"), 900},
                  {QStringLiteral("Desde De"), QStringLiteral("Cli_Desde"), 1000},
                  {QStringLiteral("Ult.Pedido"), QStringLiteral("Dt_UltPed"), 1100},
                  {QStringLiteral("Consumo"), QStringLiteral("SomaPedidos"), 999, T::Texto, Qt::AlignRight},
                  {QStringLiteral("Ticket Médio"), QString(), 1000, T::Texto, Qt::AlignRight}},
      .query = {QStringLiteral("TB_Cliente"), {}, {}, {}, QStringLiteral("cli_ID")},
      .notFound = QStringLiteral("Cliente não cadastrado!!!"),
      .notFoundTitle = QStringLiteral("Frumento"),
      .target = WindowName::frmCliente,
      .writes = escritasCliente(),
      .showsTarget = true,
      .closeOnCancel = {},
      .sizeTwips = QSize(13935, 7605),
  };
  return d;
}
