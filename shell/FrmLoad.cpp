/*
 * Splash window shown between the login and the main window: borderless, rounded and centred,
 * painted with a red gradient and a logo, with labels for the product, version, owner and company
 * above a progress bar. Form_Load fills the labels, checks caller identification and starts a 15
 * ms timer. Each tick advances the bar by one; at 100 the main window is shown maximised and the
 * splash unloads itself. A close that comes from anywhere else ends the program through the exit
 * sequence.
 */
#include "shell/FrmLoad.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QSvgRenderer>
#include <QTimer>

#include "core/Encerramento.h"
#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "shell/ExitSequence.h"
#include "shell/IdentificacaoChamadas.h"
#include "shell/MdiPrincipal.h"

namespace {
// The style sheet gives each label its colour and weight; an object name is set only when one is
// given, so plain captions stay unnamed.
QLabel* rotulo(QWidget* parent, const QString& texto, const QRect& onde, const QString& estilo,
               const char* nome = nullptr) {
  auto* l = new QLabel(texto, parent);
  if (nome) l->setObjectName(QString::fromLatin1(nome));
  l->setGeometry(onde);
  l->setStyleSheet(estilo);
  return l;
}
}  // namespace

FrmLoad::FrmLoad() : Form(WindowName::frmLoad) {
  // With no buttons, no cancel and no dragging, the window ends only when the timer finishes or
  // when the window manager closes it.
  Chrome c;
  c.radius = 20;
  c.place = Place::CentreBoth;
  c.draggable = false;
  c.buttons = Buttons::None;
  c.cancelButton = false;
  setChrome(c);
  setWindowTitle(QStringLiteral("Frumento"));
  setFixedSize(520, 320);

  const QString claro = QStringLiteral("color: #fde9c8;");
  const QString branco = QStringLiteral("color: white; font-weight: bold;");
  rotulo(this, QStringLiteral("Software"), {170, 24, 120, 18}, claro);
  lblProductName = rotulo(this, {}, {170, 40, 320, 40},
                          QStringLiteral("color: white; font-size: 24pt; font-weight: bold;"), "lblProductName");
  rotulo(this, QStringLiteral("Versão"), {170, 86, 120, 18}, claro);
  lblVersion = rotulo(this, {}, {170, 102, 320, 20}, branco, "lblVersion");
  rotulo(this, QStringLiteral("Licenciado para:"), {170, 132, 200, 18}, claro);
  lblNomeRegistro = rotulo(this, {}, {170, 150, 330, 20}, branco, "lblNomeRegistro");
  lblEmpresa = rotulo(this, {}, {170, 170, 330, 20}, branco, "lblEmpresa");

  rotulo(this, QStringLiteral("Plataforma"), {24, 180, 120, 18}, claro);
  rotulo(this, QStringLiteral("Windows"), {24, 198, 120, 18}, branco);
  rotulo(this, QStringLiteral("9x/XP/Vista/10"), {24, 216, 130, 18}, branco);
  rotulo(this, QStringLiteral("Desenvolvido por:"), {170, 200, 200, 18}, claro);
  rotulo(this, QStringLiteral("Frumento Sistemas para Pizzarias"), {170, 218, 330, 18}, branco);

  pb1 = new QProgressBar(this);
  pb1->setObjectName(QStringLiteral("pb1"));
  pb1->setRange(0, 100);
  pb1->setValue(0);
  pb1->setTextVisible(false);
  pb1->setGeometry(24, 256, 472, 16);
  Label2 = rotulo(this, QStringLiteral("100%"), {24, 276, 472, 20}, branco, "Label2");
  Label2->setAlignment(Qt::AlignCenter);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // 100 ticks of 15 ms make at least 1.5 seconds; ticks come later when the thread is busy.
  Timer1->setInterval(15);
  connect(Timer1, &QTimer::timeout, this, &FrmLoad::Timer1_Timer);

  Form_Load();
}

void FrmLoad::Form_Load() {
  lblVersion->setText(QStringLiteral("Versão ") + kVersaoArquivo);
  lblProductName->setText(QStringLiteral("Frumento"));
  lblNomeRegistro->setText(strNomeRegistro);
  lblEmpresa->setText(strEmpresa);
  // Only a warning: the program runs on without caller identification.
  VerificaIdentificacaoChamadas();
  Timer1->start();
}

void FrmLoad::Timer1_Timer() {
  // The first tick replaces the initial "100%" with "1% Carregando..."; the hundredth shows "100%
  // Carregando..." and stops the timer, so the value never passes 100.
  pb1->setValue(pb1->value() + 1);
  Label2->setText(QString::number(pb1->value()) + QStringLiteral("% Carregando..."));
  if (pb1->value() < 100) return;
  Timer1->stop();
  // After a user change the window comes back from the notification area,
  // or from the task bar where the desktop has none: shown, maximised and
  // active either way.
  MdiPrincipal* principal = MDIPrincipal();
  // Only the minimised flag is cleared and maximised is added; other state flags stay as they
  // were.
  principal->setWindowState((principal->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  principal->show();
  principal->raise();
  principal->activateWindow();
  // Set before unload, so closeEvent treats this close as the program's own and does not start the
  // exit sequence.
  m_descarregando = true;
  unload();
}

void FrmLoad::closeEvent(QCloseEvent* e) {
  // Read before Form::closeEvent, which may refuse the close; only an accepted close from outside
  // ends the program.
  const bool deFora = !m_descarregando;
  Form::closeEvent(e);
  // As a signal at the same moment would: the main window is loaded by
  // now, and its exit copies the database.
  if (deFora && e->isAccepted()) ExitSequence::encerraDeFora(false);
}

void FrmLoad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient runs diagonally from the top-left corner to the bottom-right one; the SVG
  // renderer is built again on every paint.
  QLinearGradient g(0, 0, width(), height());
  g.setColorAt(0, QColor(0x9b, 0x1c, 0x1c));
  g.setColorAt(1, QColor(0x4a, 0x0b, 0x0b));
  p.fillRect(rect(), g);
  QSvgRenderer logo(QStringLiteral(":/figuras/pizza.svg"));
  logo.render(&p, QRectF(24, 28, 124, 124));
}

FrmLoad* frmLoad() {
  static QPointer<FrmLoad> p;
  return globalForm(p);
}
