/*
 * Runs one capture device shared by the two telephone lines of a pair. readSettings fills in the
 * device, source, adapter and port choices from the files given to setSettingsFiles. BnStartClick
 * then feeds the WaveExCtrl capture to one or two PhoneToneDecoders, whose DTMF, caller-ID, tone
 * and spectrum events reach the two LineStatus objects; each line's CallRecorder is attached to
 * the same capture. Each line's TZeltoRepeater sends that line's words to the destinations listed
 * in the ip file. A lost capture sets m_captureLost and TimerRearmaTimer reopens it, and every
 * change to the enable flags reaches the window through changed().
 */
#include "plugin-repeater/LinePair.h"

#include <algorithm>

#include "audio/AudioSource.h"
#include "audio/PhoneToneDecoder.h"
#include "audio/SoundOptions.h"
#include "audio/WaveExCtrl.h"
#include "plugin-repeater/CallerTextFile.h"
#include "plugin-repeater/DestinationList.h"
#include "plugin-repeater/ProgramLogs.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "plugin-repeater/ZeltoRepeater.h"

namespace {

// One row per custom tone; the fields go to AddCustomTone in this order, with zeros between f2 and
// level.
struct ToneRow {
  int id, p2, p3, f1, f2;
  float level;
};

// The tones the decoders watch for, by adapter kind.
constexpr ToneRow kSimpleTones[] = {{1, 400, 0, 420, 420, -20},
                                    {3, 200, 0, 20, 0, LineStatus::kRingFloorDb},
                                    {4, 200, 0, 0, 20, LineStatus::kRingFloorDb}};
constexpr ToneRow kHookTones[] = {{1, 40, 40, 484, 0, -12}};
// Only one of these two tables is added after kHookTones: systems at level 5 and below take the
// old ids and frequencies, later ones take the new.
constexpr ToneRow kHookTonesOld[] = {{4, 100, 0, 2906, 0, -12}, {5, 60, 0, 2609, 0, -12}};
constexpr ToneRow kHookTonesNew[] = {{2, 100, 0, 2969, 0, -12}, {3, 60, 0, 2656, 0, -12}};

}  // namespace

// The position in this list is the adapter index: 0 is one line, 1 is two lines and 2 is the hook
// adapter, the only one that sets ControlHookMode.
const QStringList& LinePair::adapterTypes() {
  static const QStringList types{QStringLiteral("1 Linha simples"), QStringLiteral("2 Linhas simples"),
                                 QStringLiteral("2 Linhas USB (Control Hook)")};
  return types;
}

// Builds the capture, two decoders, two repeaters and two recorders before wireLineStatus, which
// needs the decoders and the capture to exist. Each decoder's spectrum event reaches spectrumData
// here and the line's own handler in wireLineStatus.
LinePair::LinePair(AudioBackend* backend, SoundOptions* options, int osLevel, Wiring wiring, QObject* parent)
    : QObject(parent), m_backend(backend), m_options(options), m_osLevel(osLevel), m_wiring(std::move(wiring)) {
  settings.section = m_wiring.section;
  settings.firstLine = m_wiring.firstLine;
  settings.earlierDesign = m_wiring.earlierDesign;
  m_capture = new WaveExCtrl(m_backend, this);
  for (int i = 0; i < 2; ++i) {
    m_decoders[i] = new PhoneToneDecoder(this);
    connect(m_decoders[i], &PhoneToneDecoder::OnSpectrumData, this, &LinePair::spectrumData);
    m_repeaters[i] = new TZeltoRepeater(this);
  }
  connect(m_capture, &WaveExCtrl::OnRecordDone, this, &LinePair::WaveExCtrl1RecordDone);
  m_commands = new RepeaterCommands(this);
  recordingOptions.earlierDesign = m_wiring.earlierDesign;
  for (int i = 0; i < 2; ++i) {
    const int line = i + 1;
    m_recorders[i] = new CallRecorder(line, m_wiring.firstLine + i, &recordingOptions, this);
    m_capture->attach(m_recorders[i]);
    // The silent re-arm waits while a line records.
    connect(m_recorders[i], &CallRecorder::changed, this,
            [this, line] { (line == 1 ? recording1 : recording2) = m_recorders[line - 1]->Recording; });
    // The name of the recording goes out with the line's sending and "chkNameFile" on.
    connect(m_recorders[i], &CallRecorder::word, this, [this, line](const QString& text) {
      if (lines[line - 1].sending && settings.chkNameFile) SendDataIP(line, lineWord(line, text));
    });
    // An amplifier change not applied yet gives way to the stored one at each start.
    if (m_wiring.earlierDesign)
      m_recorders[i]->reloadAmplifier = [this, line](CallRecorder* r) {
        // The stored amplifier and slider position go to the recorder first and are then copied
        // into the pair's settings for that line before the window is told.
        settings.readAmplifier(m_global, line, &r->amplifier, &r->amplifierPosition);
        (line == 1 ? settings.Amplificador1 : settings.Amplificador2) = r->amplifier;
        (line == 1 ? settings.TrackBarAmp1 : settings.TrackBarAmp2) = r->amplifierPosition;
        emit amplifierReloaded(line);
      };
  }
  wireLineStatus();
}

