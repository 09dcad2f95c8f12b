#include "pickers/BuscaCliente.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "core/Dados.h"
#include "platform/Clock.h"
#include "platform/KeyFilter.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"
#include "ui/TrataErro.h"

namespace {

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
    : SearchDialog(definition), m_estatisticas(estatisticas), m_espera(new QTimer(this)), m_continua(new QTimer(this)) {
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
  Label1->setBuddy(txtEndereco);

  // Three columns, each an option above its box.
  frame()->removeWidget(Label1);
  frame()->removeWidget(txtFiltro);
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
    frame()->addLayout(v, 1);
  }
  setTabOrder(mskTelefone, txtNome);
  setTabOrder(txtNome, txtEndereco);
  setTabOrder(txtEndereco, btnProcurar1);

  // Every change waits for the next key; the list is rebuilt once typing pauses.
  QObject::disconnect(txtFiltro, &QLineEdit::textChanged, this, nullptr);
  m_espera->setSingleShot(true);
  m_espera->setInterval(kEsperaBuscaMs);
  connect(m_espera, &QTimer::timeout, this, [this] { refill(); });
  m_continua->setSingleShot(true);
  m_continua->setInterval(0);
  connect(m_continua, &QTimer::timeout, this, [this] { continuaLista(); });
  connect(mskTelefone, &QLineEdit::textChanged, this, [this] { mudou(Cliente::Busca::Telefone); });
  connect(txtNome, &QLineEdit::textChanged, this, [this] { mudou(Cliente::Busca::Nome); });
  connect(txtEndereco, &QLineEdit::textChanged, this, [this] { mudou(Cliente::Busca::Endereco); });
  connect(optTelefone, &QRadioButton::clicked, this, [this] { optTelefone_Click(); });
  connect(optNome, &QRadioButton::clicked, this, [this] { optNome_Click(); });
  connect(optEndereco, &QRadioButton::clicked, this, [this] { optEndereco_Click(); });
}

void BuscaCliente::mudou(Cliente::Busca busca) {
  // The list of the whole table stops growing: a search replaces it.
  m_continua->stop();
  m_busca = busca;
  m_espera->start();
}

void BuscaCliente::buscaAgora() {
  if (!m_espera->isActive()) return;
  m_espera->stop();
  refill();
}

Cliente::Lista BuscaCliente::opcoes() const {
  Cliente::Lista o;
  o.estatisticas = m_estatisticas;
  // The pick dialog's searches leave the number out, as its list always did.
  o.numero = m_estatisticas || m_busca == Cliente::Busca::Todos;
  if (m_estatisticas) {
    // A database not yet brought to the current schema groups the orders;
    // asked once while the dialog is open.
    if (!m_temResumo) {
      AbreConexao();
      m_temResumo = Cliente::temResumo();
    }
    o.resumo = *m_temResumo;
  }
  if (m_busca == Cliente::Busca::Todos) o.limite = kLoteLista;
  return o;
}

Localizar::Sql BuscaCliente::listQuery() const {
  const QString texto = m_busca == Cliente::Busca::Telefone   ? mskTelefone->text()
                        : m_busca == Cliente::Busca::Nome     ? txtNome->text()
                        : m_busca == Cliente::Busca::Endereco ? txtEndereco->text()
                                                              : QString();
  return Cliente::lista(m_busca, texto, opcoes());
}

void BuscaCliente::refill() {
  m_continua->stop();
  SearchDialog::refill();
  if (m_busca == Cliente::Busca::Todos && lstLista->topLevelItemCount() == kLoteLista) m_continua->start();
}

void BuscaCliente::continuaLista() {
  trapErrors(objectName() + QStringLiteral(".CarregaLista"), [this] {
    const int n = lstLista->topLevelItemCount();
    if (m_busca != Cliente::Busca::Todos || n == 0) return;
    Cliente::Lista o = opcoes();
    o.apos = lstLista->topLevelItem(n - 1)->text(0).toLongLong();
    const Localizar::Sql sql = Cliente::lista(Cliente::Busca::Todos, QString(), o);
    AbreConexao();
    Recordset rs(sql.texto, sql.valores);
    QList<QTreeWidgetItem*> itens;
    itens.reserve(rs.RecordCount());
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
      auto* item = new QTreeWidgetItem;
      fillRow(item, rs);
      itens.append(item);
    }
    lstLista->addTopLevelItems(itens);
    fitColumns();
    if (itens.size() == kLoteLista) m_continua->start();
  });
}

