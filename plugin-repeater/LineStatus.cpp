#include "plugin-repeater/LineStatus.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>

#include "audio/Spectrum.h"
#include "plugin-repeater/CallerIdAssembly.h"
#include "plugin-repeater/HookLineDetector.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/SimpleLineDetector.h"

// Runs in the capture's callback: it measures one channel's level and the buffer's length in
// milliseconds, then queues both to the status's thread. The channel is bounded to the format's
// channels, and mono uses channel 0. For example, 480 frames at 48000 Hz give 10 ms, and a zero
// rate gives 0 ms.
class LineStatus::LevelMeter : public AudioConsumer {
 public:
  LevelMeter(LineStatus* status, int channel) : m_status(status), m_channel(channel) {}
  void captureStarting(const AudioFormat&) override {}
  void captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64) override {
    const int channel = format.channels > 1 ? std::clamp(m_channel, 0, format.channels - 1) : 0;
    const float level = float(levelDb(data + channel, frames, format.channels));
    const int ms = format.rate > 0 ? int(qint64(frames) * 1000 / format.rate) : 0;
    LineStatus* status = m_status;
    QMetaObject::invokeMethod(
        status,
        [status, level, ms] {
          // Set just before WaveViewPeak, so m_burst.level receives this buffer's duration.
          status->m_levelEventMs = ms;
          status->WaveViewPeak(level);
        },
        Qt::QueuedConnection);
  }

 private:
  LineStatus* m_status;
  int m_channel;
};

LineStatus::~LineStatus() {
  // Detaches before the unique_ptr frees the meter, so the capture stops calling it; this happens
  // only if listenTo ran.
  if (m_capture && m_meter) m_capture->detach(m_meter.get());
}

void LineStatus::listenTo(WaveExCtrl* capture) {
  // The channel the meter reads follows pairLineChannel for this line.
  m_meter = std::make_unique<LevelMeter>(this, pairLineChannel(m_line));
  m_capture = capture;
  capture->attach(m_meter.get());
}

// The caller assembly and both detectors hold a reference to this object. The pair's recorder for
// this line must already exist, since its signals are connected here.
LineStatus::LineStatus(LinePair* pair, int line, QObject* parent)
    : QObject(parent),
      m_pair(pair),
      m_line(line),
      m_caller(std::make_unique<CallerIdAssembly>(*this)),
      m_simple(std::make_unique<SimpleLineDetector>(*this)),
      m_hook(std::make_unique<HookLineDetector>(*this)) {
  TimerDigitoOk.setInterval(1000);
  // The flash time counts ticks of the system clock the setting was made
  // for (about 16 ms), not milliseconds.
  TimerFlashSTOP.setInterval(16);
  connect(&TimerDigitoOk, &QTimer::timeout, this, &LineStatus::TimerDigitoOkTimer);
  connect(&TimerFlashSTOP, &QTimer::timeout, this, &LineStatus::TimerFlashSTOPTimer);
  connect(recorder(), &CallRecorder::lineReset, this, &LineStatus::lineWasReset);
  connect(recorder(), &CallRecorder::toneNormal, this, &LineStatus::toneNormal);
}

// Chosen on every event, so a change of ControlHookMode takes effect at the next event without
// rebuilding anything.
LineDetector& LineStatus::detector() const {
  if (m_pair->ControlHookMode) return *m_hook;
  return *m_simple;
}

bool LineStatus::earlier() const { return m_pair->settings.earlierDesign; }

const LinePairSettings& LineStatus::options() const { return m_pair->settings; }

const RecordingOptions& LineStatus::recordingOptions() const { return m_pair->recordingOptions; }

const LineOptions& LineStatus::lineOptions() const { return m_pair->lineOptions; }

int LineStatus::lineNumber() const { return m_pair->lineNumber(m_line); }

bool LineStatus::usbCodec() const { return m_pair->usbCodec; }

int LineStatus::waitLimit() const { return m_line == 1 ? m_pair->WaitLimit1 : m_pair->WaitLimit2; }

int LineStatus::rearmFactor() const { return m_line == 1 ? m_pair->RearmFactor1 : m_pair->RearmFactor2; }

void LineStatus::setRearmFactor(int factor) { (m_line == 1 ? m_pair->RearmFactor1 : m_pair->RearmFactor2) = factor; }

