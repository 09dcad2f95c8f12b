/*
 * The program's main window: a maximised frame with a strip of picture buttons, an MDI client area
 * with a background picture, a zero-height strip holding the caller-ID button, a menu bar and a
 * status bar. Menus are built from tables of Entrada records: each item either calls a member
 * handler or, after an optional rights check, opens a window by name through the form registry,
 * and atualizaDisponibilidade enables only the items whose window has a registered factory. The
 * one instance lives in a static QPointer, created on demand by MDIPrincipal(). A close request
 * hides the window through MainWindowTray, while m_saida ends the program. Changing user locks the
 * window and the icon until abreSessao.
 */
#include "shell/MdiPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/Autoridade.h"
#include "core/Configuracao.h"
#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/ProgramasExternos.h"
#include "core/Texto.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/FormRegistry.h"
#include "platform/LockKeys.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/TypeAhead.h"
#include "platform/WindowNames.h"
#include "shell/Atualizacao.h"
#include "shell/FrmAutenticacao.h"
#include "shell/FrontWindowOnClose.h"
#include "shell/IdentificacaoChamadas.h"
#include "shell/LoneAltMenuBar.h"
#include "shell/MainWindowTray.h"
#include "shell/TonaviBoxX.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"
#include "ui/VerificaAutoridade.h"

namespace {

// Holds the one main window; the QPointer turns null when that window is destroyed, so
// MDIPrincipal() then builds a new one.
QPointer<MdiPrincipal>& instancia() {
  static QPointer<MdiPrincipal> p;
  return p;
}

// executa shows kSuficiente only for UsuariosSuficiente entries; every other check, including the
// picture button's and the reports', uses kSufuciente.
const QString kSuficiente = QStringLiteral("Voce não tem autoridade suficiente para executar essa ação");
const QString kSufuciente = QStringLiteral("Voce não tem autoridade sufuciente para executar essa ação");
const QString kFrumento = QStringLiteral("Frumento");

// The client area with the configured background picture, scaled to cover
// it.
class AreaFundo : public QMdiArea {
 public:
  // Mouse tracking on the viewport makes plain moves over the client area reach
  // MdiPrincipal::eventFilter, which puts every picture button back at rest.
  explicit AreaFundo(QWidget* parent) : QMdiArea(parent) {
    setBackground(QColor(0x6b, 0x5a, 0x4e));
    viewport()->setMouseTracking(true);
  }

  // False (and no picture) when the file cannot be read as a picture.
  bool carrega(const QString& arquivo) {
    // All three are cleared first, so a failed load leaves no picture: paintEvent draws only while
    // m_arquivo is set.
    m_svg.reset();
    m_imagem = QImage();
    m_arquivo.clear();
    // The reader is chosen by extension: ".svg" in any case goes to the SVG renderer, and any
    // other name goes to QImageReader.
    if (arquivo.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
      auto svg = std::make_unique<QSvgRenderer>(arquivo);
      if (!svg->isValid()) return false;
      m_svg = std::move(svg);
    } else {
      QImageReader leitor(arquivo);
      m_imagem = leitor.read();
      if (m_imagem.isNull()) return false;
    }
    // Set only after a successful read, since this is the field that paintEvent and arquivo()
    // test.
    m_arquivo = arquivo;
    viewport()->update();
    return true;
  }
  QString arquivo() const { return m_arquivo; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The base paint comes first, so the picture lies over the area's background colour.
    QMdiArea::paintEvent(e);
    if (m_arquivo.isEmpty()) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = m_svg ? QSizeF(m_svg->defaultSize()) : QSizeF(m_imagem.size());
    // An SVG without a default size, or an empty image, has nothing to scale from.
    if (natural.isEmpty()) return;
    // Scales to cover the whole viewport and crops what overflows. For example, a 200x100 picture
    // in an 800x600 viewport becomes 1200x600, placed at x = (800-1200)/2 = -200, so 200 pixels
    // are cut from each side.
    const QSizeF alvo = natural.scaled(viewport()->size(), Qt::KeepAspectRatioByExpanding);
    const QRectF onde(QPointF((viewport()->width() - alvo.width()) / 2, (viewport()->height() - alvo.height()) / 2),
                      alvo);
    if (m_svg)
      m_svg->render(&p, onde);
    else
      p.drawImage(onde, m_imagem);
  }