void BuscaCliente::closeEvent(QCloseEvent* e) {
  SearchDialog::closeEvent(e);
  if (!e->isAccepted()) return;
  m_continua->stop();
  m_temResumo.reset();
}

void BuscaCliente::optTelefone_Click() {
  optTelefone->setChecked(true);
  optNome->setChecked(false);
  optEndereco->setChecked(false);
  mskTelefone->setEnabled(true);
  txtNome->setEnabled(false);
  txtEndereco->setEnabled(false);
  mskTelefone->setFocus();
}

void BuscaCliente::optNome_Click() {
  optNome->setChecked(true);
  optTelefone->setChecked(false);
  optEndereco->setChecked(false);
  txtNome->setEnabled(true);
  mskTelefone->setEnabled(false);
  txtEndereco->setEnabled(false);
  txtNome->setFocus();
}

void BuscaCliente::optEndereco_Click() {
  optEndereco->setChecked(true);
  optNome->setChecked(false);
  optTelefone->setChecked(false);
  txtEndereco->setEnabled(true);
  txtNome->setEnabled(false);
  mskTelefone->setEnabled(false);
  txtEndereco->setFocus();
}

void BuscaCliente::CarregaRegistro() {
  // Enter right after a key chooses from the list that key asks for.
  buscaAgora();
  SearchDialog::CarregaRegistro();
}

void BuscaCliente::fillRow(QTreeWidgetItem* item, const Recordset& rs) {
  using T = Registro::Tipo;
  item->setText(0, Registro::textoDoValor(T::Inteiro, rs.value(QStringLiteral("Cli_ID"))));
  item->setText(1, rs.value(QStringLiteral("cli_Nome")).toString());
  item->setText(2, rs.value(QStringLiteral("cli_Telefone")).toString());
  // A missing street type leaves the leading blank.
  item->setText(3, rs.value(QStringLiteral("cli_Tipo")).toString() + u' ' +
                       rs.value(QStringLiteral("cli_Logradouro")).toString());
  item->setText(4, rs.value(QStringLiteral("cli_Numero")).toString());
  if (!m_estatisticas) return;
  static const QColor vermelho(255, 0, 0), vermelhoEscuro(128, 0, 0);
  item->setForeground(2, vermelho);
  const QVariant qtd = rs.value(QStringLiteral("Qtd"));
  const QVariant desde = rs.value(QStringLiteral("Cli_Desde"));
  const QVariant soma = rs.value(QStringLiteral("SomaPedidos"));
  item->setText(5, qtd.isNull() ? QString() : qtd.toString());
  item->setText(6, Cliente::dataPedido(desde));
  item->setText(7, Cliente::dataPedido(rs.value(QStringLiteral("Dt_UltPed"))));
  item->setText(8, Cliente::consumo(soma));
  item->setText(9, Cliente::ticketMedio(qtd, soma));
  item->setTextAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
  item->setTextAlignment(9, Qt::AlignRight | Qt::AlignVCenter);
  if (!Cliente::poucosPedidos(qtd)) return;
  item->setForeground(5, vermelho);
  if (!Cliente::clienteNovo(qtd, desde, Clock::today())) return;
  QFont negrito = item->font(6);
  negrito.setBold(true);
  for (int c : {6, 7}) {
    item->setForeground(c, vermelhoEscuro);
    item->setFont(c, negrito);
  }
  for (int c : {5, 6, 7}) item->setToolTip(c, QStringLiteral("Cliente Novo. Pesquisa de Satisfação."));
}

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

const SearchDialog::Definition& definicaoLocalizarCliente() {
  using T = Registro::Tipo;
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
      .closeOnCancel = {},
      .sizeTwips = QSize(13935, 7605),
  };
  return d;
}