// The count rises on each call up to 1000. Once it is past 100, a loud event sets it to 1001,
// where it stays, and volumeDue is emitted only while done is still false.
void LineStatus::autoVolumePeak(bool loud) {
  int& peaks = m_line == 1 ? m_pair->AutoVolumePeaks1 : m_pair->AutoVolumePeaks2;
  bool& done = m_line == 1 ? m_pair->AutoVolumeDone1 : m_pair->AutoVolumeDone2;
  // Only "more than 100 events" is asked of the count: it stops at 1000.
  if (peaks < 1000) ++peaks;
  if (peaks > 100 && loud) {
    peaks = 1001;
    if (!done) {
      done = true;
      emit volumeDue();
    }
  }
}

void LineStatus::setHookText(const QString& text) { m_pair->Memo3 = text; }

void LineStatus::addLift(const QString& text) { m_pair->Memo4.append(text); }

void LineStatus::clearLifts() { m_pair->Memo4.clear(); }

void LineStatus::writeCallerTextFile(const QString& callerIndex) { m_pair->writeCallerTextFile(m_line, callerIndex); }

CallRecorder* LineStatus::recorder() const { return m_pair->recorder(m_line); }

Call& LineStatus::call() const { return recorder()->call; }

bool LineStatus::active() const { return m_line == 1 || m_pair->LinesInUse > 1; }

bool LineStatus::sending() const { return m_pair->lines[m_line - 1].sending; }

// lineWord with an empty suffix is "L" plus the number, so "L3" gives "3".
QString LineStatus::lineDigit() const { return m_pair->lineWord(m_line, QString()).mid(1); }

void LineStatus::sendWord(const QString& suffix) { m_pair->SendDataIP(m_line, m_pair->lineWord(m_line, suffix)); }

// The word goes out only when the option is on and the line's sending box is on.
void LineStatus::sendIf(bool option, const QString& suffix) {
  if (option && sending()) sendWord(suffix);
}

void LineStatus::sendRecord(const QStringList& tagsAndValues) {
  // Each string goes out as a message of its own, in list order.
  for (const QString& message : tagsAndValues) m_pair->SendDataIP(m_line, message);
}

// --- caller identification ------------------------------------------------------

void LineStatus::FormatBina(LinePair* pair, const QString& text, const QString& kind, int lineNumber) {
  if (lineNumber == 1 || lineNumber == 2) {
    pair->status(lineNumber)->m_caller->identify(text, kind == QLatin1String("Dtmf"));
    return;
  }
  pair->status(1)->markListedCallers();
}

void LineStatus::markListedCallers() {
  // Entries must equal the caller index exactly; a match only sets the private mark and never
  // clears it.
  const QStringList& list = lineMonitor().ListaPrivacidade;
  if (list.isEmpty()) return;
  for (int line = 1; line <= 2; ++line) {
    // A line whose next caller's sequence has begun is done with the caller
    // its index still names.
    if (m_pair->status(line)->data().CollectingSpare) continue;
    CallRecorder* r = m_pair->recorder(line);
    for (const QString& entry : list)
      if (entry == r->call.CallerIndex) r->setPrivateMark(true);
  }
}

void LineStatus::PTDecoderDTMF(int key, std::optional<double> keyLevel) {
  // The detector sees keys only on active lines; the caller assembly gets every key.
  if (active()) detector().key();
  m_caller->dtmfKey(key, keyLevel);
}

void LineStatus::PTDecoderCallerID(const QString& name, const QString& callerNumber, const QString& dateTime) {
  m_caller->fskRecord(name, callerNumber, dateTime);
}

void LineStatus::TimerDigitoOkTimer() { m_caller->digitTick(); }

// --- boxes whose changes act --------------------------------------------------------

void LineStatus::setStatus(const QString& text) {
  edSTATUS = text;
  // An emptied status also empties both frequency boxes.
  if (text.isEmpty()) {
    EditFreq1.clear();
    EditFreq2.clear();
  }
}

void LineStatus::setEdRing(const QString& text) {
  // An unchanged text does nothing; "0" and the empty text are shown but not sent. For example,
  // "2" after "1" sends "_RING_COUNT->2" when chkRing is on and the line is sending, and tells the
  // recorder.
  if (edRing == text) return;
  edRing = text;
  if (text.isEmpty() || text == QLatin1String("0")) return;
  sendIf(options().chkRing, QStringLiteral("_RING_COUNT->") + text);
  recorder()->ringCountChanged(text);
}

void LineStatus::setEditOffHook(const QString& text) {
  if (EditOffHook == text) return;
  EditOffHook = text;
  const bool sent = options().chkRing && sending();
  if (text == QLatin1String("OFF HOOK")) {
    sendIf(options().chkRing, QStringLiteral("_STATUS_OFF_HOOK"));
    if (sent && m_line == 1) m_data.RingFrames = 0;
  } else if (text == QLatin1String("ON HOOK")) {
    sendIf(options().chkRing, QStringLiteral("_STATUS_ON_HOOK"));
    if (m_line == 1) m_data.RingFrames = 0;
  }
}