 private:
  std::unique_ptr<QSvgRenderer> m_svg;
  QImage m_imagem;
  QString m_arquivo;
};

// The highlighted picture of an image-menu button: the same picture on a
// lit, rounded plate.
QPixmap realcado(const QPixmap& normal, const QSize& tamanho) {
  // The plate is drawn first and the picture is centred on it; the result always has the size
  // tamanho, whatever the picture's size.
  QPixmap pm(tamanho);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xf2, 0xb1, 0x3c), 1.5));
  p.setBrush(QColor(255, 236, 190, 220));
  // Inset by half the 1.5 pen width, so the whole stroke stays inside the pixmap.
  p.drawRoundedRect(QRectF(0.75, 0.75, tamanho.width() - 1.5, tamanho.height() - 1.5), 5, 5);
  p.drawPixmap((tamanho.width() - normal.width()) / 2, (tamanho.height() - normal.height()) / 2, normal);
  return pm;
}

QPixmap figuraBotao(const QString& icone, int lado) {
  // A name starting with ':' is a resource path, rendered as SVG at lado by lado. Any other name
  // is looked up as a theme icon, which gives an empty pixmap when the theme lacks it.
  if (icone.startsWith(u':')) {
    QPixmap pm(lado, lado);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QSvgRenderer(icone).render(&p, QRectF(0, 0, lado, lado));
    return pm;
  }
  return QIcon::fromTheme(icone).pixmap(lado, lado);
}

// Keeps every top-level dialog in front of the main window: one shown
// without a parent is otherwise transient for Qt's hidden group leader, and
// a window manager then lets the main window cover it (a find dialog behind
// it, out of sight, maybe with the keyboard). Set before the dialog is
// mapped, which is when the window manager reads it.
class DialogosNaFrente : public QObject {
 public:
  // The filter goes on qApp, so it sees the Show event of every widget in the program.
  explicit DialogosNaFrente(QWidget* principal) : QObject(principal), m_principal(principal) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Returns false on every path: it never consumes an event and only sets the transient parent.
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (w == m_principal || !w->isWindow() || w->windowType() != Qt::Dialog) return false;
    QWindow* janela = w->windowHandle();
    // A dialog that already has a transient parent keeps it.
    if (janela && !janela->transientParent()) {
      // winId makes the main window's native window exist, so windowHandle() below is not null.
      m_principal->winId();
      janela->setTransientParent(m_principal->windowHandle());
    }
    return false;
  }

 private:
  QWidget* m_principal;
};

// The caller's number without the control's end mark: 9 digits from a text
// of 14 characters, else 8.
QString numeroDoChamador(const QString& n) {
  // For a 14-character text, right(10) drops the first four characters and left(9) the last one,
  // which leaves characters 5 to 13. For any other length it keeps the eight characters before the
  // last one; for a 10-character text that is characters 2 to 9.
  if (n.size() == 14) return n.right(10).left(9);
  return n.right(9).left(8);
}

}  // namespace

// The right that executa checks before opening an entry's window; Nenhuma opens it without a
// check.
enum class Verificacao { Nenhuma, Usuarios, UsuariosSuficiente, Relatorios };

// One menu item. In executa acao takes precedence over janela, and adiciona adds an entry with
// neither as a disabled item.
struct MdiPrincipal::Entrada {
  const char* nome = nullptr;  // nullptr: a separator line
  const char* legenda = nullptr;
  const char* atalho = nullptr;
  WindowName janela = {};  // the window it opens, by name; null: none
  bool modal = false;
  Verificacao verificacao = Verificacao::Nenhuma;
  void (MdiPrincipal::*acao)() = nullptr;
};

