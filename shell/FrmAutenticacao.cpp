/*
 * The login window: a red gradient with a logo, a user box and a password box. Each login attempt
 * first opens the database connections and brings the schema up to date, then Autentica accepts
 * either the support login or the first TB_Usuario row of that name whose password checks, and
 * hands over to the splash and the main window. A third failed attempt ends the program. Ending
 * goes through terminaPrograma, which uses the main window's ExitSequence when one exists and
 * otherwise ends at once; m_descarregando tells closeEvent whether a close came from the program
 * itself or from outside.
 */
#include "shell/FrmAutenticacao.h"

#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QSvgRenderer>
#include <QTimer>

#include "core/Autoridade.h"
#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/ProgramasExternos.h"
#include "core/Schema.h"
#include "core/Senha.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "shell/ExitSequence.h"
#include "shell/FrmAtualizacaoEsquema.h"
#include "shell/FrmLoad.h"
#include "shell/MdiPrincipal.h"
#include "ui/TrataErro.h"

namespace {
const QString kAviso = QStringLiteral("Aviso");

// The password box shows "*" for each character.
class Asteriscos : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    // This character is drawn for each character typed while the box is in Password echo mode.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// A clickable 32-pixel theme icon in a 36x36 label; a QLabel has no clicked signal, so its clicks
// arrive through the window's event filter.
QLabel* figura(QWidget* parent, const char* nome, const QString& icone, const QString& dica) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(nome));
  l->setPixmap(QIcon::fromTheme(icone).pixmap(32, 32));
  l->setFixedSize(36, 36);
  l->setAlignment(Qt::AlignCenter);
  l->setCursor(Qt::PointingHandCursor);
  l->setToolTip(dica);
  return l;
}
}  // namespace

FrmAutenticacao::FrmAutenticacao() : Form(WindowName::frmAutenticacao) {
  Chrome c;
  c.radius = 7;
  c.place = Place::CentreBoth;
  c.draggable = false;
  c.buttons = Buttons::None;
  c.cancelButton = true;
  setChrome(c);
  setWindowTitle(QStringLiteral("Frumento"));
  setFixedSize(380, 230);

  auto* titulo = new QLabel(QStringLiteral("Frumento"), this);
  titulo->setObjectName(QStringLiteral("lblTitulo"));
  titulo->setStyleSheet(QStringLiteral("color: white; font-size: 22pt; font-weight: bold;"));
  titulo->setGeometry(100, 18, 260, 40);

  auto* usuario = new QLabel(QStringLiteral("Usuário"), this);
  usuario->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
  usuario->setGeometry(100, 70, 80, 24);
  txtUsuario = new QLineEdit(this);
  txtUsuario->setObjectName(QStringLiteral("txtUsuario"));
  txtUsuario->setMaxLength(12);
  txtUsuario->setToolTip(QStringLiteral("Informe o Usuário"));
  txtUsuario->setGeometry(180, 70, 170, 24);

  auto* senha = new QLabel(QStringLiteral("Senha"), this);
  senha->setStyleSheet(usuario->styleSheet());
  senha->setGeometry(100, 104, 80, 24);
  txtSenha = new QLineEdit(this);
  txtSenha->setObjectName(QStringLiteral("txtSenha"));
  txtSenha->setMaxLength(8);
  txtSenha->setToolTip(QStringLiteral("Informe a sua Senha"));
  txtSenha->setEchoMode(QLineEdit::Password);
  auto* asteriscos = new Asteriscos;
  // Parented to the box so the style is deleted with it; setStyle does not take ownership.
  asteriscos->setParent(txtSenha);
  txtSenha->setStyle(asteriscos);
  txtSenha->setGeometry(180, 104, 170, 24);

  imgEntrar = figura(this, "imgEntrar", QStringLiteral("go-next"), QStringLiteral("Entrar"));
  imgEntrar->move(270, 142);
  imgCancelar = figura(this, "imgCancelar", QStringLiteral("process-stop"), QStringLiteral("Cancelar"));
  imgCancelar->move(314, 142);

  lblVersao = new QLabel(this);
  lblVersao->setObjectName(QStringLiteral("lblVersao"));
  lblVersao->setStyleSheet(QStringLiteral("color: #fde9c8;"));
  lblVersao->setGeometry(16, 198, 160, 20);
  lblIdEmpresa = new QLabel(this);
  lblIdEmpresa->setObjectName(QStringLiteral("lblIdEmpresa"));
  lblIdEmpresa->setStyleSheet(lblVersao->styleSheet());
  lblIdEmpresa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblIdEmpresa->setGeometry(200, 198, 164, 20);

  // The pictures and the version label are watched for left clicks, the two boxes for Enter and
  // focus.
  for (QWidget* w :
       {static_cast<QWidget*>(imgEntrar), static_cast<QWidget*>(imgCancelar), static_cast<QWidget*>(lblVersao),
        static_cast<QWidget*>(txtUsuario), static_cast<QWidget*>(txtSenha)})
    w->installEventFilter(this);
  KeyFilter::install(txtUsuario, KeyFilter::Family::PlainUpper);
  KeyFilter::install(txtSenha, KeyFilter::Family::PlainUpper);

  // Loading at construction also makes the first attempt to open the database.
  Form_Load();
}

