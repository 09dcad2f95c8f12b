#pragma once

#include <QString>
#include <QStringList>

#include "plugin-repeater/CallRecorder.h"

struct LinePairSettings;

// The hook adapter's flash: "Minha linha possui FLASH" and its time in ms.
struct LineOptions {
  bool chkFlash1 = false;
  int SpinFlash = 300;
};

// The state of a telephone line, with the number each state is known by.
enum class LineState { DialTone = 0, Dialling = 1, Waiting = 2, Ringing = 3, Identifying = 4, Ready = 5 };

// The state of one line that the line, its detectors and its caller assembly
// share; the line owns it (LineContext::data()). Each part's own counters
// stay in that part.
struct LineData {
  LineState state = LineState::DialTone;
  int LevelDb = 0;
  double FirstFreq = 0, SecondFreq = 0;
  int RingCount = 0;
  bool RingActive = false;
  int PeaksSinceRing = 0;
  int RingingPeaks = 0;
  int RingFrames = 0;
  int IdentifyingPeaks = 0;
  int ToneState = 2;
  bool ToneRearmed = false;
  int SilentPeaks = 0;
  int LevelMargin = 0;
  int SilenceLimit = 0;
  bool DialToneSeen = false;
  int NoRecordSeconds = 0;
  // Windows of lines 3-6: a valid dialled number arms the re-arm tone (the
  // dial tone heard again after the call).
  bool RearmMark = false;
  // "_STATUS_OFF_HOOK" went out for the hum; sent again only after a ring,
  // a dial tone, a re-arm tone or the end of a recording.
  bool OffHookSent = false;
  QString lbTom = QStringLiteral("Normal");

  // --- caller identification (the rest is in LineContext::call()) ----------
  bool CollectingSpare = false;
  bool SpecialPrefix = false;
  // Letter after "DATA_FILTER_ID_INIT->" of a received call's record.
  QString CallKind;
  // The FSK record's name and date boxes.
  QString EdFskNome, EdfskData;
};

// The interface through which a line's detectors and its caller assembly
// reach the line: its shared state (data()), its settings and recording, and
// the steps they take, which show, send and reach the line's pair.
// LineStatus is the one line that implements it; the helpers get nothing
// else of it.
class LineContext {
 public:
  // The line's shared state.
  virtual LineData& data() = 0;
  virtual const LineData& data() const = 0;

  // --- the line and its pair -------------------------------------------------
  // 1 or 2 within the pair.
  virtual int line() const = 0;
  // The telephone line number (1..6).
  virtual int lineNumber() const = 0;
  // The second line of a pair in use for one line takes no event.
  virtual bool active() const = 0;
  // The windows of lines 3-6.
  virtual bool earlier() const = 0;
  virtual const LinePairSettings& options() const = 0;
  virtual const RecordingOptions& recordingOptions() const = 0;
  virtual const LineOptions& lineOptions() const = 0;
  virtual CallRecorder* recorder() const = 0;
  virtual Call& call() const = 0;
  virtual bool usbCodec() const = 0;
  // Level events in the dial-tone state before the line counts as waiting.
  virtual int waitLimit() const = 0;
  // Quiet level events, times two, that re-arm the tone detection; the
  // buffer choice sets it, a quiet line on a USB codec lowers it.
  virtual int rearmFactor() const = 0;
  virtual void setRearmFactor(int factor) = 0;
  // The sound one level event stands for (ms).
  virtual int levelEventMs() const = 0;

  // --- boxes whose changes act -----------------------------------------------
  virtual void setStatus(const QString& text) = 0;
  virtual void setEdRing(const QString& text) = 0;
  virtual void setEditOffHook(const QString& text) = 0;
  virtual void setEdDB(int level) = 0;
  // The hook adapter's boxes: flash and hang-up ("Memo3"), lifts ("Memo4").
  virtual void setHookText(const QString& text) = 0;
  virtual void addLift(const QString& text) = 0;
  virtual void clearLifts() = 0;

  // --- steps of the line -----------------------------------------------------
  // A ring tone: the count goes up once a ring, when the ring's burst ends.
  virtual void ringHeard() = 0;
  // No ring for longer than a cadence's pause, or the line lifted: the next
  // ring is counted as a new call's first.
  virtual void ringingEnded() = 0;
  // The line reset (done by the recording, which reports it back).
  virtual void LimpaTudo() = 0;
  // Marks each line of the pair whose caller is on the privacy list.
  virtual void markListedCallers() = 0;
  virtual void writeCallerTextFile(const QString& callerIndex) = 0;
  virtual void startFlashTimer() = 0;
  virtual void stopFlashTimer() = 0;
  virtual void startDigitTimer() = 0;
  virtual void stopDigitTimer() = 0;
  // A level event for the automatic volume: its count stops at 1000; past
  // 100 events on a line `loud` enough, the pair's volume is applied again,
  // once a start.
  virtual void autoVolumePeak(bool loud) = 0;
  // The line's boxes are to be shown again.
  virtual void showChanges() = 0;

  // --- words to the line's destinations -----------------------------------------
  virtual bool sending() const = 0;
  // The line's number as its words carry it ("3" of "L3").
  virtual QString lineDigit() const = 0;
  virtual void sendWord(const QString& suffix) = 0;
  // The word, when its option is on and the line is sending.
  virtual void sendIf(bool option, const QString& suffix) = 0;
  virtual void sendRecord(const QStringList& tagsAndValues) = 0;

 protected:
  ~LineContext() = default;
};