// The QPointer set here is what MDIPrincipal() returns, even while this constructor is still
// running.
MdiPrincipal::MdiPrincipal() {
  // Known before its load: a box of the load lets the splash run on, and
  // the splash then shows this window instead of making a second one.
  instancia() = this;
  setObjectName(WindowName::MDIPrincipal);
  setWindowTitle(QStringLiteral("Frumento - Menu Principal"));
  setWindowIcon(QIcon(QStringLiteral(":/figuras/pizza.svg")));
  // The size used when the window leaves its maximised state.
  resize(1024, 700);
  setWindowState(Qt::WindowMaximized);
  // Registered so that lookups by name find it; the destructor removes it again.
  FormRegistry::add(this);

  auto* corpo = new QWidget(this);
  auto* layout = new QVBoxLayout(corpo);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Picture1 = new QWidget(corpo);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  // The height is given in twips and converted to pixels, as are the picture-button sizes.
  Picture1->setFixedHeight(735 / kTwipsPerPixel);
  Picture1->setAttribute(Qt::WA_StyledBackground);
  Picture1->setStyleSheet(
      QStringLiteral("#Picture1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff6e6, stop:1 #f0d9b5);"
                     " border-bottom: 1px solid #b9925a; }"));
  mdiArea = new AreaFundo(corpo);
  mdiArea->setObjectName(QStringLiteral("MDIClient"));
  // The registers, the order window and its companions and the order query
  // live in this area.
  Form::setChildArea(mdiArea);
  // Moves over the viewport reach eventFilter, which rests every picture button.
  mdiArea->viewport()->installEventFilter(this);
  Picture2 = new QWidget(corpo);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  // With zero height Picture2, and the Command1 button inside it, take no room on screen.
  Picture2->setFixedHeight(0);
  // Caller numbers from the plug-in control arrive in tonaviBoxX1_OnCallerNumber.
  tonaviBoxX1 = new TonaviBoxX(this);
  tonaviBoxX1->setObjectName(QStringLiteral("tonaviBoxX1"));
  connect(tonaviBoxX1, &TonaviBoxX::OnCallerNumber, this, &MdiPrincipal::tonaviBoxX1_OnCallerNumber);
  Command1 = new QPushButton(QStringLiteral("&J"), Picture2);
  Command1->setObjectName(QStringLiteral("Command1"));
  connect(Command1, &QPushButton::clicked, this, &MdiPrincipal::Command1_Click);
  layout->addWidget(Picture1);
  layout->addWidget(mdiArea, 1);
  layout->addWidget(Picture2);
  setCentralWidget(corpo);
  // Set before criaMenus, so that menuBar() there returns this bar rather than building a plain
  // QMenuBar.
  setMenuBar(new LoneAltMenuBar(this));

  // The order matters: atualizaDisponibilidade reads m_acoesJanela and m_botoes, which criaMenus
  // and criaBarraImagens fill.
  criaMenus();
  criaBarraImagens();
  criaBarraStatus();
  atualizaDisponibilidade();

  // Every close request hides the window in the notification area.
  m_saida.setSteps({[this] { tonaviBoxX1->ClosePlugIn(); }, {}, [] { EncerraPrograma(); }});
  // The tray helper gets m_saida so that a session end runs it and a close after it goes through.
  m_bandeja = new MainWindowTray(this, &m_saida);
  new DialogosNaFrente(this);
  new FrontWindowOnClose(this);

  // Runs last, because it writes status panel 2 and ticks a menu item that both already exist by
  // then.
  MDIForm_Load();
}

MdiPrincipal::~MdiPrincipal() { FormRegistry::remove(this); }

