#include "shell/MainWindowTray.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSessionManager>
#include <QWidget>

#include "core/Configuracao.h"
#include "core/Globals.h"
#include "platform/IconicHint.h"
#include "platform/WindowNames.h"
#include "shell/ExitSequence.h"
#include "shell/clsTrayIcon.h"
#include "ui/Formularios.h"

MainWindowTray::MainWindowTray(QWidget* mainWindow, ExitSequence* exitSequence)
    : QObject(mainWindow), m_window(mainWindow), m_exit(exitSequence), m_menu(new QMenu(mainWindow)) {
  m_menu->setObjectName(QStringLiteral("mnuPopUP"));
  QAction* abrir = m_menu->addAction(QStringLiteral("Abrir Menu Principal"));
  abrir->setObjectName(QStringLiteral("itmAbrirMenuPrincipal"));
  connect(abrir, &QAction::triggered, this, &MainWindowTray::itmAbrirMenuPrincipal_Click);
  m_menu->addSeparator()->setObjectName(QStringLiteral("mnuSep0"));
  m_menu->addAction(QStringLiteral("&Ajuda do Sistema"))->setObjectName(QStringLiteral("itmAjuda"));
  QAction* info = m_menu->addAction(QStringLiteral("&Informações sobre Sistema"));
  info->setObjectName(QStringLiteral("itmInformacoes"));
  connect(info, &QAction::triggered, this, [this] {
    if (!m_trancada) showWindow(WindowName::frmInformacoes, false);
  });

  // From now on the program ends only through its exit: closing the last
  // visible window (one opened from the icon's menu) must not end it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  m_window->installEventFilter(this);
  if (m_window->isVisible() && !m_window->isMinimized()) blnPrincipalVisivel = 1;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { sessaoEncerrando(); });
  // Told by the X platform when the notification area's owner changes or
  // goes. Its class is a QObject whose header Qt keeps private.
  if (auto* plataforma = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
      plataforma && plataforma->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0)
    connect(plataforma, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(areaMudou()));
}

clsTrayIcon* MainWindowTray::trayIcon() {
  if (!m_tray) {
    m_tray = new clsTrayIcon(this);
    connect(m_tray, &clsTrayIcon::activated, this, &MainWindowTray::iconeAtivado);
  }
  return m_tray;
}

void MainWindowTray::minimiza() {
  // Between users not even the task bar may bring it back.
  if (m_trancada)
    m_window->hide();
  else
    m_window->showMinimized();
  blnPrincipalVisivel = 0;
}

void MainWindowTray::areaMudou() {
  // Hidden with no icon anywhere, the window would be out of every reach:
  // a second start only says that this one runs.
  if (!m_activated || m_window->isVisible() || QSystemTrayIcon::isSystemTrayAvailable()) return;
  minimiza();
}

void MainWindowTray::escondeNaBandeja() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    minimiza();
    return;
  }
  clsTrayIcon* t = trayIcon();
  t->setIcon(ProgramFolder() + QStringLiteral("/Icon/Frumento_48.svg"));
  t->setBalloonTitle(QStringLiteral("Frumento"));
  t->setBalloonText(QStringLiteral("O sistema Frumento continua ativo!\nFrumento v") + kVersao +
                    QStringLiteral("\nSysTray"));
  t->setToolTipText(QStringLiteral("Software - Frumento"));
  t->setBalloonIcon(1);
  // Removed and added again, so that the balloon shows each time.
  if (m_activated) t->Unload();
  t->Show(m_window);
  m_activated = true;
  m_window->hide();
  blnPrincipalVisivel = 0;
}

void MainWindowTray::itmAbrirMenuPrincipal_Click() {
  if (m_trancada) return;
  blnPrincipalVisivel = 1;
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void MainWindowTray::sessaoEncerrando() {
  // Nobody answers a box while the session ends.
  if (m_exit) m_exit->encerra(true);
}

void MainWindowTray::iconeAtivado(QSystemTrayIcon::ActivationReason reason) {
  // While the window is shown the icon does nothing.
  if (blnPrincipalVisivel != 0 || m_trancada) return;
  m_tray->fn_MouseMove(m_window, reason, Qt::WindowNoState, m_menu);
}

bool MainWindowTray::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Close:
      if (m_exit && m_exit->encerrado()) return false;
      event->ignore();
      escondeNaBandeja();
      return true;
    case QEvent::WindowStateChange:
      // Restored by the window manager after a minimise, the window still
      // asks to start iconified: the next way back from the notification
      // area would map it out of reach, and the icon then ignores it.
      if (m_window->isVisible() && !m_window->isMinimized()) clearIconicStartHint(m_window->windowHandle());
      [[fallthrough]];
    case QEvent::Show:
      // Brought back by other means than the icon (the task bar, after minimising).
      if (m_window->isVisible() && !m_window->isMinimized()) blnPrincipalVisivel = 1;
      return false;
    default:
      return false;
  }
}