void LinePair::wireLineStatus() {
  for (int i = 0; i < 2; ++i) {
    // Each LineStatus is given the pair and its line, 1 or 2, and listens to the same capture as
    // its decoder.
    LineStatus* s = m_status[i] = new LineStatus(this, i + 1, this);
    PhoneToneDecoder* d = m_decoders[i];
    // The key's level is read from the decoder when the key arrives, since the signal carries only
    // the key.
    connect(d, &PhoneToneDecoder::OnDTMF, s, [s, d](int key, qint64) { s->PTDecoderDTMF(key, d->lastKeyLevel()); });
    connect(d, &PhoneToneDecoder::OnCallerID, s,
            [s](const QString& name, const QString& number, const QString&, const QString& at, qint64) {
              s->PTDecoderCallerID(name, number, at);
            });
    connect(d, &PhoneToneDecoder::OnToneDetected, s, [s](int id, qint64) { s->PTDecoderToneDetected(id); });
    // Each spectrum event passes the decoder's two current peak frequencies to the line.
    connect(d, &PhoneToneDecoder::OnSpectrumData, s, [s, d] {
      double f1 = 0, f2 = 0;
      d->GetPeakFrequencies(f1, f2);
      s->PTDecoderSpectrumData(f1, f2);
    });
    s->listenTo(m_capture);
    // The automatic volume applies the slider's volume once more.
    connect(s, &LineStatus::volumeDue, this, &LinePair::applyVolume);
    // BnStartClick emits linesReset before its source and adapter checks, so each line hears of
    // every start attempt, including one refused later.
    connect(this, &LinePair::linesReset, s, &LineStatus::captureStarted);
  }
  // A one-second tick for both lines' TimerLedSecond, running only between ledEnabled(true) and
  // ledEnabled(false).
  lineSeconds.setInterval(1000);
  connect(&lineSeconds, &QTimer::timeout, this, [this] {
    for (LineStatus* s : m_status) s->TimerLedSecond();
  });
  connect(this, &LinePair::ledEnabled, this, [this](bool on) {
    if (on)
      lineSeconds.start();
    else
      lineSeconds.stop();
  });
}

void LinePair::resetWatchdog() {
  // A pair wired without a watchdog counter has nothing to reset.
  if (m_wiring.watchdogCounter) *m_wiring.watchdogCounter = 0;
}

void LinePair::applyRecordingSettings() {
  // The recorders hold a pointer to recordingOptions, so these copies reach both of them at once;
  // an unknown adapter (-1) keeps the index they already had.
  RecordingOptions& o = recordingOptions;
  o.CheckAutoRec = settings.CheckAutoRec;
  o.CheckOffRing = settings.CheckOffRing;
  o.CheckOffTom = settings.CheckOffTom;
  o.CheckOffDial = settings.CheckOffDial;
  o.CheckOffHook = settings.CheckOffHook;
  o.SpinPause = settings.SpinPause;
  o.SpinStop = settings.SpinStop;
  o.SpinMin = settings.SpinMin;
  o.BaseFolder = settings.EditPasta;
  if (adapterIndex >= 0) o.adapterIndex = adapterIndex;
  m_recorders[0]->lineName = settings.LineName1;
  m_recorders[1]->lineName = settings.LineName2;
  m_recorders[0]->setBitRateIndex(settings.cbBitRat1);
  m_recorders[1]->setBitRateIndex(settings.cbBitRat2);
}

LinePair::~LinePair() { finish(); }

TZeltoRepeater* LinePair::repeater(int line) const { return m_repeaters[line - 1]; }
PhoneToneDecoder* LinePair::decoder(int line) const { return m_decoders[line - 1]; }

void LinePair::setSettingsFiles(const SettingsFile& config, const SettingsFile& global, const SettingsFile& ip) {
  m_config = config;
  m_global = global;
  m_ip = ip;
}

QString LinePair::lineWord(int line, const QString& suffix) const {
  return QLatin1Char('L') + QString::number(m_wiring.firstLine + line - 1) + suffix;
}