void MdiPrincipal::criaMenus() {
  using V = Verificacao;
  // janela builds an entry that opens a window; acao builds one that calls a handler; sep, with
  // every field null, becomes a separator.
  const auto janela = [](const char* nome, const char* legenda, const char* atalho, WindowName j, bool modal = false,
                         V v = V::Nenhuma) { return Entrada{nome, legenda, atalho, j, modal, v, nullptr}; };
  const auto acao = [](const char* nome, const char* legenda, const char* atalho, void (MdiPrincipal::*a)()) {
    return Entrada{nome, legenda, atalho, {}, false, V::Nenhuma, a};
  };
  const Entrada sep{};

  struct Menu {
    const char* nome;
    const char* legenda;
    QList<Entrada> itens;
  };
  // The list order is the order of the titles on the menu bar and of the items in each menu.
  const QList<Menu> menus = {
      {"mnuCad",
       "&Cadastro",
       {janela("mnuCliente", "&Cliente", "F2", WindowName::frmCliente),
        janela("mnuPedido", "&Pedido", "F3", WindowName::frmPedido),
        janela("mnuProduto", "P&roduto", "F4", WindowName::frmProduto), sep,
        janela("mnuCad_Cat", "C&ategoria", "F5", WindowName::frmCategoria), sep,
        janela("mnuUsuario", "&Usuário", "F6", WindowName::frmUsuario, false, V::UsuariosSuficiente),
        janela("mnuCadEntregador", "&Entregador", "F7", WindowName::frmEntregador)}},
      // Each title has a letter of its own: Alt+C is Cadastro's and Alt+U
      // Usuário's, so Consulta and Utilitários take their second letters.
      {"mnuCon",
       "C&onsulta",
       {janela("mnuCon_Cli", "&Cliente", nullptr, WindowName::frmLocalizar_Cliente),
        janela("mnuCon_Ped", "&Pedido", "Ctrl+F3", WindowName::frmLocalizar_Pedido),
        janela("mnuCon_Pro", "P&roduto", nullptr, WindowName::frmLocalizar_Produto), sep,
        janela("mnuCon_Cat", "C&ategoria", nullptr, WindowName::frmLocalizar_Categoria), sep,
        janela("mnuConUsu", "Usuário", nullptr, WindowName::frmLocalizar_Usuario, false, V::Usuarios),
        janela("mnuConEntregador", "&Entregador", nullptr, WindowName::frmLocalizar_Entregador),
        janela("mnuConTabelaPreco", "&Tabela de Preços", "F12", WindowName::frmTabela_Preco)}},
      {"mnuUti",
       "U&tilitários",
       {janela("mnuExp_Cli", "Exportar Dados &Cliente", nullptr, WindowName::frmExporta_Dados_Cliente, true,
               V::Relatorios),
        janela("mnuExp_Ped", "Exportar Dados &Pedido", nullptr, WindowName::frmExporta_Dados_Pedido, true,
               V::Relatorios),
        janela("mnuExp_Pro", "Exportar Dados P&roduto", nullptr, WindowName::frmExporta_Dados_Produto, true,
               V::Relatorios),
        sep, acao("mnuUti_Blo", "&Bloco de Notas", "Ctrl+B", &MdiPrincipal::mnuUti_Blo_Click),
        // Alt+C is the client export's.
        acao("mnuUti_Cal", "Ca&lculadora", "Ctrl+C", &MdiPrincipal::mnuUti_Cal_Click), sep,
        janela("mnuUti_Bac", "B&ackup do Sistema", nullptr, WindowName::frmBackup),
        janela("mnuBackupOnLine", "Backup OnLine", nullptr, WindowName::frmSincroniza, true),
        acao("mnuAlertaAniversariante", "Alerta de Aniversariantes", nullptr,
             &MdiPrincipal::mnuAlertaAniversariante_Click),
        janela("mnuUti_Imp", "Impressora", nullptr, WindowName::frmImpressora, true)}},
      {"mnuRel", "&Relatórios", {}},
      {"mnuUsu", "&Usuário", {acao("mnuUsu_Tro", "&Trocar Usuário", nullptr, &MdiPrincipal::mnuUsu_Tro_Click)}},
      {"mnuAju",
       "&Ajuda",
       {janela("mnuAju_Inf", "&Informações do Sistema", nullptr, WindowName::frmInformacoes, true),
        acao("mnuAju_Aju", "&Ajuda do Sistema", "F1", &MdiPrincipal::mnuAju_Aju_Click), sep,
        acao("mnuProcuraAtualizacao", "&Procurar Atualizações", nullptr, &MdiPrincipal::mnuProcuraAtualizacao_Click)}},
      {"mnuSai", "&Sair", {acao("mnuSai_Enc", "&Encerrar Sistema", "Ctrl+F4", &MdiPrincipal::mnuSai_Enc_Click)}},
  };

  for (const Menu& m : menus) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.legenda));
    menu->setObjectName(QString::fromLatin1(m.nome));
    for (const Entrada& e : m.itens) adiciona(menu, e);
    // mnuRel is kept for its submenus and for the check run each time it opens.
    if (QLatin1String(m.nome) == QLatin1String("mnuRel")) mnuRel = menu;
  }

  // Relatórios: its own check runs when it opens; a menu cannot refuse to
  // open, so its items follow the result, and each item checks again.
  const QList<Menu> relatorios = {
      {"mnuRel_Ped",
       "&Pedidos",
       {janela("mnu_Rel_Ped_Todos_Pedidos", "&Todos Pedidos", nullptr, WindowName::frmRelatorio_Pedido, false,
               V::Relatorios),
        janela("mnu_Rel_Ped_Forma_Pagamento", "Forma de &Pagamento", nullptr, WindowName::frmRelatorio_Forma_Pagamento,
               false, V::Relatorios),
        janela("mnu_Rel_Ped_Entregador", "Entregador", nullptr, WindowName::frmRelatorio_Entregador, false,
               V::Relatorios)}},
      {"mnu_Rel_Cli",
       "&Clientes",
       {janela("mnu_Rel_Cli_Todos_Clietes", "Todos Clientes", nullptr, WindowName::frmRelatorio_Cliente, false,
               V::Relatorios)}},
      {"mnuRel_Pro",
       "P&rodutos",
       {janela("mnuRel_Pro_Produtos_Vendidos", "&Produtos Vendidos", nullptr, WindowName::frmRelatorio_Produto_Venda,
               false, V::Relatorios),
        janela("mnuRel_Pro_Todos_Produtos", "&Todos Produtos", nullptr, WindowName::frmRelatorio_Produto, false,
               V::Relatorios)}},
  };
  // Report actions are collected in m_acoesRelatorio, so atualizaDisponibilidade also gates them
  // on m_relatoriosPermitidos; these lists hold no separators, so no null action is appended.
  for (const Menu& s : relatorios) {
    QMenu* sub = mnuRel->addMenu(QString::fromUtf8(s.legenda));
    sub->setObjectName(QString::fromLatin1(s.nome));
    for (const Entrada& e : s.itens) m_acoesRelatorio << adiciona(sub, e);
  }
  // Each time the menu opens, its items are first disabled; singleShot(0) defers the rights check
  // until after the menu is shown, and mnuRel_Click then stores the result and enables them again.
  connect(mnuRel, &QMenu::aboutToShow, this, [this] {
    m_relatoriosPermitidos = false;
    atualizaDisponibilidade();
    QTimer::singleShot(0, this, &MdiPrincipal::mnuRel_Click);
  });

  // Found by the object name adiciona gave it; it is made checkable only after it has been added.
  QAction* alerta = findChild<QAction*>(QStringLiteral("mnuAlertaAniversariante"));
  alerta->setCheckable(true);
}

