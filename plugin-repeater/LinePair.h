#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "plugin-repeater/CallRecorder.h"
#include "plugin-repeater/LinePairSettings.h"
#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/SettingsFile.h"

class AudioBackend;
class PhoneToneDecoder;
class RepeaterCommands;
class SoundOptions;
class TZeltoRepeater;
class WaveExCtrl;

// The logic of one line-pair window, free of widgets: the capture of the
// pair's sound card feeding the two tone decoders, the choice of device,
// source and adapter type, start and stop, the silent re-arm of an idle
// pair, the pair's settings and the sending of its lines' words through
// their repeater components. The window shows what is here and passes the
// user's choices in.
class LinePair : public QObject {
  Q_OBJECT
 public:
  struct Wiring {
    QString caption;    // "Linhas 1 e 2"
    int firstLine = 1;  // 1, 3 or 5
    QString section;    // "LINHAS_1e2"
    int* watchdogCounter = nullptr;
    QString* ownDevice = nullptr;  // DeviceLines12
    std::array<const QString*, 2> otherDevices{};
    // The windows of lines 3-6 (line count, test recordings, kind-first names).
    bool earlierDesign = false;
  };

  enum class StartResult { NoDevice, NeedSource, NeedAdapter, OpenFailed, Started };
  enum class DeviceResult { NoDevice, InUse, Changed };

  // The adapter types, as the list shows them.
  static const QStringList& adapterTypes();

  LinePair(AudioBackend* backend, SoundOptions* options, int osLevel, Wiring wiring, QObject* parent = nullptr);
  ~LinePair() override;

  // Settings files of the run and where the pair's values live.
  void setSettingsFiles(const SettingsFile& config, const SettingsFile& global, const SettingsFile& ip);
  LinePairSettings settings;

  // --- what the window's controls hold ---------------------------------
  QStringList devices;  // CbDevices
  int deviceIndex = -1;
  QString deviceText;
  QStringList sources;  // CBList
  int sourceIndex = -1;
  int adapterIndex = -1;  // CBTipoAdp
  int bufferValue = 1;    // CBbuffer
  int volume = 25;        // Track1
  // The caller boxes of the lines (a re-arm waits while they show a number).
  QString EdSeq1, EdSeq2;
  bool recording1 = false, recording2 = false;

  bool startEnabled = true;    // "Iniciar"
  bool stopEnabled = false;    // "Parar"
  bool applyEnabled = false;   // "Aplicar"
  bool bufferEnabled = true;   // CBbuffer
  bool trackEnabled = true;    // Track1
  bool removeEnabled = false;  // btRemover
  bool deviceInUse = false;    // PanelPlacaJaEmUso
  bool usbCodec = false;       // PanelCODECDETECTADO instead of PanelCODEC
  QString lbID;
  // "Controle de gancho", one for both lines of the hook adapter: flash and
  // hang-up (Memo3), handset lifted (Memo4).
  QString Memo3;
  QStringList Memo4;

  // --- state of the pair ------------------------------------------------
  bool DetectorAtivo = false;
  bool WindowShown = false;
  bool ControlHookMode = false;
  int LinesInUse = 2;
  int LinesAtLastApply = 0;
  bool TonesDefined = false;
  int RearmTicks = 0;
  bool QuietStop = false;
  int WaitLimit1 = 50, WaitLimit2 = 50;
  int RearmFactor1 = 6, RearmFactor2 = 6;
  int AutoVolumePeaks1 = 0, AutoVolumePeaks2 = 0;
  bool AutoVolumeDone1 = false, AutoVolumeDone2 = false;

  // --- the lines' network ends ----------------------------------------
  struct Line {
    bool sending = false;  // ChBoxTCP
    bool sameIp = true;    // chkSameIP
    QString localPort;     // edPortLocal
    QString remotePort;    // edPortReceive
    QString remoteIp;      // edIPRemote
    QString localIp;       // EditIPLocal
    bool handshakeSent = true;
    // A send through the destination list runs; received texts are dropped.
    bool sendBusy = false;
    // Send failures already written down ("address:port", '\n', cause).
    QSet<QString> failedSends;
    // The line's local port was found taken and the user was told: set-ups
    // leave it closed until the window is left or sending is asked for by
    // hand.
    bool portTaken = false;
  };
  std::array<Line, 2> lines;
  // This computer's address, as the handshake words announce it.
  QString hostAddress;
  TZeltoRepeater* repeater(int line) const;
  // Client commands, ping, handshake repetition and the address watch.
  RepeaterCommands* commands() const { return m_commands; }
  // The telephone line number of line 1 or 2 of the pair.
  int lineNumber(int line) const { return m_wiring.firstLine + line - 1; }
  const SettingsFile& ipFile() const { return m_ip; }
  const SettingsFile& globalFile() const { return m_global; }
  SoundOptions* soundOptions() const { return m_options; }