void LinePair::readSettings(const QString& programFolder, bool* folderFailed) {
  // devices is searched as it stands, so an empty list leaves deviceIndex at -1.
  settings.read(m_config, m_global, programFolder, folderFailed);
  deviceText = settings.DeviceName;
  deviceIndex = devices.indexOf(deviceText);
  // A name stored by an earlier version (the card's mixer name) finds its input.
  if (const int stored = deviceIndex < 0 ? m_options->storedDevice(deviceText) : -1; stored >= 0)
    if (const int at = devices.indexOf(m_options->cbALLDriver[stored]); at >= 0) {
      deviceIndex = at;
      deviceText = devices[at];
    }
  if (deviceIndex < 0 && settings.SelectIndexDevice >= 0 && settings.SelectIndexDevice < devices.size() &&
      devices[settings.SelectIndexDevice] == deviceText)
    deviceIndex = settings.SelectIndexDevice;
  // A stored source past the end of sources becomes -1; a negative one stays as stored.
  sourceIndex = settings.SelectIndexSource < sources.size() ? settings.SelectIndexSource : -1;
  adapterIndex = settings.adapterIndexFromQtdLinha();
  LinesAtLastApply = settings.linesAtLastApply();
  bufferValue = settings.BufferRecord;
  const int stored = settings.CBTipoAdp;
  // CBTipoAdp overwrites the index derived from the line count; only 0 to 2 are kept, and anything
  // else means no adapter (-1).
  adapterIndex = stored >= 0 && stored <= 2 ? stored : -1;
  // The windows of lines 3-6 keep the line count in "QTDLinha" only.
  if (m_wiring.earlierDesign)
    adapterIndex = settings.QTDLinha == 1 || settings.QTDLinha == 2 ? settings.QTDLinha - 1 : -1;
  ControlHookMode = adapterIndex == 2;
  volume = settings.Volume;
  applyRecordingSettings();

  QString host, address;
  // Without a host address, hostAddress and the lines' local IPs keep their previous values.
  if (TZeltoRepeater::hostAddress(&host, &address)) {
    hostAddress = address;
    for (Line& l : lines) l.localIp = address;
  }
  lines[0].localPort = settings.LocalPort1;
  lines[1].localPort = settings.LocalPort2;
  lines[0].remotePort = settings.RemotePort1;
  lines[1].remotePort = settings.RemotePort2;
  lines[0].sameIp = settings.chkSameIP1;
  lines[1].sameIp = settings.chkSameIP2;
  // A line set to the same IP sends to the loopback address, whatever its box held.
  for (Line& l : lines)
    if (l.sameIp) l.remoteIp = QStringLiteral("127.0.0.1");
}

// Buffer choices 0, 1 and 2 give 4096, 2048 and 1024; any other value gives 1024 for a start and 0
// otherwise. BnStartClick and retryCapture ask for the start length, CbDevicesChange for the
// other.
int LinePair::bufferLength(bool forStart) const {
  switch (bufferValue) {
    case 0:
      return 4096;
    case 1:
      return 2048;
    case 2:
      return 1024;
    default:
      return forStart ? 1024 : 0;
  }
}

// The buffer choice sets both lines' wait limit and re-arm factor: choice 0 gives 25 and 3, choice
// 2 gives 200 and 9. An unknown choice keeps the previous values but still enables Apply.
void LinePair::CBbufferChange() {
  static constexpr int waits[] = {25, 50, 200};
  static constexpr int factors[] = {3, 6, 9};
  if (bufferValue >= 0 && bufferValue <= 2) {
    WaitLimit1 = WaitLimit2 = waits[bufferValue];
    RearmFactor1 = RearmFactor2 = factors[bufferValue];
  }
  applyEnabled = true;
}

// Each decoder gets a fresh tone set for the adapter kind. TonesDefined makes BnStartClick call
// this only once, so a later start keeps these tones.
void LinePair::defineTones() {
  for (PhoneToneDecoder* d : m_decoders) {
    d->ClearCustomTones();
    d->setEnableSpectrumConversion(true);
    auto add = [d](const ToneRow& t) { d->AddCustomTone(t.id, t.p2, t.p3, t.f1, t.f2, 0, 0, t.level, 0); };
    if (!ControlHookMode) {
      for (const ToneRow& t : kSimpleTones) add(t);
    } else {
      for (const ToneRow& t : kHookTones) add(t);
      if (m_osLevel <= 5)
        for (const ToneRow& t : kHookTonesOld) add(t);
      else
        for (const ToneRow& t : kHookTonesNew) add(t);
    }
  }
  TonesDefined = true;
}