QAction* MdiPrincipal::adiciona(QMenu* menu, const Entrada& e) {
  // A null name stands for a separator, and nullptr is returned for it.
  if (!e.nome) {
    menu->addSeparator();
    return nullptr;
  }
  QAction* a = menu->addAction(QString::fromUtf8(e.legenda));
  a->setObjectName(QString::fromLatin1(e.nome));
  if (e.atalho) a->setShortcut(QKeySequence(QString::fromLatin1(e.atalho)));
  // Remembered so that atualizaDisponibilidade can enable the item or not.
  if (!e.janela.isNull()) m_acoesJanela.append({a, e.janela});
  // An item with neither a window nor a handler stays disabled.
  if (e.janela.isNull() && !e.acao) a->setEnabled(false);
  // A ticked item changes its tick only when its handler says so.
  connect(a, &QAction::triggered, this, [this, e, a] {
    // Qt toggles a checkable action before it emits triggered; toggling it back restores the old
    // tick, so only the handler changes it.
    if (a->isCheckable()) a->setChecked(!a->isChecked());
    executa(e);
  });
  return a;
}

// A handler runs in place of any check. Otherwise a refused check returns without opening
// anything.
void MdiPrincipal::executa(const Entrada& e) {
  if (e.acao) {
    (this->*e.acao)();
    return;
  }
  switch (e.verificacao) {
    case Verificacao::Nenhuma:
      break;
    case Verificacao::Usuarios:
      if (!VerificaAutoridade(Direito::Usuarios, kSufuciente)) return;
      break;
    case Verificacao::UsuariosSuficiente:
      if (!VerificaAutoridade(Direito::Usuarios, kSuficiente)) return;
      break;
    case Verificacao::Relatorios:
      if (!VerificaAutoridade(Direito::Relatorios, kSufuciente)) return;
      break;
  }
  abreJanela(e.janela, e.modal);
}

void MdiPrincipal::abreJanela(WindowName nome, bool modal) {
  // The opening runs inside trapErrors, which is given the window's name.
  trapErrors(nome, [&] { showWindow(nome, modal); });
}

void MdiPrincipal::atualizaDisponibilidade() {
  // An item is enabled only when a factory for its window is registered; report items also need
  // the last check's result, so they stay disabled while m_relatoriosPermitidos is false.
  for (const auto& [acao, janela] : m_acoesJanela) {
    bool ok = FormRegistry::hasFactory(janela);
    if (m_acoesRelatorio.contains(acao)) ok = ok && m_relatoriosPermitidos;
    acao->setEnabled(ok);
  }
  for (const BotaoImagem& b : m_botoes) {
    // "Sair" opens no window and is always there.
    const bool ok = b.janela.isNull() || FormRegistry::hasFactory(b.janela);
    b.normal->setEnabled(ok);
    b.realce->setEnabled(ok);
  }
}

