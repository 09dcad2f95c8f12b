#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "audio/RecordingAmplifier.h"
#include "audio/WaveExCtrl.h"
#include "plugin-repeater/Call.h"

class Mp3Writer;

// The recording options of a pair, shared by its two lines.
struct RecordingOptions {
  bool CheckAutoRec = false;
  bool CheckOffRing = false;
  bool CheckOffTom = true;
  bool CheckOffDial = true;
  bool CheckOffHook = false;
  int SpinPause = 5;
  int SpinStop = 120;
  int SpinMin = 15;
  // The recordings folder, ending in "/".
  QString BaseFolder;
  // Set while the recordings page is selected.
  bool RecordBlock = false;
  // Set while a test recording of the window runs (earlier design).
  bool TestBlock = false;
  // 0 one simple line, 1 two simple lines, 2 USB with hook control.
  int adapterIndex = 1;
  // The windows of lines 3-6: kind-first names, no renaming, no stop word.
  bool earlierDesign = false;
};

// The recording of one telephone line to MP3 files: start, pause, resume
// and stop, the automatic decisions driven by the line's events, the file
// names and the finishing step that keeps, renames or deletes the file a
// second after the stop. The sound comes from the pair's capture; the
// writer encodes it on its own thread. A file is only finished once its
// writer has stopped and closed it.
class CallRecorder : public QObject, public AudioConsumer {
  Q_OBJECT
 public:
  // `line` is 1 or 2 within the pair; `lineNumber` the line's number in the
  // program (1..6), which names its folders.
  CallRecorder(int line, int lineNumber, RecordingOptions* options, QObject* parent = nullptr);
  ~CallRecorder() override;

  // The line's call: what identification (and the window) leaves for the
  // start to read.
  Call call;

  // --- settings of the line ----------------------------------------------
  QString lineName;  // edNomeCanal
  // cbBitRat index 0..4; returns the KB per minute text ("120").
  QString setBitRateIndex(int index);
  int bitRateIndex() const { return m_bitRateIndex; }
  // Earlier design: the amplifier as the settings hold it, read again at
  // each start (reloadAmplifier, set for lines 3-6 only); on, the line's
  // sound goes through the band-pass and the gain stage before the writer.
  bool amplifier = false;
  int amplifierPosition = 2;
  std::function<void(CallRecorder*)> reloadAmplifier;

  // --- state -----------------------------------------------------------
  bool Recording = false;
  bool Paused = false;
  int SilenceSeconds = 0;
  bool VoiceArmed = false;
  int VoiceTicks = 0;
  int VoicePeaks = 0;
  QDateTime RecordStart;
  bool ClientNamed = false;
  QString ClientName;  // Edit5 / Edit6
  QString PendingFile;
  bool DiscardFile = false;
  QString RenameTarget;
  QString DayFolder;
  bool TestRecording = false;
  // Length in whole seconds of the last stopped recording.
  int lastSeconds = 0;
  // The file the writer writes (empty between recordings).
  QString writerFile() const;

  // Diagnostics.
  QString lbInfFinal, lbDeleteFile, lbStopModo, lbNomeFile, kindPart;

  // Today's folder of the line: line folder + "dd-MM-yyyy/".
  QString lineFolder() const;
  QString dayFolderFor(const QDate& day) const;

  // --- operations --------------------------------------------------------
  bool StartL();
  // `endsCall`: what stopped the recording also ended its call (silence,
  // the handset put down, the dial tone heard again after it).
  void StopL(const QString& reason = QString(), bool endsCall = false);
  void PauseL();
  void TimerRecordStartTimer();
  void TimerSalveDeleteFileTimer();
  void LimpaTudo();
  // One second of the line-status timer while recording.
  void silenceSecond();
  // Test recording (earlier design); the window's block is shared.
  bool btRecTestClick();
  // Returns the test file when it exists (for the window's list).
  QString bsStopTestRecClick();
  // The program ends: an open recording is stopped and finished at once.
  void finishNow();

  // --- line events -------------------------------------------------------
  // Peak event of the line's spectrum view: level in dB, the two last peak
  // frequencies of the line's tone decoder.
  void voicePeak(double levelDb, int frequency1, int frequency2);
  void callerIdentified();
  void newCallerSequence();
  void dialTone();
  void ring(bool callerIdentified);
  void ringCountChanged(const QString& shown);
  void handsetLifted(bool callerIdentified);
  void handsetHungUp();
  void hookFlash();
  void offHookHum();
  // Formatted number as identification shows it ("3232-1010").
  void dialledNumberComplete();
  void clientStartRec(const QString& name);
  void clientStopRec();
  // Identification: the caller's DDD + number is (or is not) on the list.
  void setPrivateMark(bool on) { call.PrivateMark = on; }

  // AudioConsumer: the line's channel of the pair's capture.
  void captureStarting(const AudioFormat& format) override;
  void captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64 position) override;
  void captureGap(qint64 frames, const AudioFormat& format, qint64 position) override;

  QTimer TimerRecordStart;
  QTimer TimerSalveDeleteFile;
  QTimer TimerSilence;

 signals:
  // A line word for the line's destinations ("_REC_FILE_START->...").
  void word(const QString& text);
  void trayCycling(bool on);
  // The line was reset: the caller boxes and the ring display follow.
  void lineReset(int line);
  void toneNormal(int line);
  void changed();
  void testFileReady(const QString& path);

 private:
  bool startWriter(QString file);
  // The start or stop word of a file in a form that fits one datagram with
  // the line's prefix: the whole path, the path in the recordings folder,
  // or the file name alone. Empty when none fits (noted once per file).
  QString fileWord(const QString& suffix, const QString& file, const QString& time);
  // The call's kind and, for a received call, the caller as the line
  // showed it ("1(21)3232-1010"; empty when it showed none).
  void chooseKind(QString* kind, QString* shownCaller);
  QString timeText(const QDateTime& at) const;
  // The line's reset after the finishing step; a call that began after the
  // recording's keeps what it knows.
  void resetAfterRecording();
  // The recording's own state back to rest.
  void recordingAtRest();
  QString newDayFolder();
  int channelOf(const AudioFormat& format) const;
  // Window thread: the chain of the next sound follows `amplifier`.
  void applyAmplifier();

  int m_line;
  int m_lineNumber;
  RecordingOptions* m_options;
  int m_bitRateIndex = 1;
  std::unique_ptr<Mp3Writer> m_writer;
  std::atomic<int> m_rate{8000};
  // The call the open (or stopping) recording belongs to, and whether its
  // stop ended that call.
  unsigned m_recordedCall = 0;
  bool m_stopEndsCall = false;
  int m_offHookWatch = -1;  // peaks counted below -30 dB; -1 when not watching
  int m_liftPeaks = -1;     // peaks to the further start attempt after a lift
  QString m_wordLeftOut;    // the file whose word was too long, logged once
  QString m_writeFailure;   // why the writer failed, for the finishing step
  // When the last start failed; voice starts wait this many seconds after it.
  QDateTime m_startFailedAt;
  static constexpr int kVoiceRetryAfterFailure = 30;

  // The amplifier, set by the window thread at each start; the capture
  // thread picks it up, filter at rest, when the generation moves on.
  std::atomic<bool> m_ampOn{false};
  std::atomic<int> m_ampGain{100};
  std::atomic<unsigned> m_ampGeneration{0};
  // Capture thread only.
  RecordingAmplifier m_amp;
  unsigned m_ampSeen = ~0u;
  int m_ampRate = 0;
  std::vector<int16_t> m_ampOut;
};