// Order matters: the lines are reset and the buffer limits set before the source and adapter
// checks, so a refused start still does both; NoDevice returns before anything changes.
LinePair::StartResult LinePair::BnStartClick() {
  if (deviceText.isEmpty()) return StartResult::NoDevice;
  AutoVolumePeaks1 = AutoVolumePeaks2 = 0;
  EdSeq1.clear();
  EdSeq2.clear();
  emit linesReset();
  CBbufferChange();
  // Only systems below level 6 choose a recording source.
  if (sourceIndex < 0 && m_osLevel < 6) return StartResult::NeedSource;
  if (adapterIndex < 0) return StartResult::NeedAdapter;
  recordingOptions.adapterIndex = adapterIndex;
  AutoVolumeDone1 = AutoVolumeDone2 = false;
  if (!TonesDefined) defineTones();

  const int length = bufferLength(true);
  for (PhoneToneDecoder* d : m_decoders) d->GetDecoderParams()->SetParamsMode(0);
  // Decoder 2 is detached first, so with the one-line adapter it hears nothing.
  m_decoders[1]->setAudioSource(nullptr);
  if (adapterIndex == 0) {
    LinesInUse = 1;
    m_decoders[0]->setAudioSource(m_capture);
    m_capture->GetRecordFormat()->SelectFormat(6);
  } else {
    LinesInUse = 2;
    m_decoders[0]->setAudioSource(m_capture);
    m_decoders[1]->setAudioSource(m_capture);
    m_capture->GetRecordFormat()->SelectFormat(7);
  }
  m_decoders[0]->setDecodeChannel(pairLineChannel(1));
  if (LinesInUse > 1) m_decoders[1]->setDecodeChannel(pairLineChannel(2));
  emit viewsWired(LinesInUse);
  // There is no output device until an input is set. A device name missing from the list opens
  // nothing here, and the result stays Started.
  m_capture->setWaveOutDeviceID(-1);

  StartResult result = StartResult::Started;
  if (deviceIndex >= 0) {
    m_capture->setWaveInDevice(deviceText);
    m_capture->setWaveOutDeviceID(0);
    m_capture->setRecordBufferLength(length);
    // The detector counts as running from its first buffer on, so a device
    // that does not open is reported instead of restarting the program.
    if (m_capture->StartRecord(0)) {
      m_captureLost = false;
      m_retrying = false;
      startEnabled = false;
      stopEnabled = true;
      bufferEnabled = false;
      // A capture that opened gets its source and volume applied again.
      CBListChange();
      applyVolume();
    } else {
      result = StartResult::OpenFailed;
      lost(m_capture->lastError());
    }
  }
  applyEnabled = false;
  emit viewsCleared();
  // The light shows a capture that runs, not one that failed to open.
  emit ledEnabled(m_capture->IsRecording());
  // Each line in use has its sending set up again, or its destination removed when sending is off.
  for (int line = 1; line <= 2; ++line)
    if (line == 1 || LinesInUse > 1) ChBoxTCPClick(line);
  emit changed();
  return result;
}

// Clearing the loss and retry marks keeps TimerRearmaTimer from reopening a capture the user
// stopped.
void LinePair::BnStopClick() {
  DetectorAtivo = false;
  m_captureLost = false;
  m_retrying = false;
  m_capture->StopRecord();
  bufferEnabled = true;
  emit changed();
}

void LinePair::WaveExCtrl1RecordDone() {
  // The end of a capture that has already been started again (a stop and a
  // start in one step) is stale: the pair is running.
  if (m_capture->IsRecording()) return;
  startEnabled = true;
  stopEnabled = false;
  emit viewsCleared();
  emit ledEnabled(false);
  // A capture that was not stopped lost its input; a stop leaves no reason.
  const bool again = m_retrying;
  if (!m_capture->lastError().isEmpty()) lost(m_capture->lastError());
  // The _DISABLED word goes out to each sending line in use only for a real end: not after a quiet
  // re-arm stop, and not while a retry is under way.
  if (!QuietStop && !again)
    for (int line = 1; line <= 2; ++line)
      if (lines[line - 1].sending && (line == 1 || LinesInUse > 1))
        SendDataIP(line, lineWord(line, QStringLiteral("_DISABLED: SoundBoard - ")) + deviceText);
  // A quiet stop silences only this one end.
  QuietStop = false;
  emit changed();
}

void LinePair::spectrumData() {
  // Every spectrum event of a running capture marks the detector active and zeroes the watchdog
  // counter.
  if (!m_capture->IsRecording()) return;
  DetectorAtivo = true;
  if (m_wiring.watchdogCounter) *m_wiring.watchdogCounter = 0;
  if (!m_retrying) return;
  // The input is back: its lines are set up and announced as at a start.
  m_retrying = false;
  for (int line = 1; line <= 2; ++line) {
    if (!lines[line - 1].sending || (line == 2 && LinesInUse < 2)) continue;
    // A line whose set-up throws is logged, and the other line is still set up.
    try {
      ChBoxTCPClick(line);
    } catch (const RepeaterError& e) {
      ProgramLogs::logException(e.message(), QStringLiteral("RepeaterError"));
    }
  }
  emit changed();
}

void LinePair::lost(const QString& why) {
  // Written down once for each capture that failed; tried again later.
  m_captureLost = true;
  // Restarts the retry count, so the next attempt comes after kCaptureRetrySeconds more calls of
  // TimerRearmaTimer.
  m_retryTicks = 0;
  emit captureFailed(why);
}

void LinePair::deviceMissing() { lost(QStringLiteral("dispositivo de áudio não encontrado: %1").arg(deviceText)); }