void LineStatus::setEdDB(int level) {
  const QString text = QString::number(level);
  if (edDB == text) return;
  edDB = text;
  // Any change of the level text counts as detector data for the watchdog; a level below
  // kRingPauseDb breaks a run of ring frames.
  m_pair->resetWatchdog();
  if (level < kRingPauseDb) m_data.RingFrames = 0;
}

void LineStatus::setFreq1(const QString& text) {
  if (EditFreq1 == text) return;
  EditFreq1 = text;
  // An emptied box is no frequency.
  if (!text.isEmpty()) EditFreqA1Change(text.toInt());
}

// --- spectrum frames and ring frames --------------------------------------------------

void LineStatus::PTDecoderSpectrumData(double freq1, double freq2) {
  if (!active()) return;
  noteRecording();
  m_pair->resetWatchdog();
  m_data.FirstFreq = freq1;
  m_data.SecondFreq = freq2;
  // A first frequency strictly between 15 and 150 Hz, for example 60 Hz, is taken as off-hook hum
  // when CheckOffHook is on and the line is not ringing.
  if (m_data.FirstFreq > 15 && m_data.FirstFreq < 150 && options().CheckOffHook && m_data.state != LineState::Ringing) {
    m_data.ToneState = 2;
    m_data.lbTom = QStringLiteral("Normal");
    m_data.ToneRearmed = true;
    setStatus(QStringLiteral("OFF_HOOK"));
    setEditOffHook(QStringLiteral("OFF_HOOK"));
    if (earlier()) {
      m_data.RearmMark = false;
      // For example, "60:120:-35" gives frequencies and level; the status word goes out once until
      // a ring or the end of a recording clears OffHookSent.
      edStopHook = QString::number(std::lround(m_data.FirstFreq)) + u':' +
                   QString::number(std::lround(m_data.SecondFreq)) + u':' + QString::number(m_data.LevelDb);
      if (!m_data.OffHookSent && options().chkRing && sending()) {
        sendWord(QStringLiteral("_STATUS_OFF_HOOK"));
        m_data.OffHookSent = true;
      }
    }
    // During a recording the recorder is told; otherwise the call is cleared only when no
    // identification runs and no ring is active.
    if (recorder()->Recording) {
      recorder()->offHookHum();
    } else if (!call().Identifying && !m_data.RingActive) {
      call().EdSeq.clear();
      LimpaTudo();
    }
  }
  // setFreq1 acts only on a change, so clearing first makes EditFreqA1Change run on every frame,
  // even when the frequency repeats.
  setFreq1(QString());
  EditFreq2.clear();
  setFreq1(QString::number(std::lround(m_data.FirstFreq)));
  EditFreq2 = QString::number(std::lround(m_data.SecondFreq));
  emit changed();
}

void LineStatus::EditFreqA1Change(int f) {
  const int level = edDB.toInt();
  // A frame strictly between 25 and 80 Hz, at or above kRingFloorDb, is a ring candidate. The box
  // is cleared so the same value can count again on the next frame.
  if (f > 25 && f < 80 && level >= kRingFloorDb) {
    setFreq1(QString());
    // A ring's frequency stands alone; hum and music bring their harmonics.
    if (m_data.SecondFreq != 0) {
      m_data.RingFrames = 0;
      return;
    }
    ++m_data.RingFrames;
    m_data.state = LineState::Ringing;
    // With a limit of 30, the 31st consecutive frame counts a ring and the run starts again.
    if (m_data.RingFrames > (m_line == 1 ? options().SpinLimiteRing1 : options().SpinLimiteRing2)) {
      m_data.RingFrames = 0;
      m_burst.heard(RingBurst::Heard::Frames);
    }
    return;
  }
  // The frames of a ring follow one another.
  m_data.RingFrames = 0;
  // A frame strictly between 410 and 430 Hz resets the voice ticks and shows its level. With
  // AutoVolume on and no recording, the volume moves one step toward levels from -15 up to but not
  // including -8: -20 raises it by 1, -5 lowers it by 1, and -10 leaves it. The result stays
  // within 0..100.
  if (f > 410 && f < 430) {
    recorder()->VoiceTicks = 0;
    edDBMestre = QString::number(m_data.LevelDb);
    if (options().AutoVolume && !recorder()->Recording && (m_data.LevelDb < -15 || m_data.LevelDb >= -8)) {
      m_pair->volume = qBound(0, m_pair->volume + (m_data.LevelDb < -15 ? 1 : -1), 100);
      m_pair->Track1Change();
      setFreq1(QString());
    }
  }
}

