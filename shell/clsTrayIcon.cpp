/*
 * Wraps a QSystemTrayIcon. The setters store the picture, tooltip and balloon text, and
 * hf_FillData copies the picture and tooltip onto the icon when Show or Refresh runs. m_activated
 * enforces the order: Show first, then Refresh or Unload. Calls out of that order throw AppError.
 * The icon's activated signal is passed on unchanged.
 */
#include "shell/clsTrayIcon.h"

#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "core/Globals.h"
#include "ui/TrataErro.h"

namespace {
const QString kFonte = QStringLiteral("clsTrayIcon");

AppError jaAtivo() { return AppError(513, QStringLiteral("O objeto já está ativo."), kFonte); }
AppError naoAtivo() { return AppError(516, QStringLiteral("O objeto não está ativo."), kFonte); }

// Values 1 to 3 choose an icon; 0 and any other value show the balloon with none.
QSystemTrayIcon::MessageIcon messageIcon(int balloonIcon) {
  switch (balloonIcon) {
    case 1:
      return QSystemTrayIcon::Information;
    case 2:
      return QSystemTrayIcon::Warning;
    case 3:
      return QSystemTrayIcon::Critical;
    default:
      return QSystemTrayIcon::NoIcon;
  }
}
}  // namespace

clsTrayIcon::clsTrayIcon(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)) {
  connect(m_icon, &QSystemTrayIcon::activated, this, &clsTrayIcon::activated);
}

void clsTrayIcon::Show(QWidget* owner) {
  // A second Show throws before m_owner is replaced.
  if (m_activated) throw jaAtivo();
  m_owner = owner;
  hf_FillData();
  m_icon->show();
  // The balloon appears on every Show and every Refresh.
  m_icon->showMessage(m_balloonTitle, m_balloonText, messageIcon(m_balloonIcon));
  m_activated = true;
}

void clsTrayIcon::Refresh() {
  if (!m_activated) throw naoAtivo();
  hf_FillData();
  m_icon->showMessage(m_balloonTitle, m_balloonText, messageIcon(m_balloonIcon));
}

void clsTrayIcon::Unload() {
  if (!m_activated) throw naoAtivo();
  m_icon->hide();
  // Unload only hides the icon and keeps the properties, so a later Show adds it again as it was.
  m_activated = false;
}

void clsTrayIcon::setIcon(const QString& file) {
  QIcon picture;
  if (QFileInfo(file).isReadable()) picture = QIcon(file);
  // A missing or unreadable file would leave an empty place in the notification area.
  if (picture.pixmap(16, 16).isNull()) picture = QIcon(QStringLiteral(":/icon/Frumento_48.svg"));
  m_picture = picture;
}

// Longer texts are cut, not refused.
void clsTrayIcon::setToolTipText(const QString& text) { m_toolTip = text.left(127); }
void clsTrayIcon::setBalloonText(const QString& text) { m_balloonText = text.left(255); }
void clsTrayIcon::setBalloonTitle(const QString& text) { m_balloonTitle = text.left(63); }

void clsTrayIcon::hf_FillData() {
  // A picture never set goes through setIcon with an empty path and ends at the built-in icon.
  if (m_picture.isNull()) setIcon(QString());
  m_icon->setIcon(m_picture);
  m_icon->setToolTip(m_toolTip);
}

void clsTrayIcon::fn_MouseMove(QWidget* window, QSystemTrayIcon::ActivationReason reason, Qt::WindowStates restoreState,
                               QMenu* menu) {
  switch (reason) {
    case QSystemTrayIcon::DoubleClick:
      if (!window) return;
      // A minimised window is first put back to restoreState; show alone would leave it minimised.
      if (window->isMinimized()) window->setWindowState(restoreState);
      // The global flag is set before the window is shown.
      blnPrincipalVisivel = 1;
      window->show();
      window->raise();
      window->activateWindow();
      return;
    case QSystemTrayIcon::Context:
      if (menu) menu->popup(QCursor::pos());
      return;
    default:
      return;
  }
}