// A device known by name but missing from the list is looked for again among the backend's inputs.
// Once found, the list is rebuilt and CbDevicesChange selects and starts it; otherwise the loss is
// reported again, which restarts the retry count.
void LinePair::retryCapture() {
  if (deviceText.isEmpty() || m_capture->IsRecording()) return;
  if (deviceIndex < 0) {
    // A card that was missing is set up as if chosen once it is back.
    const QList<AudioDeviceInfo> inputs = m_backend->devices();
    const bool back = std::any_of(inputs.begin(), inputs.end(), [this](const AudioDeviceInfo& d) {
      return d.name.trimmed() == deviceText.trimmed();
    });
    if (back) {
      m_options->create(inputs);
      devices = m_options->cbALLDriver;
      deviceIndex = devices.indexOf(deviceText);
      emit devicesListed();
    }
    if (deviceIndex < 0)
      deviceMissing();
    else
      CbDevicesChange();
    return;
  }
  // The retry mark is set before opening: the first spectrum event then announces the lines, and
  // the end of a capture does not send _DISABLED.
  m_retrying = true;
  m_capture->setWaveInDevice(deviceText);
  m_capture->setRecordBufferLength(bufferLength(true));
  if (!m_capture->StartRecord(0)) {
    lost(m_capture->lastError());
    return;
  }
  m_captureLost = false;
  // An input that came back may have come back at another volume.
  applyVolume();
  startEnabled = false;
  stopEnabled = true;
  bufferEnabled = false;
  emit ledEnabled(true);
  emit changed();
}

void LinePair::restartCapture() {
  // The watchdog counter is zeroed even when there is no device to reopen.
  resetWatchdog();
  if (deviceText.isEmpty()) return;
  // Its end is not announced; its first sound announces the lines again.
  m_retrying = true;
  if (!m_capture->IsRecording()) {
    retryCapture();
    return;
  }
  m_capture->StopRecord();
  // Opened again once the end of the stopped capture has been seen to.
  QMetaObject::invokeMethod(this, &LinePair::retryCapture, Qt::QueuedConnection);
}

// A call is in progress while either recorder records, identifies a caller, or holds dialled
// digits other than blanks.
bool LinePair::callInProgress() const {
  for (const CallRecorder* r : m_recorders)
    if (r->Recording || r->call.Identifying || !r->call.EdSeq.trimmed().isEmpty()) return true;
  return false;
}

void LinePair::CBListChange() {
  // Only a source inside the sound options' list is selected; Apply is enabled either way.
  if (sourceIndex >= 0 && sourceIndex < m_options->ComboList.size()) {
    m_options->ComboListIndex = sourceIndex;
    m_options->ComboListChange();
  }
  applyEnabled = true;
}

void LinePair::applyVolume() {
  if (deviceText.isEmpty()) return;
  m_options->TrackLB = volume;
  m_options->TrackLBChange();
}

void LinePair::Track1Change() {
  if (deviceText.isEmpty()) return;
  // A volume below 3 is raised to 3, e.g. a slider at 1 applies 3.
  if (volume < 3) volume = 3;
  applyVolume();
  applyEnabled = true;
  emit changed();
}

LinePair::DeviceResult LinePair::CbDevicesChange() {
  if (deviceText.isEmpty()) return DeviceResult::NoDevice;
  // The pair's device is published through ownDevice before it is compared with the other pairs'
  // devices, so each pair sees the others' choice.
  if (m_wiring.ownDevice) *m_wiring.ownDevice = deviceText;
  deviceInUse = false;
  for (const QString* other : m_wiring.otherDevices)
    if (other && *other == deviceText) deviceInUse = true;
  // A device another pair already uses only clears this pair's sources; it does not stop this
  // pair's capture.
  if (deviceInUse) {
    sources.clear();
    sourceIndex = -1;
    emit changed();
    return DeviceResult::InUse;
  }
  BnStopClick();
  sources.clear();
  sourceIndex = -1;
  m_options->ComboList.clear();
  trackEnabled = false;
  startEnabled = false;

  m_options->cbALLDriverIndex = deviceIndex;
  m_options->cbALLDriverChange();
  // Sources exist only below system level 6; the stored source index is kept when it lies inside
  // the list.
  if (m_osLevel < 6) {
    sources = m_options->ComboList;
    const int stored = m_config.readInteger(m_wiring.section, QStringLiteral("SelectIndexSource"), -1);
    sourceIndex = stored < sources.size() ? stored : -1;
  }
  // An input without a mixer records all the same; only its volume is fixed.
  trackEnabled = m_options->hasMixer();
  applyEnabled = true;
  // The ID shown is the sound options' device index less one, e.g. 3 shows "ID: 2".
  lbID = QStringLiteral("ID: ") + QString::number(m_options->DeviceIndex - 1);
  // When the start goes ahead, BnStartClick replaces this buffer length with the start length.
  if (deviceIndex >= 0) {
    m_capture->setWaveInDevice(deviceText);
    m_capture->setRecordBufferLength(bufferLength(false));
    BnStartClick();
  }
  // Set after the start: the USB codec mark holds only on level 5 and below, and it forces source
  // 0.
  usbCodec = deviceText.contains(QLatin1String("USB Audio CODEC")) && m_osLevel <= 5;
  if (usbCodec) sourceIndex = 0;
  removeEnabled = deviceIndex >= 0;
  emit changed();
  return DeviceResult::Changed;
}