void FrmAutenticacao::Form_Load() {
  lblVersao->setText(QStringLiteral("Versão ") + kVersao);
  lblIdEmpresa->setText(strIdEmpresa);
  txtUsuario->clear();
  txtSenha->clear();
  abreBanco();
}

bool FrmAutenticacao::abreBanco() {
  // When both are already open nothing is checked or reopened, so each click of the enter picture
  // costs little.
  if (cnBanco().isOpen() && cnAuxiliar().isOpen()) return true;
  // Another file under the database's name (empty, or another program's) is
  // never opened: the schema steps and every window would write into it.
  const QString arquivo = caminhoArquivoBanco();
  const QString motivo = motivoNaoEhBancoFrumento(arquivo);
  // An empty reason means the file passed the check.
  if (!motivo.isEmpty()) {
    MessageBox::show(QStringLiteral("O arquivo %1 não é um banco de dados do Frumento.\r\n%2").arg(arquivo, motivo),
                     MessageBox::Critical, kAviso);
    return false;
  }
  // The result of trapErrors is the result of the open; a thrown failure is reported by it and
  // gives false.
  return trapErrors(
      QStringLiteral("frmAutenticacao"),
      [] {
        AbreConexao();
        AbreConexaoAuxiliar();
      },
      EmUso::Lendo);
}

void FrmAutenticacao::closeEvent(QCloseEvent* e) {
  // Read before the base handler runs: the flag is set by the program's own unloads.
  const bool deFora = !m_descarregando;
  Form::closeEvent(e);
  // Only a close that was accepted and came from outside ends the program.
  if (deFora && e->isAccepted()) terminaPrograma(false);
}

void FrmAutenticacao::terminaPrograma(bool descarrega) {
  // Set first, so the close that unload causes is not taken as one from outside, which would call
  // terminaPrograma again.
  m_descarregando = true;
  ExitSequence* saida = ExitSequence::atual();
  if (!saida) {
    // No main window is loaded: the program is at its start and ends at once.
    EncerraPrograma();
    return;
  }
  // A change of user: the last user's window must never come back without
  // a login, so the program ends as by its own exit, with its copies.
  if (descarrega) unload();
  // Not unattended: the exit may ask nothing here, but still runs its copies.
  saida->encerra();
}

