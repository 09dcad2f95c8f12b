#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "audio/WaveExCtrl.h"
#include "plugin-repeater/CallRecorder.h"

class CallerIdAssembly;
class HookLineDetector;
class LineDetector;
class LinePair;
struct LinePairSettings;
class SimpleLineDetector;

// The hook adapter's flash: "Minha linha possui FLASH" and its time in ms.
struct LineOptions {
  bool chkFlash1 = false;
  int SpinFlash = 300;
};

// One telephone line of a line pair, free of widgets: the line's state and
// the texts of its boxes, the caller's number from DTMF keys or an FSK record
// and the dialled number (CallerIdAssembly), and the line state followed from
// levels, peak frequencies and the decoder's tones by the detector of the
// pair's adapter type (SimpleLineDetector: ring and dial tone;
// HookLineDetector: the hook adapter's lift, hang-up and flash). Every change
// is an explicit step of these parts; the window only shows the texts and
// sends nothing of its own. The caller's and the dialled number's fields live
// in the line's recording (which names its files after them); the line
// events reach the recording through its event operations.
class LineStatus : public QObject {
  Q_OBJECT
 public:
  // Rings, on the level the window shows (after the input's volume): one
  // at -20 dBFS peak reads -32 dB at the stored volume (25, -12 dB). A ring
  // tone or ring frame counts from kRingFloorDb up; a level below
  // kRingPauseDb between ring frames is the pause between two rings.
  static constexpr int kRingFloorDb = -36;
  static constexpr int kRingPauseDb = -48;

  // `line` is 1 or 2 within the pair.
  LineStatus(LinePair* pair, int line, QObject* parent = nullptr);
  ~LineStatus() override;

  // The level of every buffer of the line's channel of `capture` becomes a
  // level event, as the line's spectrum view reports it. Attached before the
  // decoders, so that a key is judged by the level of the sound it came in.
  void listenTo(WaveExCtrl* capture);

  int line() const { return m_line; }

  // The identification of `lineNumber` (1 or 2) of the pair; any other
  // number shows and sends nothing but still runs the privacy check.
  static void FormatBina(LinePair* pair, const QString& text, const QString& kind, int lineNumber);

  // --- decoder and view events ------------------------------------------
  // `keyLevel`: the level of the sound the key was found in (dB); without
  // it the line's last level stands for it.
  void PTDecoderDTMF(int key, std::optional<double> keyLevel = std::nullopt);
  void PTDecoderCallerID(const QString& name, const QString& callerNumber, const QString& dateTime);
  void PTDecoderToneDetected(int toneId);
  // A spectrum frame: the decoder's two peak frequencies.
  void PTDecoderSpectrumData(double freq1, double freq2);
  // A level event (dB, 0 and below).
  void WaveViewPeak(float value);

  // --- timers -------------------------------------------------------------
  void TimerDigitoOkTimer();
  void TimerFlashSTOPTimer();
  // The line's part of the window's one-second timer.
  void TimerLedSecond();
  QTimer TimerDigitoOk;
  QTimer TimerFlashSTOP;

  // "Limpar": the line reset and the number boxes emptied.
  void btClearResultClick();
  // The line reset (done by the recording, which reports it back).
  void LimpaTudo();
  void lineWasReset();

  CallRecorder* recorder() const;
  CallRecorder::CallFields& call() const;
  // A start of capture: both boxes and the ring counter start afresh.
  void captureStarted();

  // --- what the line's boxes show ---------------------------------------
  // EdSeq and EdFskFone are call().EdSeq and call().EdFskFone.
  QString EdFskNome, EdfskData;
  QString edSTATUS;
  QString edRing;
  QString EditOffHook;
  QString edDB;
  QString EditFreq1, EditFreq2;
  QString edDBMestre;
  QString lbTom = QStringLiteral("Normal");
  // Windows of lines 3-6: the hum's frequencies and level ("60:0:-20").
  QString edStopHook;

  // --- caller identification (the rest is in call()) ------------------------
  bool CollectingSpare = false;
  bool SpecialPrefix = false;
  // Letter after "DATA_FILTER_ID_INIT->" of a received call's record.
  QString CallKind;

  // --- line status ------------------------------------------------------------
  // 0 dial tone, 1 dialling, 2 waiting, 3 ringing, 4 identifying, 5 ready.
  int LineState = 0;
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

 signals:
  // The volume of the pair is to be applied again (automatic volume).
  void volumeDue();
  void changed();

 private:
  friend class CallerIdAssembly;
  friend class LineDetector;
  friend class SimpleLineDetector;
  friend class HookLineDetector;

  bool active() const;
  bool sending() const;
  void sendWord(const QString& suffix);
  void sendIf(bool option, const QString& suffix);
  void sendRecord(const QStringList& tagsAndValues);
  QString lineDigit() const;
  const LinePairSettings& options() const;

  void setStatus(const QString& text);
  void setEdRing(const QString& text);
  void setEditOffHook(const QString& text);
  void setEdDB(int level);
  void setFreq1(const QString& text);
  // A ring tone, or a burst of ring frames: the count goes up once a ring.
  void ringHeard();
  // No ring for longer than a cadence's pause, or the line lifted: the next
  // ring is counted as a new call's first.
  void ringingEnded();
  void EditFreqA1Change(int freq);
  bool earlier() const;
  // The detector of the pair's adapter type, chosen at each event (the type
  // changes with the adapter choice).
  LineDetector& detector() const;
  void toneNormal();
  void noteRecording();

  class LevelMeter;
  LinePair* m_pair;
  int m_line;
  std::unique_ptr<CallerIdAssembly> m_caller;
  std::unique_ptr<SimpleLineDetector> m_simple;
  std::unique_ptr<HookLineDetector> m_hook;
  QPointer<WaveExCtrl> m_capture;
  std::unique_ptr<LevelMeter> m_meter;
  bool m_wasRecording = false;
  // The sound one level event stands for (a buffer of the capture).
  int m_levelEventMs = 64;
};