void LinePair::CBTipoAdpChange(int index) {
  // Changing the adapter restarts the capture; the decoder tones defined earlier stay.
  BnStopClick();
  adapterIndex = index;
  ControlHookMode = index == 2;
  applyEnabled = true;
  BnStartClick();
}

void LinePair::TimerRearmaTimer() {
  // Two jobs share this tick: reopening a lost capture every kCaptureRetrySeconds ticks, and the
  // quiet re-arm.
  if (m_captureLost && ++m_retryTicks >= kCaptureRetrySeconds) {
    m_retryTicks = 0;
    retryCapture();
  }
  ++RearmTicks;
  // The re-arm waits for more than 2000 ticks, a device and a source at index 1 or above, no
  // dialled digits, and no recording on either line.
  if (RearmTicks <= 2000 || deviceIndex < 1 || sourceIndex < 1 || !EdSeq1.trimmed().isEmpty() ||
      !EdSeq2.trimmed().isEmpty() || recording1 || recording2)
    return;
  // The stop does not zero RearmTicks, so a later tick that finds the capture stopped starts it
  // again, e.g. tick 2001 stops it and tick 2002 restarts it.
  if (m_capture->IsRecording()) {
    QuietStop = true;
    BnStopClick();
  } else {
    // The quiet mark belongs to the stop; the restart announces as usual,
    // so a later real stop is announced again.
    RearmTicks = 0;
    QuietStop = false;
    BnStartClick();
  }
}

// Brings each line in line with the global settings file: the stored port and TCP flag switch
// sending on or off, and the stored remote port and IP are set on the repeater. Busy ports are
// collected over both lines and thrown as one message at the end; any other repeater error is
// thrown at once.
void LinePair::hidden() {
  QList<int> taken;
  for (int line = 1; line <= 2; ++line) {
    Line& l = lines[line - 1];
    const QString s = m_wiring.section;
    const QString n = QString::number(line);
    bool ok = false;
    // A box that is not a number falls back to the line's default port, which then serves as the
    // default for the stored value.
    int boxLocal = l.localPort.toInt(&ok);
    if (!ok) boxLocal = settings.defaultLocalPort(line);
    int boxRemote = l.remotePort.toInt(&ok);
    if (!ok) boxRemote = settings.defaultRemotePort(line);
    const int storedLocal = m_global.readInteger(s, QStringLiteral("LocalPort") + n, boxLocal);
    TZeltoRepeater* r = m_repeaters[line - 1];
    const bool used = line == 1 || LinesInUse > 1;
    const bool wasSending = l.sending;
    const bool wasTaken = l.portTaken;
    try {
      // A port found taken before is tried again: it may be free now.
      l.portTaken = false;
      // A stored local port of 0 or below never switches sending.
      const bool on = storedLocal > 0 && m_global.readBool(s, QStringLiteral("TCP/IP_L") + n, true);
      if (storedLocal > 0 && on != l.sending) {
        l.sending = on;
        if (used) ChBoxTCPClick(line);
      } else if (wasTaken && l.sending && used) {
        ChBoxTCPClick(line);
      }
      r->setA5Local_Port(storedLocal);
    } catch (const RepeaterError& e) {
      if (classifyException(e.message()) != ExceptionAction::BusyPort) throw;
      // Told once: leaving the window again neither repeats the box nor
      // switches on a line whose port is still taken.
      if (wasTaken)
        l.sending = wasSending;
      else
        taken << TZeltoRepeater::busyPorts(e.message());
      l.portTaken = true;
    }
    // The remote port and IP are set even after a busy local port.
    r->setA4Remote_Port(m_global.readInteger(s, QStringLiteral("RemotePort") + n, boxRemote));
    r->setA3Remote_IP(m_global.readString(s, QStringLiteral("RemoteIP") + n));
  }
  if (!taken.isEmpty()) throw RepeaterError(TZeltoRepeater::busyPortMessage(taken));
}

