#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class MessageChannel;
class MessageServer;
class QProcess;
struct LocalMessage;

// The caller-identification control of the main window: starts the DTMF
// plug-in, keeps it alive, builds each caller's number from the digits it
// relays and raises OnCallerNumber with it. It watches the plug-in: one that
// ends or falls silent is started again, a bounded number of times, and the
// operator is told when caller identification stops for good or cannot start.
// One the operator ended from its own window stays ended.
//
// The main window's start sequence is
//   box->ClosePlugIn();
//   box->setA3RootPlugIn(ProgramFolder() + "/TonaviPlugIn/PlugInTonavi");
//   box->RunPlugIn();
//   box->ActivatePlugIn();
// and its exit calls ClosePlugIn() again.
class TonaviBoxX : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString a3RootPlugIn READ a3RootPlugIn WRITE setA3RootPlugIn)
 public:
  explicit TonaviBoxX(QObject* parent = nullptr);
  ~TonaviBoxX() override;

  QString a3RootPlugIn() const { return m_root; }
  void setA3RootPlugIn(const QString& path) { m_root = path; }

  // Ends the plug-in this control started, and a plug-in left running by an
  // earlier run (the process that holds the plug-in's lock); returns when
  // neither runs any more.
  void ClosePlugIn();
  // Starts the plug-in program named by a3RootPlugIn and waits for it to
  // announce itself.
  void RunPlugIn();
  // Keeps the plug-in alive and has it relay caller numbers.
  void ActivatePlugIn();
  // Shows the plug-in's settings window; one still starting shows it as
  // soon as it has announced itself.
  void ShowPlugInConfig();

  // The time between keep-alives; the plug-in gives up after 15 s of silence.
  void setKeepAliveInterval(int ms) { m_keepAlive.setInterval(ms); }
  // A plug-in that sends nothing (it beats every second) for this long is
  // taken for hung and ended.
  void setSilenceLimit(int ms) { m_silencioMaximo = ms; }
  // How often a plug-in that ended is started again, and after how long.
  void setRestartPolicy(int maxRestarts, int delayMs) {
    m_maxReinicios = maxRestarts;
    m_esperaReinicio = delayMs;
  }
  int restarts() const { return m_reinicios; }
  // True once caller identification was given up (box shown).
  bool gaveUp() const { return m_desistiu; }
  // True once the operator ended the plug-in from its window; RunPlugIn
  // starts it again.
  bool endedByOperator() const { return m_desligadoPeloOperador; }
  // True once the plug-in this control started has announced itself.
  bool plugInConnected() const;
  // True while the plug-in this control started runs.
  bool plugInRunning() const;
  qint64 plugInProcessId() const;
  // The last heartbeat counter and level text the plug-in sent.
  int lastHeartbeat() const { return m_heartbeat; }
  QString lastLevel() const { return m_level; }
  // One tick of the keep-alive timer: sends a keep-alive once activated.
  void sendKeepAlive();

 signals:
  // The caller's number from the opening mark to the end mark, both kept
  // ("A1133334444C").
  void OnCallerNumber(const QString& number);
  // The same number in parts: whole text, digits, opening mark, end mark.
  void OnCallInfo(const QString& number, const QString& digits, const QString& opening, const QString& end);

 private:
  void onChannel(MessageChannel* channel);
  void onMessage(MessageChannel* channel, const LocalMessage& m);
  void onRecord(const LocalMessage& m);
  void closeStarted();
  void closeLockHolder();
  bool startProcess();
  void plugInEnded();
  void watch();

  QString m_root = QStringLiteral("Não informado");
  MessageServer* m_server;
  QProcess* m_process = nullptr;
  QPointer<MessageChannel> m_bound;
  QTimer m_keepAlive;
  bool m_active = false;
  QString m_number;
  bool m_overrun = false;
  int m_heartbeat = 0;
  QString m_level;

  QTimer m_vigia;                  // looks for a silent plug-in
  QElapsedTimer m_ultimaMensagem;  // since the plug-in last spoke (or started)
  QElapsedTimer m_desdeInicio;     // since the plug-in was started
  int m_silencioMaximo = 15000;
  int m_maxReinicios = 3;
  int m_esperaReinicio = 1000;
  int m_reinicios = 0;
  bool m_fechando = false;  // the end of the plug-in is ours
  bool m_desistiu = false;
  bool m_desligadoPeloOperador = false;
  bool m_configPedida = false;  // the settings window, once the plug-in announces itself
};