void MdiPrincipal::criaBarraImagens() {
  struct Botao {
    const char* nome;
    const char* legenda;
    const char* dica;
    const char* icone;
    WindowName janela;  // null: its action comes with the exit of the program
  };
  // The table order is the left-to-right order of the strip.
  const QList<Botao> botoes = {
      {"img_Menu_Pedido", "Pedido", "Pedido - F3", ":/figuras/pizza.svg", WindowName::frmPedido},
      {"img_Menu_Consulta_Pedido", "Consulta", "Pedido- F3", "system-search", WindowName::frmLocalizar_Pedido},
      {"img_Menu_Cliente", "Cliente", "Cliente - F2", "x-office-address-book", WindowName::frmCliente},
      {"img_Menu_Produto", "Produto", "Produto - F4", "package-x-generic", WindowName::frmProduto},
      {"img_Menu_Categoria", "Categoria", "Categoria - F5", "folder", WindowName::frmCategoria},
      {"img_Menu_Usuario", "Usuário", "Usuário - F6", "system-users", WindowName::frmUsuario},
      {"img_Menu_Lista_Preco", "Preços", "Lista de Preço - F12", "x-office-spreadsheet", WindowName::frmTabela_Preco},
      {"img_Menu_Sair", "Sair", "Sair", "system-log-out", {}},
  };
  // Both sizes are in twips, converted to pixels.
  const QSize tamanho(450 / kTwipsPerPixel, 420 / kTwipsPerPixel);
  const int topo = 60 / kTwipsPerPixel;
  QFont calibri(QStringLiteral("Calibri"));
  calibri.setPointSize(8);
  // Each button sits 60 px further right: its picture at x+13 and its 56-wide caption at x. The
  // third button, for example, has x = 132 and its picture at 145.
  int x = 12;
  for (const Botao& b : botoes) {
    const QPixmap figura = figuraBotao(QString::fromLatin1(b.icone), 24);
    auto* normal = new QLabel(Picture1);
    normal->setObjectName(QString::fromLatin1(b.nome));
    normal->setPixmap(figura);
    normal->setAlignment(Qt::AlignCenter);
    normal->setGeometry(QRect(QPoint(x + 13, topo), tamanho));
    normal->setMouseTracking(true);
    normal->installEventFilter(this);
    // The highlight is a second label at the same geometry, hidden at first; eventFilter swaps the
    // two.
    auto* realce = new QLabel(Picture1);
    realce->setObjectName(QString::fromLatin1(b.nome) + QStringLiteral("_Over"));
    realce->setPixmap(realcado(figura, tamanho));
    realce->setGeometry(normal->geometry());
    realce->setToolTip(QString::fromUtf8(b.dica));
    realce->setCursor(Qt::PointingHandCursor);
    realce->setMouseTracking(true);
    realce->installEventFilter(this);
    realce->hide();
    auto* legenda = new QLabel(QString::fromUtf8(b.legenda), Picture1);
    // mid(4) drops the "img_" prefix, so img_Menu_Pedido's caption is named lblMenu_Pedido.
    legenda->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(b.nome).mid(4));
    legenda->setFont(calibri);
    legenda->setAlignment(Qt::AlignCenter);
    legenda->setGeometry(x, topo + tamanho.height(), 56, 14);
    m_botoes.append({normal, realce, b.janela});
    x += 60;
  }
}

// Hides the highlight and shows the normal picture of every button except exceto.
void MdiPrincipal::botoesEmRepouso(const BotaoImagem* exceto) {
  for (const BotaoImagem& b : m_botoes) {
    if (&b == exceto) continue;
    b.realce->hide();
    b.normal->show();
  }
}

void MdiPrincipal::criaBarraStatus() {
  stbPrincipal = statusBar();
  stbPrincipal->setObjectName(QStringLiteral("stbPrincipal"));
  stbPrincipal->setSizeGripEnabled(false);
  // Panels are numbered from 1 and appended in creation order, so painel(i) finds panel i at index
  // i-1; the calls below must stay in the order 1 to 12.
  const auto painel = [this](int i, const QString& texto, int largura, int esticar = 0) {
    auto* l = new QLabel(texto, stbPrincipal);
    l->setObjectName(QStringLiteral("stbPrincipal_%1").arg(i));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    if (largura) l->setMinimumWidth(largura);
    stbPrincipal->addWidget(l, esticar);
    m_paineis.append(l);
    return l;
  };
  painel(1, {}, 24)->setPixmap(figuraBotao(QStringLiteral(":/figuras/pizza.svg"), 16));
  painel(2, {}, 120);
  painel(3, QStringLiteral("CAPS"), 44);
  painel(4, QStringLiteral("INS"), 40)->setEnabled(false);  // the platform keeps no insert state
  painel(5, QStringLiteral("SCRL"), 44);
  painel(6, {}, 24)->setPixmap(QIcon::fromTheme(QStringLiteral("system-users")).pixmap(16, 16));
  painel(7, QStringLiteral("Usuário"), 60);
  // The only stretching panel: it takes whatever width the others leave.
  painel(8, {}, 160, 1);
  painel(9, QStringLiteral("Data"), 44);
  painel(10, {}, 80);
  painel(11, QStringLiteral("Hora"), 44);
  painel(12, {}, 56);

  // Refreshes the date, time and lock-key panels every second; the direct call fills them at once
  // instead of one second later.
  m_relogio = new QTimer(this);
  m_relogio->setInterval(1000);
  connect(m_relogio, &QTimer::timeout, this, &MdiPrincipal::atualizaHoraETeclas);
  m_relogio->start();
  atualizaHoraETeclas();
}

void MdiPrincipal::atualizaHoraETeclas() {
  const QDateTime agora = Clock::now();
  painel(10)->setText(agora.toString(QStringLiteral("dd/MM/yyyy")));
  painel(12)->setText(agora.toString(QStringLiteral("HH:mm")));
  // A lock state the platform cannot report shows as off.
  painel(3)->setEnabled(LockKeys::capsLock().value_or(false));
  painel(5)->setEnabled(LockKeys::scrollLock().value_or(false));
}

// QList::value returns nullptr for a number outside 1 to 12.
QLabel* MdiPrincipal::painel(int i) const { return m_paineis.value(i - 1); }