bool FrmAutenticacao::eventFilter(QObject* watched, QEvent* e) {
  // The release, not the press, counts as the click.
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    if (watched == imgEntrar) {
      imgEntrar_Click();
      return true;
    }
    if (watched == imgCancelar) {
      imgCancelar_Click();
      return true;
    }
    if (watched == lblVersao) {
      lblVersao_Click();
      return true;
    }
  }
  // The pictures take no focus: Enter in a box logs in, so the window works without a mouse.
  if (e->type() == QEvent::KeyPress && (watched == txtUsuario || watched == txtSenha)) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      imgEntrar_Click();
      return true;
    }
  }
  if (e->type() == QEvent::FocusIn && (watched == txtUsuario || watched == txtSenha)) {
    // The whole text is selected, also after a click has placed the caret.
    QPointer<QLineEdit> box = static_cast<QLineEdit*>(watched);
    // Deferred until the click has placed the caret; with box as the context, no call is made once
    // the box is deleted.
    QTimer::singleShot(0, box, [box] {
      // Caret to the end, then home with marking, selects the whole text from end back to start.
      box->end(false);
      box->home(true);
    });
  }
  // FocusIn and other events are not consumed here; they go on to the base filter.
  return Form::eventFilter(watched, e);
}

void FrmAutenticacao::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0x9b, 0x1c, 0x1c));
  g.setColorAt(1, QColor(0x5a, 0x0e, 0x0e));
  p.fillRect(rect(), g);
  p.setPen(QPen(QColor(0xf2, 0xb1, 0x3c), 2));
  p.drawLine(16, 190, width() - 16, 190);
  // The logo is read from resources and rendered on each paint.
  QSvgRenderer logo(QStringLiteral(":/figuras/pizza.svg"));
  logo.render(&p, QRectF(18, 22, 68, 68));
}

void FrmAutenticacao::imgEntrar_Click() {
  // Nobody logs in, the support login included, while no database is open:
  // the open is tried again, its failure shown once, and the window stays.
  if (!abreBanco()) return;
  // The schema is brought up to date before the user table is read.
  US_AtualizaTamanhoNomeItem();
  Autentica();
}

void FrmAutenticacao::US_AtualizaTamanhoNomeItem() {
  bool atual = false;
  try {
    // A throw leaves atual false, so the update window runs anyway.
    atual = esquemaAtual(kCnBanco);
  } catch (const AppError&) {
    // Read again by the steps, which report it.
  }
  if (atual) return;
  // On a large database the steps take a while: they run beside a window
  // that shows them, and this window waits under it.
  const FrmAtualizacaoEsquema::Resultado r = FrmAtualizacaoEsquema::executa(this, caminhoArquivoBanco());
  // The widening of the names has its own box, shown apart from any later failure.
  if (r.nomes)
    MessageBox::show(QStringLiteral("Problemas na atualização dos campo Nome Item"), MessageBox::Information);
  // The later schema steps; the login goes on whatever happens here.
  trapErrors(
      QStringLiteral("frmAutenticacao.US_AtualizaTamanhoNomeItem"),
      [&r] {
        // Rethrown inside trapErrors so the later step's failure is reported the usual way; the
        // result is ignored and the login goes on.
        if (r.passos) throw *r.passos;
      },
      EmUso::Lendo);
}

