#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class ExitSequence;
class QMenu;
class QSessionManager;
class QWidget;
class clsTrayIcon;

// What the main window does instead of closing: every close request (close
// button, system menu, an unload from code) hides it in the notification
// area, where the icon shows a balloon; a double click on the icon or the
// icon's menu brings it back. Where the desktop has no notification area the
// window is minimised instead, so it stays reachable; so too when the area
// that holds the icon goes away while the window is hidden in it (the icon
// comes back with the next area). A log-out or shutdown runs the exit
// sequence without its question and lets the window close.
class MainWindowTray : public QObject {
  Q_OBJECT
 public:
  // Owned by the main window; exitSequence is the main window's own.
  MainWindowTray(QWidget* mainWindow, ExitSequence* exitSequence);

  // The icon has been added and not removed since.
  bool Activated() const { return m_activated; }
  // The notification-area menu: "Abrir Menu Principal", a separator,
  // "&Ajuda do Sistema", "&Informações sobre Sistema".
  QMenu* mnuPopUP() const { return m_menu; }
  // Created on first use.
  clsTrayIcon* trayIcon();

  // What a close request does.
  void escondeNaBandeja();
  // "Abrir Menu Principal".
  void itmAbrirMenuPrincipal_Click();
  // The desktop session is ending.
  void sessaoEncerrando();
  // While set (between users) the icon and its menu bring nothing back.
  void setTrancada(bool on) { m_trancada = on; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void areaMudou();

 private:
  void iconeAtivado(QSystemTrayIcon::ActivationReason reason);
  // What a close does where there is no notification area.
  void minimiza();

  QWidget* m_window;
  ExitSequence* m_exit;
  clsTrayIcon* m_tray = nullptr;
  QMenu* m_menu;
  bool m_activated = false;
  bool m_trancada = false;
};