// Makes the line's sending match l.sending, and returns false only when a local port or IP of "0"
// turns sending off.
bool LinePair::ChBoxTCPClick(int line) {
  Line& l = lines[line - 1];
  TZeltoRepeater* r = m_repeaters[line - 1];
  const QString n = QString::number(m_wiring.firstLine + line - 1);
  const QString list = QStringLiteral("LISTAGEM_IP_LINHA_") + n;
  applyEnabled = true;
  bool remotePortOk = false;
  const int remotePort = l.remotePort.trimmed().toInt(&remotePortOk);
  // The destination key is the remote IP and port joined by ':', with 0 for a port that is not a
  // number.
  const QString destination = l.remoteIp.trimmed() + u':' + QString::number(remotePortOk ? remotePort : 0);
  // Off: only this destination's key leaves the line's list, and the repeater is left as it is.
  if (!l.sending) {
    l.handshakeSent = true;
    if (m_ip.hasSection(list)) m_ip.deleteKey(list, destination);
    return true;
  }
  if (l.localPort.trimmed() == QLatin1String("0") || l.localIp.trimmed() == QLatin1String("0")) {
    l.sending = false;
    return false;
  }
  r->setA9HostZelto(true);
  // Only a real address and port become a destination.
  if (destination::insertable(l.remoteIp.trimmed()) && remotePortOk && remotePort > 0 && remotePort <= 65535) {
    m_ip.writeBool(list, destination, true);
    const QString repeaterSection = QStringLiteral("REPEATER_LINHA_") + n;
    m_ip.writeString(repeaterSection, l.remoteIp.trimmed(), QString::number(remotePort));
    m_ip.writeString(repeaterSection, QStringLiteral("Zelto-IP"), l.localIp);
    m_ip.writeString(repeaterSection, QStringLiteral("Zelto-PORTA"), l.localPort);
  }
  const int localPort = l.localPort.trimmed().toInt();
  // A port that did not open is tried again, unless the user was told it
  // is taken: a capture start or a re-arm would tell it again and again.
  if (localPort != r->a5Local_Port() || (!r->portOpen() && !l.portTaken)) {
    try {
      r->setA5Local_Port(localPort);
    } catch (const RepeaterError& e) {
      if (classifyException(e.message()) == ExceptionAction::BusyPort) l.portTaken = true;
      throw;
    }
  }
  // The mark now follows the port itself: a port that opened clears it.
  l.portTaken = !r->portOpen();
  r->setA4Remote_Port(remotePortOk ? remotePort : 0);
  r->setA6Local_IP(l.localIp);
  if (!r->connected()) r->Connect(l.remoteIp, line);
  SendDataIP(line, lineWord(line, QStringLiteral("_HANDSHAKE_I")) + hostAddress + u'P' + l.localPort);
  SendDataIP(line, lineWord(line, QStringLiteral("_ZELTO_CONNECTED_WITH_SUCESS->")));
  l.handshakeSent = false;
  m_commands->TimerTCPInit.start();
  return true;
}

void LinePair::SendDataIP(int line, const QString& text) {
  TZeltoRepeater* r = m_repeaters[line - 1];
  // A repeater that is not connected sends nothing to any destination.
  if (!r->connected()) return;
  Line& l = lines[line - 1];
  // With the same IP, the word goes only to the loopback address at the repeater's current port.
  if (l.sameIp) {
    r->setA3Remote_IP(QStringLiteral("127.0.0.1"));
    sendToDestination(line, text);
    return;
  }
  const QString list = destination::listSection(lineNumber(line));
  // The repeater's own destination is kept and put back after the loop, since each listed
  // destination overwrites it.
  const QString keptAddress = r->a3Remote_IP();
  const int keptPort = r->a4Remote_Port();
  l.sendBusy = true;
  const QStringList keys = m_ip.keys(list);
  for (const QString& key : keys) {
    QString address;
    int port = 0;
    // Keys marked false, or not accepted for the line's number, are skipped.
    if (!m_ip.readBool(list, key, false) || !destination::accepted(lineNumber(line), key, &address, &port)) continue;
    r->setA3Remote_IP(address);
    r->setA4Remote_Port(port);
    sendToDestination(line, text);
  }
  r->setA3Remote_IP(keptAddress);
  r->setA4Remote_Port(keptPort);
  l.sendBusy = false;
}

void LinePair::sendToDestination(int line, const QString& text) {
  TZeltoRepeater* r = m_repeaters[line - 1];
  // Failures are kept per line, keyed by destination and cause joined by a newline.
  QSet<QString>& failed = lines[line - 1].failedSends;
  const QString destination = r->a3Remote_IP().trimmed() + u':' + QString::number(r->a4Remote_Port());
  try {
    r->SendData(text);
    // A destination that takes words again has its next failure written down.
    if (!failed.isEmpty())
      failed.removeIf([&destination](const QString& k) { return k.startsWith(destination + u'\n'); });
  } catch (const RepeaterError& e) {
    // One destination that cannot be reached never silences the line: the
    // other destinations, the caller's words and the caller text file go
    // on. A failure is written down once, not at every word.
    const QString key = destination + u'\n' + e.cause();
    // The same destination failing for the same cause again is not logged; a new cause is.
    if (failed.contains(key)) return;
    failed.insert(key);
    ProgramLogs::logException(e.message() + QStringLiteral(" [") + destination + QStringLiteral("] ") + e.cause(),
                              QStringLiteral("RepeaterError"));
  }
}