// mdiArea is built as an AreaFundo in the constructor; the result is empty while no picture has
// been loaded.
QString MdiPrincipal::imagemFundo() const { return static_cast<AreaFundo*>(mdiArea)->arquivo(); }

void MdiPrincipal::MDIForm_Load() {
  // 1. Caller identification: the boxes when it cannot work here, else the
  // plug-in is started afresh.
  if (VerificaIdentificacaoChamadas()) iniciaIdentificacao();
  // 2. Background picture; one that cannot be read leaves the area plain.
  if (!strImagemFundo.isEmpty()) {
    // The configured name is relative to the program folder's Imagens directory; a name that is
    // not a file loads nothing.
    const QString arquivo = ProgramFolder() + QStringLiteral("/Imagens/") + strImagemFundo;
    if (QFileInfo(arquivo).isFile()) static_cast<AreaFundo*>(mdiArea)->carrega(arquivo);
  }
  // 3-5.
  blnPrincipalVisivel = 1;
  painel(2)->setText(QStringLiteral("Frumento ") + kVersao);
  // The alert is switched on at each load, and the menu tick is set to match it.
  blnAlertaAniversario = true;
  findChild<QAction*>(QStringLiteral("mnuAlertaAniversariante"))->setChecked(true);
}

void MdiPrincipal::iniciaIdentificacao() {
  // Closed first, so a plug-in that is already running is started again rather than twice.
  tonaviBoxX1->ClosePlugIn();
  tonaviBoxX1->setA3RootPlugIn(caminhoPlugInTonavi());
  tonaviBoxX1->RunPlugIn();
  tonaviBoxX1->ActivatePlugIn();
}

void MdiPrincipal::Command1_Click() {
  // Caller ID switched off in the plug-in's own window (or given up after
  // its failures) is switched on again here, with no restart of the program.
  if (strBina == QStringLiteral("S") && !tonaviBoxX1->plugInRunning()) iniciaIdentificacao();
  tonaviBoxX1->ShowPlugInConfig();
}

void MdiPrincipal::tonaviBoxX1_OnCallerNumber(const QString& n) {
  // A blank number opens nothing.
  if (n.trimmed().isEmpty()) return;
  // Between users the order window would open with the last one's rights.
  if (m_sessaoFechada) return;
  const QString numero = FormataTelefone(numeroDoChamador(n));
  const WindowName pedido = WindowName::frmPedido;
  const auto telefone = [](QWidget* janela) { return janela->findChild<QLineEdit*>(QStringLiteral("mskTelefone")); };
  // The operator may be typing in another window: the order and its
  // questions come without taking those keys.
  const TypeAhead::Unbidden chamada;
  const auto procura = [&](QWidget* janela, QLineEdit* mskTelefone) {
    mskTelefone->setText(numero);
    // The search starts from the window's own timer, when the window has one.
    if (auto* tmrBtnProcurar = janela->findChild<QTimer*>(QStringLiteral("tmrBtnProcurar"))) tmrBtnProcurar->start();
  };
  // An order window that is already open is reused; otherwise a new one comes from the registry.
  if (QWidget* aberta = RetornaFormulario(pedido)) {
    QLineEdit* mskTelefone = telefone(aberta);
    // A number already there is an order being taken: this call is dropped.
    if (!mskTelefone || !mskTelefone->text().isEmpty()) return;
    procura(aberta, mskTelefone);
    return;
  }
  QWidget* nova = FormRegistry::instance(pedido);
  QLineEdit* mskTelefone = nova ? telefone(nova) : nullptr;
  // Returns when no factory gives a window or the window has no mskTelefone field.
  if (!mskTelefone) return;
  // The number is filled in and the search started before the window is shown.
  procura(nova, mskTelefone);
  nova->show();
}

void MdiPrincipal::mnuRel_Click() {
  // The result is kept for atualizaDisponibilidade; the lambda passed along hides the Relatórios
  // menu.
  m_relatoriosPermitidos = VerificaAutoridade(Direito::Relatorios, kSufuciente, true, [this] { mnuRel->hide(); });
  atualizaDisponibilidade();
}

void MdiPrincipal::img_Menu_Usuario_Over_Click() {
  // The picture button checks the right also for the support login.
  if (!VerificaAutoridade(Direito::Usuarios, kSufuciente, false)) return;
  abreJanela(WindowName::frmUsuario, false);
}

