#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QMenu;
class QWidget;

// The program's icon in the notification area, with its tooltip and the
// balloon shown each time the icon is added.
class clsTrayIcon : public QObject {
  Q_OBJECT
 public:
  explicit clsTrayIcon(QObject* parent = nullptr);

  // Adds the icon for the owner window and shows the balloon.
  // AppError 513 when the icon is already there.
  void Show(QWidget* owner);
  // Updates the icon from the properties. AppError 516 when not there.
  void Refresh();
  // Removes the icon. AppError 516 when not there.
  void Unload();
  bool Activated() const { return m_activated; }

  // The picture, from a file; the program's own icon when the file cannot be read.
  void setIcon(const QString& file);
  QIcon icon() const { return m_picture; }
  void setToolTipText(const QString& text);  // at most 127 characters
  QString ToolTipText() const { return m_toolTip; }
  void setBalloonText(const QString& text);  // at most 255 characters
  QString BalloonText() const { return m_balloonText; }
  void setBalloonTitle(const QString& text);  // at most 63 characters
  QString BalloonTitle() const { return m_balloonTitle; }
  // 0 none, 1 information, 2 warning, 3 error.
  void setBalloonIcon(int icon) { m_balloonIcon = icon; }
  int BalloonIcon() const { return m_balloonIcon; }
  void setId(int id) { m_id = id; }
  int Id() const { return m_id == 0 ? 1 : m_id; }

  // A message from the icon: a double click shows the window again (brought
  // back to restoreState when minimised) and sets blnPrincipalVisivel; the
  // context button pops the menu up at the mouse. Others are ignored.
  void fn_MouseMove(QWidget* window, QSystemTrayIcon::ActivationReason reason, Qt::WindowStates restoreState,
                    QMenu* menu);

  QSystemTrayIcon* systemTrayIcon() const { return m_icon; }

 signals:
  void activated(QSystemTrayIcon::ActivationReason reason);

 private:
  void hf_FillData();

  QSystemTrayIcon* m_icon;
  QWidget* m_owner = nullptr;
  QIcon m_picture;
  QString m_toolTip, m_balloonText, m_balloonTitle;
  int m_balloonIcon = 0;
  int m_id = 0;
  bool m_activated = false;
};
