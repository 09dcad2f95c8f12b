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
#include "plugin-repeater/LineContext.h"
#include "plugin-repeater/RingBurst.h"

class CallerIdAssembly;
class HookLineDetector;
class LineDetector;
class LinePair;
struct LinePairSettings;
class SimpleLineDetector;

// One telephone line of a line pair, free of widgets: the line's state and
// the texts of its boxes, the caller's number from DTMF keys or an FSK record
// and the dialled number (CallerIdAssembly), and the line state followed from
// levels, peak frequencies and the decoder's tones by the detector of the
// pair's adapter type (SimpleLineDetector: ring and dial tone;
// HookLineDetector: the hook adapter's lift, hang-up and flash). Every change
// is an explicit step of these parts; the window only shows the texts and
// sends nothing of its own. The caller's and the dialled number's fields live
// in the line's recording (which names its files after them); the line
// events reach the recording through its event operations. The state the
// parts share is the line's LineData; they see the line only through
// LineContext.
class LineStatus : public QObject, public LineContext {
  Q_OBJECT
 public:
  // Rings, on the level the window shows (after the input's volume): one
  // at -24 dBFS peak reads -36 dB at the stored volume (25, -12 dB), so a
  // ring tone or ring frame counts from kRingFloorDb up, clear of the
  // hundredths of a dB by which the volume and the decoder's blocks move
  // it; a level below kRingPauseDb between ring frames is the pause between
  // two rings. What tells a ring from hum or music is its burst (RingBurst),
  // not its level, which the automatic volume moves.
  static constexpr int kRingFloorDb = -42;
  static constexpr int kRingPauseDb = -48;

  // `line` is 1 or 2 within the pair.
  LineStatus(LinePair* pair, int line, QObject* parent = nullptr);
  ~LineStatus() override;

  // The level of every buffer of the line's channel of `capture` becomes a
  // level event, as the line's spectrum view reports it. Attached before the
  // decoders, so that a key is judged by the level of the sound it came in.
  void listenTo(WaveExCtrl* capture);

  int line() const override { return m_line; }
  // The state the line's parts share; the window shows parts of it.
  LineData& data() override { return m_data; }
  const LineData& data() const override { return m_data; }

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
  void LimpaTudo() override;
  void lineWasReset();

  CallRecorder* recorder() const override;
  Call& call() const override;
  // A start of capture: both boxes and the ring counter start afresh.
  void captureStarted();

  // --- what the line's boxes show ---------------------------------------
  // EdSeq and EdFskFone are call().EdSeq and call().EdFskFone; EdFskNome
  // and EdfskData are data()'s.
  QString edSTATUS;
  QString edRing;
  QString EditOffHook;
  QString edDB;
  QString EditFreq1, EditFreq2;
  QString edDBMestre;
  // Windows of lines 3-6: the hum's frequencies and level ("60:0:-20").
  QString edStopHook;

 signals:
  // The volume of the pair is to be applied again (automatic volume).
  void volumeDue();
  void changed();

 private:
  // --- the line's context -------------------------------------------------
  int lineNumber() const override;
  bool active() const override;
  bool earlier() const override;
  const LinePairSettings& options() const override;
  const RecordingOptions& recordingOptions() const override;
  const LineOptions& lineOptions() const override;
  bool usbCodec() const override;
  int waitLimit() const override;
  int rearmFactor() const override;
  void setRearmFactor(int factor) override;
  int levelEventMs() const override { return m_levelEventMs; }
  void autoVolumePeak(bool loud) override;
  void setStatus(const QString& text) override;
  void setEdRing(const QString& text) override;
  void setEditOffHook(const QString& text) override;
  void setEdDB(int level) override;
  void setHookText(const QString& text) override;
  void addLift(const QString& text) override;
  void clearLifts() override;
  void ringHeard() override;
  void ringingEnded() override;
  void markListedCallers() override;
  void writeCallerTextFile(const QString& callerIndex) override;
  void startFlashTimer() override { TimerFlashSTOP.start(); }
  void stopFlashTimer() override { TimerFlashSTOP.stop(); }
  void startDigitTimer() override { TimerDigitoOk.start(); }
  void stopDigitTimer() override { TimerDigitoOk.stop(); }
  void showChanges() override { emit changed(); }
  bool sending() const override;
  QString lineDigit() const override;
  void sendWord(const QString& suffix) override;
  void sendIf(bool option, const QString& suffix) override;
  void sendRecord(const QStringList& tagsAndValues) override;

  void setFreq1(const QString& text);
  void EditFreqA1Change(int freq);
  // The ring of a burst that has just ended, heard as a tone or as frames.
  void ringCounted(RingBurst::Heard how);
  // The detector of the pair's adapter type, chosen at each event (the type
  // changes with the adapter choice).
  LineDetector& detector() const;
  void toneNormal();
  void noteRecording();

  class LevelMeter;
  LinePair* m_pair;
  int m_line;
  LineData m_data;
  std::unique_ptr<CallerIdAssembly> m_caller;
  std::unique_ptr<SimpleLineDetector> m_simple;
  std::unique_ptr<HookLineDetector> m_hook;
  QPointer<WaveExCtrl> m_capture;
  std::unique_ptr<LevelMeter> m_meter;
  bool m_wasRecording = false;
  RingBurst m_burst;
  // The sound one level event stands for (a buffer of the capture).
  int m_levelEventMs = 64;
};