  WaveExCtrl* capture() const { return m_capture; }
  PhoneToneDecoder* decoder(int line) const;
  // The recording of each line and the options both share.
  RecordingOptions recordingOptions;
  CallRecorder* recorder(int line) const { return m_recorders[line - 1]; }
  // The recording options and line names from `settings`.
  void applyRecordingSettings();
  // Caller identification and line status of each line.
  LineStatus* status(int line) const { return m_status[line - 1]; }
  LineOptions lineOptions;
  // Detector data arrived: the pair's watchdog counter starts again.
  void resetWatchdog();
  // The lines' part of the window's one-second timer, running with capture.
  QTimer lineSeconds;

  // --- operations --------------------------------------------------------
  // Settings into the controls, as the window is made (first run excluded).
  void readSettings(const QString& programFolder, bool* folderFailed);
  StartResult BnStartClick();
  void BnStopClick();
  DeviceResult CbDevicesChange();
  void CBListChange();
  void Track1Change();
  // The input takes the pair's volume: at every start of capture, so that
  // the volume shown is the one the input has, and at the automatic push.
  void applyVolume();
  void CBbufferChange();
  void CBTipoAdpChange(int index);
  // One second of the re-arm timer; it also takes up again, every
  // kCaptureRetrySeconds, a capture that ended by itself or did not open.
  void TimerRearmaTimer();
  static constexpr int kCaptureRetrySeconds = 10;
  // The capture ended without being stopped (its input went away or sent
  // no sound) or did not open, and is tried again.
  bool captureLost() const { return m_captureLost; }
  // The stored device is not among the inputs (a card unplugged): written
  // down, and looked for again with the retries.
  void deviceMissing();
  // The watchdog found the pair silent while another pair has a call: its
  // capture alone is stopped and opened again.
  void restartCapture();
  // A recording is open or a caller is shown on one of the lines.
  bool callInProgress() const;
  // The window hides: sending boxes and repeater ends from the settings.
  // Ports found taken are raised together in one RepeaterError; a line
  // whose port was already reported taken and still is stays as it was,
  // quietly.
  void hidden();

  enum class SaveResult { Saved, FolderFailed, WriteFailed };
  // Writes the settings; the values of the controls must be in `settings`.
  SaveResult SaveSetagem();
  // "Aplicar": true when the restart hint is due.
  bool btApply1Click(SaveResult* result);

  // Line set-up of the sending box (on or off). False when a zero port or
  // address refused it; throws RepeaterError when the port is taken.
  bool ChBoxTCPClick(int line);
  // One word of a line to its destinations. A destination the word cannot
  // reach is written down in the exception log, once per destination and
  // cause; the others still get it, and nothing is raised.
  void SendDataIP(int line, const QString& text);
  // The caller text file of a line at an identification: written when the
  // option is on and the index is not empty; a failure is ignored.
  void writeCallerTextFile(int line, const QString& callerIndex);
  // "L1" + suffix (with the pair's line numbers).
  QString lineWord(int line, const QString& suffix) const;
  // "Remover linhas" confirmed: the pair forgets its device and its sections.
  void removePair();
  // Stops capture at the program's end, so nothing runs into a closing window.
  void finish();

 signals:
  // The spectrum views are wired to the capture (both when two lines are in use).
  void viewsWired(int linesInUse);
  void viewsCleared();
  void ledEnabled(bool on);
  void linesReset();
  // A capture whose device could not be opened, or that ended by itself.
  void captureFailed(const QString& why);
  // The device list was read again (a missing card came back).
  void devicesListed();
  void changed();
  // A recording start read the line's amplifier back from the settings file.
  void amplifierReloaded(int line);

 private:
  void sendToDestination(int line, const QString& text);
  void WaveExCtrl1RecordDone();
  void spectrumData();
  void lost(const QString& why);
  void retryCapture();
  void defineTones();
  void wireLineStatus();
  int bufferLength(bool forStart) const;

  AudioBackend* m_backend;
  SoundOptions* m_options;
  int m_osLevel;
  Wiring m_wiring;
  SettingsFile m_config, m_global, m_ip;
  WaveExCtrl* m_capture;
  std::array<PhoneToneDecoder*, 2> m_decoders{};
  std::array<TZeltoRepeater*, 2> m_repeaters{};
  RepeaterCommands* m_commands = nullptr;
  std::array<CallRecorder*, 2> m_recorders{};
  std::array<LineStatus*, 2> m_status{};
  bool m_captureLost = false;
  int m_retryTicks = 0;
  // A capture taken up again has not yet sent sound: its end is not
  // announced again, and its first sound announces the lines.
  bool m_retrying = false;
};
