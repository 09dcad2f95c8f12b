#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>

class LinePair;

// The network side of a line pair beyond sending: what client programs ask
// through the lines' repeater components (destinations inserted or removed,
// a recording started or stopped, the window shown, capture started or
// stopped, the program ended, the tray icon shown or hidden), the ping, the
// repeated handshake, the line data words and the watch on this computer's
// address. Received texts only mark requests; the 5 ms command timer carries
// out one per tick, and a tick still waiting when the line's next text comes
// is carried out first. Commands are taken only from this computer or from an
// address in the line's destination list, and only while the line permits
// receiving them.
class RepeaterCommands : public QObject {
  Q_OBJECT
 public:
  explicit RepeaterCommands(LinePair* pair);

  // --- what the window shows, per line of the pair -----------------------
  struct Line {
    bool permitReceive = true;                         // chkPermiteReceive
    QString received;                                  // EditReceived
    QString manager = QStringLiteral("Desconectado");  // PanelGerenciador
    QString ping;                                      // edPing
    QString manualName;                                // Edit5 / Edit6
    bool pingWaiting = false;
    QString pendingAddress;
    int pendingPort = 0;
    QString monitoredAddress;  // this computer's address as the line's component last found it
    bool insertRequest = false, removeRequest = false, startRecRequest = false, stopRecRequest = false;
  };
  std::array<Line, 2> lines;
  bool pingEnabled = true;  // both ping buttons
  bool OpenConfigRequest = false, StartDeviceRequest = false, StopDeviceRequest = false, StopAppRequest = false,
       ShowIconRequest = false, HideIconRequest = false;

  QTimer TimerCMD;      // 5 ms, one request per enabling
  QTimer TimerTCPInit;  // 100 ms, handshake repetition
  // Windows of lines 3-6: the ping is said again every 500 ms, nine times,
  // until an answer comes.
  QTimer TimerPing;
  int PingTicks = 0;
  void TimerPingTimer();

  // A text a client sent to `line` (1 or 2 of the pair) from `sender`.
  void OnAllEvents(int line, const QString& text, const QHostAddress& sender);
  bool acceptsCommandsFrom(int line, const QHostAddress& sender) const;
  void TimerCMDTimer();
  void TimerTCPInitTimer();
  // Adds a client destination to the line's list and announces the line.
  void InsereIpRepeater(int line, const QString& address);
  void btPingClick(int line);
  void SendLineDadosRep();
  // Once a second: the lines that are not local-only follow this
  // computer's address.
  void watchAddress();
  // The component of `line` found this computer's address to be `address`
  // (other than the destination it had).
  void OnIPMonitor(int line, const QString& address);
  // The components take handshakes and list changes from the listed
  // destinations of their line too.
  void refreshPeers();

  // A client's recording name made a plain file name: no folder, no drive,
  // no character a file name cannot hold. Empty when nothing is left.
  static QString plainFileName(const QString& received);

 signals:
  void changed();
  // Manual recording mode announced: the off-hook recording option is off.
  void offHookSwitchedOff();
  void openConfigRequested();
  void stopAppRequested();
  void iconVisibilityRequested(bool visible);
  // A client started the recording of the line, named by the plain file
  // name in `lines[].manualName` (the line's recorder has been told).
  void startRecordingRequested(int line);
  void stopRecordingRequested(int line);

 private:
  QString word(int line, const QString& suffix) const;
  QString listSection(int line) const;
  void sendHandshake(int line);

  void sendPing(int line);

  LinePair* m_pair;
  int m_pingLine = 1;
};