// --- level events ------------------------------------------------------------------------

void LineStatus::WaveViewPeak(float value) {
  if (!active()) return;
  noteRecording();
  const RingBurst::Heard ring = m_burst.level(value, m_levelEventMs);
  // Ring frames are counted within one burst.
  if (m_burst.began()) m_data.RingFrames = 0;
  detector().level(value);
  if (ring != RingBurst::Heard::Nothing) ringCounted(ring);
  emit changed();
}

// --- tone events --------------------------------------------------------------------------

void LineStatus::PTDecoderToneDetected(int toneId) {
  if (!active()) return;
  detector().tone(toneId);
  emit changed();
}

void LineStatus::ringHeard() { m_burst.heard(RingBurst::Heard::Tone); }

void LineStatus::ringCounted(RingBurst::Heard how) {
  // The first ring sets the count to 1; a later one adds only when more than 20 peaks have passed
  // since the last ring. With the count at 1, a burst after 25 peaks gives 2, and one after 10
  // peaks leaves 1.
  m_data.OffHookSent = false;
  m_data.RingActive = false;
  m_data.NoRecordSeconds = 0;
  recorder()->VoicePeaks = recorder()->VoiceTicks = 0;
  setStatus(m_line == 1 ? QStringLiteral("RINGING ") : QStringLiteral("RINGING"));
  // The first ring of a call that no identification announced, or of one
  // after a call already recorded, begins a call of its own.
  if (m_data.RingCount == 0 && (!call().identified() || call().Recorded)) call().begin();
  if (m_data.RingCount == 0) m_data.RingCount = 1;
  if (m_data.PeaksSinceRing > 20) ++m_data.RingCount;
  setEdRing(QString::number(m_data.RingCount));
  m_data.RingActive = true;
  m_data.state = LineState::Ringing;
  m_data.PeaksSinceRing = 0;
  m_data.RingingPeaks = 0;
  recorder()->SilenceSeconds = 0;
  recorder()->ring(call().Identifying || (m_line == 2 && !call().CallerNumber.isEmpty()));
  // A ring whatever its frequency: counted, and acted on, as a ring tone
  // is, so a burst heard both ways is one ring.
  if (how == RingBurst::Heard::Frames) setStatus(QStringLiteral("RING"));
}

void LineStatus::TimerFlashSTOPTimer() { m_hook->flashTick(); }

void LineStatus::ringingEnded() {
  // Showing "0" through setEdRing sends no ring word.
  m_data.RingActive = false;
  m_data.PeaksSinceRing = 0;
  m_data.RingCount = 0;
  setEdRing(QStringLiteral("0"));
}

// --- seconds and resets --------------------------------------------------------------------

void LineStatus::TimerLedSecond() {
  if (!active()) return;
  noteRecording();
  // An identification that starts no recording is cleared on its 21st second.
  if (call().Identifying && !recorder()->Recording && ++m_data.NoRecordSeconds > 20) LimpaTudo();
  emit changed();
}

void LineStatus::LimpaTudo() {
  // The recording clears the call's fields and its own state, finishing an
  // open file first, and then reports the reset (lineReset).
  recorder()->LimpaTudo();
}

void LineStatus::toneNormal() {
  m_data.ToneState = 2;
  m_data.lbTom = QStringLiteral("Normal");
  m_data.RearmMark = false;
  emit changed();
}

void LineStatus::noteRecording() {
  // The end of a recording lets the hum's status word go out again.
  const bool now = recorder()->Recording;
  if (m_wasRecording && !now) m_data.OffHookSent = false;
  m_wasRecording = now;
}

void LineStatus::lineWasReset() {
  // Runs on the recorder's lineReset, after the recorder has cleared the call.
  m_data.lbTom = QStringLiteral("Normal");
  m_data.NoRecordSeconds = 0;
  m_data.ToneState = 2;
  m_data.RearmMark = false;
  // The earlier windows leave the ring display of both lines as it is.
  if (m_line == 1 && !earlier()) setEdRing(QStringLiteral("0"));
  emit changed();
}

void LineStatus::captureStarted() {
  // The burst tracker and ring count restart before the call is cleared, so no ring from an
  // earlier capture carries over.
  m_burst.reset();
  ringingEnded();
  btClearResultClick();
}

void LineStatus::btClearResultClick() {
  // After LimpaTudo, the caller boxes are emptied as well.
  LimpaTudo();
  call().EdSeq.clear();
  call().EdFskFone.clear();
}