void MdiPrincipal::mnuAlertaAniversariante_Click() {
  QAction* item = findChild<QAction*>(QStringLiteral("mnuAlertaAniversariante"));
  // adiciona has already restored the old tick, so this is the state before the click. A ticked
  // item asks to untick: Yes clears both the tick and blnAlertaAniversario, and No leaves both as
  // they were.
  const bool marcado = item->isChecked();
  const QString pergunta = marcado ? QStringLiteral("Deseja desmarcar Alerta de Aniversariantes ?")
                                   : QStringLiteral("Deseja marcar Alerta de Aniversariantes ?");
  if (MessageBox::show(pergunta, MessageBox::YesNo | MessageBox::Question, kFrumento) != MessageBox::Yes) return;
  item->setChecked(!marcado);
  blnAlertaAniversario = !marcado;
}

void MdiPrincipal::mnuUti_Blo_Click() {
  try {
    iniciaProgramaExterno(ProgramaExterno::BlocoDeNotas);
  } catch (const AppError& e) {
    // The error reporter's layout with a first line of its own.
    QStringList linhas = errorBoxFor(e).text.split(QStringLiteral("\r\n"));
    linhas[0] = QStringLiteral("Este recurso não esta instalado, favor entrar em contato     ");
    MessageBox::show(linhas.join(QStringLiteral("\r\n")), MessageBox::Critical);
  }
}

void MdiPrincipal::mnuUti_Cal_Click() {
  trapErrors(kFrumento, [] { iniciaProgramaExterno(ProgramaExterno::Calculadora); });
}

void MdiPrincipal::mnuUsu_Tro_Click() {
  // These flags are set before hide: from then on setVisible refuses to show the window and the
  // icon brings nothing back until abreSessao.
  m_sessaoFechada = true;
  m_bandeja->setTrancada(true);
  DescarregaFormularios();
  // Withdrawn, not minimised: no task bar or window manager can bring it
  // back, and nothing shows whose session it was.
  hide();
  blnPrincipalVisivel = 0;
  // The logged user's data and the user panel are cleared before the login window opens.
  strUsuarioLogado.clear();
  strUsuarioMestre.clear();
  strSenhaMestre.clear();
  intUsuarioLogadoId = 0;
  painel(8)->clear();
  frmAutenticacao()->showModal();
}

void MdiPrincipal::abreSessao() {
  // Undoes the lock set by mnuUsu_Tro_Click, so the window can be shown again.
  m_sessaoFechada = false;
  m_bandeja->setTrancada(false);
}

void MdiPrincipal::mnuAju_Aju_Click() {
  MessageBox::show(QStringLiteral("Para maiores informações acesse www.frumento.com.br/suporte Opção Suporte"),
                   MessageBox::OkOnly);
}

void MdiPrincipal::mnuSai_Enc_Click() { m_saida.encerraSistema(); }

void MdiPrincipal::mnuProcuraAtualizacao_Click() {
  // After a download the program ends at once, without the exit's copies.
  if (ProcuraAtualizacao(this)) EncerraPrograma();
}

// Delegates to the tray helper: true while the icon is in the notification area.
bool MdiPrincipal::Activated() const { return m_bandeja->Activated(); }

void MdiPrincipal::setVisible(bool visible) {
  // Every way of showing the window comes here: the icon, a window opened
  // inside it, the splash.
  if (visible && m_sessaoFechada) return;
  QMainWindow::setVisible(visible);
}

void MdiPrincipal::showEvent(QShowEvent* e) {
  // MainWindowTray::iconeAtivado does nothing while this flag is 1.
  blnPrincipalVisivel = 1;
  QMainWindow::showEvent(e);
}

bool MdiPrincipal::eventFilter(QObject* watched, QEvent* e) {
  // Returns false, so the client area still receives the move.
  if (watched == mdiArea->viewport() && e->type() == QEvent::MouseMove) {
    botoesEmRepouso();
    return false;
  }
  for (const BotaoImagem& b : m_botoes) {
    // A move over the normal picture swaps it for the highlight, raised above it, and rests the
    // other buttons; once the normal label is hidden, further moves come from the highlight. The
    // event is consumed.
    if (watched == b.normal && e->type() == QEvent::MouseMove) {
      const bool aceso = b.realce->isVisible();
      b.realce->setVisible(!aceso);
      b.normal->setVisible(aceso);
      if (!aceso) b.realce->raise();
      botoesEmRepouso(&b);
      return true;
    }
    // A left-button release on a highlight acts: Usuário goes through its own rights check, Sair
    // through the exit, and every other button opens its window.
    if (watched == b.realce && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      if (b.normal->objectName() == QLatin1String("img_Menu_Usuario"))
        img_Menu_Usuario_Over_Click();
      else if (b.normal->objectName() == QLatin1String("img_Menu_Sair"))
        mnuSai_Enc_Click();
      else if (!b.janela.isNull())
        abreJanela(b.janela, false);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

// Builds the window when none exists; its constructor stores itself in instancia, which is what is
// returned.
MdiPrincipal* MDIPrincipal() {
  if (!instancia()) new MdiPrincipal();
  return instancia().data();
}
