#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "plugin-repeater/Watchdog.h"

class QAction;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class TFormA;
struct LineMonitorSettings;

// The program's main window, never seen: its face is the notification-area
// icon with its menu. Behind it run the one-second watchdog of the line
// pairs, the exception log and the orderly end of the program. Where the
// desktop has no notification area the window shows itself minimised, with
// the menu's entries as buttons, so the program stays reachable.
class TFormZeltoPlugInFSK : public QWidget {
  Q_OBJECT
 public:
  explicit TFormZeltoPlugInFSK(QWidget* parent = nullptr);
  ~TFormZeltoPlugInFSK() override;

  // The windows of the pairs 1-2, 3-4, 5-6 (a missing one stays null) and
  // the hidden main form, whose place is kept at the end.
  void setPairWindow(int pair, TFormA* window);
  void setMainForm(QWidget* form) { m_mainForm = form; }
  void setSettings(const LineMonitorSettings* settings) { m_settings = settings; }

  void setIconVisible(bool visible);
  bool iconVisible() const { return m_iconVisible; }
  // The icon cycles while a recording runs.
  void setIconCycling(bool on);

  // One second of the watchdog.
  void WathDogTimerTimer();
  // Every exception that reaches the program.
  void handleException(const QString& message, const QString& className);
  // A capture that did not open or ended by itself: logged once; the pair
  // tries it again.
  void captureFailed(const QString& pairCaption, const QString& device, const QString& why);
  // "Sair": positions kept, lines announced as disabled, empty recording
  // folders removed, capture stopped, and the program ends.
  void Sair();
  // The desktop session ends or the program is asked to quit (a restart of
  // it): capture stops and the program ends.
  void endSession();
  // The program has begun to end (the event loop must not start again).
  bool ending() const { return m_ending; }
  void ChamaHelp(const QString& topic, const QString& ignored = QStringLiteral("0"));
  // The tray menu entries of the pairs.
  void showPair(int pair);

  QSystemTrayIcon* TrayIcon1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* mnuConfiguracoes = nullptr;
  std::array<QAction*, 3> mnuLinhas{};
  QAction* mnuSair = nullptr;
  QTimer WathDogTimer;
  QDateTime startTime;

  // What ends the process and what starts it again; tests replace them.
  std::function<void(int code)> endProgram;
  std::function<void()> restartProgram;

 private:
  void finishPairs();
  void buildFallbackFace();

  std::array<TFormA*, 3> m_pairs{};
  std::array<QPushButton*, 3> m_faceButtons{};
  QWidget* m_mainForm = nullptr;
  const LineMonitorSettings* m_settings = nullptr;
  Watchdog m_watchdog;
  bool m_iconVisible = false;
  bool m_ending = false;
  // The busy-port box on the screen: its text and the ports it names.
  bool m_busyBoxOpen = false;
  QString m_busyText;
  QList<int> m_busyPorts;
  QTimer m_cycle;
  int m_cycleIndex = 0;
};