void FrmAutenticacao::Autentica() {
  const QString usuario = txtUsuario->text();
  const QString senha = txtSenha->text();

  // 1. The support login of the settings, also on an empty user table.
  if (Autoridade::ehLoginSuporte(usuario, senha)) {
    strUsuarioMestre = usuario;
    strSenhaMestre = senha;
    // Id 0 marks the support login.
    intUsuarioLogadoId = 0;
    entra(QStringLiteral("ADMINISTRADOR"));
    return;
  }
  // 2, 3. Empty boxes count no attempt.
  if (usuario.isEmpty()) {
    MessageBox::show(QStringLiteral("Digite o usuário."), MessageBox::Information, kAviso);
    txtUsuario->setFocus();
    return;
  }
  if (senha.isEmpty()) {
    MessageBox::show(QStringLiteral("Digite a Senha"), MessageBox::Information, kAviso);
    txtSenha->setFocus();
    return;
  }
  // 4, 5. The first row of that name; name and password must match exactly.
  bool aceito = false;
  bool achou = false;
  QString nome;
  int id = 0;
  const bool ok = trapErrors(
      QStringLiteral("frmAutenticacao"),
      [&] {
        // ORDER BY usu_ID makes the lowest id the row checked; other rows of the same name are
        // never tried.
        strSQL = QStringLiteral("SELECT * FROM TB_Usuario WHERE usu_Usuario = ? ORDER BY usu_ID");
        FechaRecordset();
        rsDados.Open(strSQL, {usuario});
        if (rsDados.eof()) return;
        achou = true;
        const QVariant u = rsDados.value(QStringLiteral("usu_Usuario"));
        const QVariant s = rsDados.value(QStringLiteral("usu_Senha"));
        // Null name or null password never match; the name is compared again here against the
        // typed text.
        aceito = !u.isNull() && u.toString() == usuario && !s.isNull() && Senha::confere(senha, s.toString());
        if (!aceito) return;
        nome = rsDados.text(QStringLiteral("usu_Nome"));
        id = rsDados.value(QStringLiteral("usu_ID")).toInt();
      },
      EmUso::Lendo);
  // A read failure was already reported by trapErrors and counts no attempt.
  if (!ok) return;
  if (aceito) {
    // An ordinary login never keeps the support login's exemption.
    strUsuarioMestre.clear();
    strSenhaMestre.clear();
    // The id of the row that matched becomes the logged user's.
    intUsuarioLogadoId = id;
    FechaRecordset();
    entra(nome);
    return;
  }
  // 6, 7.
  MessageBox::show(QStringLiteral("Usuário ou senha invalidos"), MessageBox::Information, kAviso);
  txtUsuario->setFocus();
  // The user text is selected, ready to be typed over.
  txtUsuario->end(false);
  txtUsuario->home(true);
  if (achou) FechaRecordset();
  tentativaFalhou();
}

void FrmAutenticacao::tentativaFalhou() {
  // The count lives across attempts: the third failure, with intTentativas reaching 3, ends the
  // program.
  ++intTentativas;
  if (intTentativas < 3) return;
  m_descarregando = true;  // the program ends here, once
  MessageBox::show(QStringLiteral("O Programa será fechado por exceder o numero de tentativas.   \r\n"
                                  "Caso não consiga entrar no sistema entre em\r\n"
                                  "contato com o ADMINISTRADOR do sistema.\r\n"),
                   MessageBox::Critical, QStringLiteral("Autenticação"));
  // descarrega true: the login window unloads before the exit runs.
  terminaPrograma(true);
}

void FrmAutenticacao::entra(const QString& nome) {
  m_descarregando = true;
  // Unloaded after m_descarregando is set, so this close does not end the program.
  unload();
  frmLoad()->show();
  strUsuarioLogado = nome;
  // Loads the main window (its load runs now) without showing it.
  MdiPrincipal* principal = MDIPrincipal();
  principal->abreSessao();
  // Panel 8 of the main window shows the user's name.
  principal->painel(8)->setText(strUsuarioLogado);
}

void FrmAutenticacao::imgCancelar_Click() { terminaPrograma(true); }

void FrmAutenticacao::Command1_Click() {
  // With a main window loaded (a change of user), cancelling ends through its exit sequence.
  if (ExitSequence::atual()) {
    terminaPrograma(true);
    return;
  }
  m_descarregando = true;
  unload();
  // At the start the program ends only when no other form is left open.
  if (FormRegistry::openForms().isEmpty()) EncerraPrograma();
}

void FrmAutenticacao::lblVersao_Click() {
  try {
    iniciaProgramaExterno(ProgramaExterno::Suporte);
  } catch (const AppError&) {
    // The box names the path of the support program that was tried.
    MessageBox::show(QStringLiteral("A ferramenta de suporte remoto não foi encontrada ou não pôde ser iniciada:\r\n") +
                         programaExterno(ProgramaExterno::Suporte),
                     MessageBox::Information, kAviso);
  }
}

FrmAutenticacao* frmAutenticacao() {
  // A QPointer goes null when the window is deleted rather than keep a dangling address.
  static QPointer<FrmAutenticacao> p;
  return globalForm(p);
}
