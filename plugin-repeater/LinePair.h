#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "plugin-repeater/LinePairSettings.h"
#include "plugin-repeater/SettingsFile.h"

class AudioBackend;
class PhoneToneDecoder;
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
  };
  std::array<Line, 2> lines;
  // This computer's address, as the handshake words announce it.
  QString hostAddress;
  TZeltoRepeater* repeater(int line) const;

  WaveExCtrl* capture() const { return m_capture; }
  PhoneToneDecoder* decoder(int line) const;

  // --- operations --------------------------------------------------------
  // Settings into the controls, as the window is made (first run excluded).
  void readSettings(const QString& programFolder, bool* folderFailed);
  StartResult BnStartClick();
  void BnStopClick();
  DeviceResult CbDevicesChange();
  void CBListChange();
  void Track1Change();
  void CBbufferChange();
  void CBTipoAdpChange(int index);
  // One second of the re-arm timer.
  void TimerRearmaTimer();
  // The window hides: sending boxes and repeater ends from the settings.
  void hidden();

  enum class SaveResult { Saved, FolderFailed, WriteFailed };
  // Writes the settings; the values of the controls must be in `settings`.
  SaveResult SaveSetagem();
  // "Aplicar": true when the restart hint is due.
  bool btApply1Click(SaveResult* result);

  // Line set-up of the sending box (on or off). False when a zero port or
  // address refused it; throws RepeaterError when the port is taken.
  bool ChBoxTCPClick(int line);
  // One word of a line to its destinations.
  void SendDataIP(int line, const QString& text);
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
  // A start whose device could not be opened.
  void captureFailed(const QString& why);
  void changed();

 private:
  void WaveExCtrl1RecordDone();
  void spectrumData();
  void defineTones();
  int bufferLength(bool forStart) const;

  AudioBackend* m_backend;
  SoundOptions* m_options;
  int m_osLevel;
  Wiring m_wiring;
  SettingsFile m_config, m_global, m_ip;
  WaveExCtrl* m_capture;
  std::array<PhoneToneDecoder*, 2> m_decoders{};
  std::array<TZeltoRepeater*, 2> m_repeaters{};
};