// Copies the window's choices into settings and saves them. Lines that were sending have their
// destination taken off and are disconnected during the save, then are set up again.
LinePair::SaveResult LinePair::SaveSetagem() {
  settings.DeviceName = deviceText;
  settings.DeviceID = m_capture->WaveInDeviceID();
  settings.SelectIndexDevice = deviceIndex;
  settings.SelectIndexSource = sourceIndex;
  settings.CBTipoAdp = adapterIndex;
  settings.BufferRecord = bufferValue;
  settings.Volume = volume;
  settings.TcpIp1 = lines[0].sending;
  settings.TcpIp2 = lines[1].sending;
  settings.LocalPort1 = lines[0].localPort;
  settings.LocalPort2 = lines[1].localPort;
  settings.RemotePort1 = lines[0].remotePort;
  settings.RemotePort2 = lines[1].remotePort;
  settings.chkSameIP1 = lines[0].sameIp;
  settings.chkSameIP2 = lines[1].sameIp;

  // The folders are checked before anything changes: a refused save leaves
  // the files and the lines' sending as they were.
  if (!settings.prepareFolders()) return SaveResult::FolderFailed;
  // Sending pauses while the settings change and is set up again after.
  std::array<bool, 2> switchedOff{};
  for (int i = 0; i < 2; ++i)
    if (lines[i].sending) {
      lines[i].sending = false;
      ChBoxTCPClick(i + 1);
      m_repeaters[i]->SetConnected(0);
      switchedOff[i] = true;
    }
  const LinePairSettings::SaveResult saved = settings.save(m_config, m_global);
  applyRecordingSettings();
  // The line count follows the adapter: index 0 gives 1, index 1 gives 2, and -1 gives 0.
  LinesInUse = adapterIndex + 1;
  for (int i = 0; i < 2; ++i)
    if (switchedOff[i]) {
      lines[i].sending = true;
      ChBoxTCPClick(i + 1);
      ChBoxTCPClick(i + 1);
    }
  // Any other result of the settings' save counts as a write failure.
  switch (saved) {
    case LinePairSettings::SaveResult::Saved:
      return SaveResult::Saved;
    case LinePairSettings::SaveResult::FolderFailed:
      return SaveResult::FolderFailed;
    default:
      return SaveResult::WriteFailed;
  }
}

// Returns true only when a save succeeded while the window is shown and the line count differs
// from the last apply, e.g. 1 before and 2 now.
bool LinePair::btApply1Click(SaveResult* result) {
  *result = SaveSetagem();
  if (*result != SaveResult::Saved) return false;
  AutoVolumeDone1 = false;
  // A successful apply starts a stopped capture.
  if (!m_capture->IsRecording()) BnStartClick();
  applyEnabled = false;
  const bool hint = WindowShown && LinesInUse != LinesAtLastApply;
  LinesAtLastApply = LinesInUse;
  emit changed();
  return hint;
}

// The destructor calls this too; each recorder is null-checked, and the capture is stopped only
// while it is recording.
void LinePair::finish() {
  // Open recordings are closed and finished before the sound stops.
  for (CallRecorder* r : m_recorders)
    if (r) r->finishNow();
  DetectorAtivo = false;
  if (m_capture && m_capture->IsRecording()) m_capture->StopRecord();
}

void LinePair::removePair() {
  devices.clear();
  deviceIndex = -1;
  deviceText.clear();
  sources.clear();
  sourceIndex = -1;
  // Clearing ownDevice frees the device for the other pairs' in-use check.
  if (m_wiring.ownDevice) m_wiring.ownDevice->clear();
  const QString& s = m_wiring.section;
  // Stored settings are deleted only when the config file has the pair's section; the global
  // section and both lines' ip lists go with it.
  if (m_config.hasSection(s)) {
    m_config.deleteSection(s);
    if (m_global.hasSection(s)) m_global.deleteSection(s);
    for (int line = 0; line < 2; ++line)
      m_ip.deleteSection(QStringLiteral("LISTAGEM_IP_LINHA_") + QString::number(m_wiring.firstLine + line));
  }
  applyEnabled = false;
  // deviceIndex is -1 here, so Remove is disabled.
  removeEnabled = deviceIndex >= 0;
  emit changed();
}

void LinePair::writeCallerTextFile(int line, const QString& callerIndex) {
  // Written only when the text option is on and there is a caller index; the file name comes from
  // the global settings for this pair and line.
  if (!settings.CheckTexto || callerIndex.isEmpty()) return;
  CallerTextFile::write(CallerTextFile::fileName(m_global, m_wiring.section, line, lineNumber(line)), callerIndex);
}
