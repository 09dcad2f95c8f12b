#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

#include "audio/ToneDecoder.h"
#include "audio/WaveExCtrl.h"

// The decoder parameters: mode 0, the only one, is the receivers' standard
// thresholds.
class DecoderParams {
 public:
  bool SetParamsMode(int mode) {
    if (mode != 0) return false;
    m_mode = mode;
    return true;
  }
  int mode() const { return m_mode; }

 private:
  int m_mode = 0;
};

// The telephone-tone decoder of one line: listens to one channel of a
// line-pair capture and raises its events on the thread it lives on (the
// window thread), in the order the signals were found on the line.
class PhoneToneDecoder : public QObject, public AudioConsumer {
  Q_OBJECT
 public:
  explicit PhoneToneDecoder(QObject* parent = nullptr);
  ~PhoneToneDecoder() override;

  // The capture to listen to; nullptr disconnects.
  void setAudioSource(WaveExCtrl* capture);
  WaveExCtrl* audioSource() const { return m_capture; }
  void setEnableSpectrumConversion(bool on);
  // 0 left, 1 right; a mono capture has only the one.
  void setDecodeChannel(int channel) { m_channel = channel; }
  int DecodeChannel() const { return m_channel; }
  DecoderParams* GetDecoderParams() { return &m_params; }
  void ClearCustomTones();
  // Watches for a tone: ToneId comes back in OnToneDetected; P2 is the
  // shortest tone in ms, P3 the shortest pause in ms before the tone counts
  // again; Freq1 and Freq2 in Hz (0: not used); Level in dB against a
  // full-scale sine. P6, P7 and P9 are not used. False when no frequency is
  // given or one is beyond what 8000 Hz sound holds.
  bool AddCustomTone(int ToneId, int P2, int P3, int Freq1, int Freq2, int P6, int P7, float Level, int P9);
  // The two strongest frequencies of the latest spectrum (Hz; 0: none).
  void GetPeakFrequencies(double& Freq1, double& Freq2) const;
  // The level of the latest spectrum in dB (0 and below).
  double lastLevel() const;
  // The level of the sound the latest key was found in, in dB; read during
  // OnDTMF.
  double lastKeyLevel() const { return m_keyLevel; }

  void captureStarting(const AudioFormat& format) override;
  void captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64 position) override;
  void captureGap(qint64 frames, const AudioFormat& format, qint64 position) override;

 signals:
  void OnDTMF(int Key, qint64 Position);
  void OnCallerID(const QString& Name, const QString& CallerNumber, const QString& CalledNumber,
                  const QString& DateTime, qint64 Position);
  void OnToneDetected(int AppSpecific, qint64 Position);
  void OnSpectrumData();

 private:
  void deliver(const std::vector<DecoderEvent>& events);

  QPointer<WaveExCtrl> m_capture;
  DecoderParams m_params;
  std::atomic<int> m_channel{1};
  mutable std::mutex m_lock;  // the decoder
  ToneDecoder m_decoder;
  // Window thread: what GetPeakFrequencies reads.
  double m_peak1 = 0;
  double m_peak2 = 0;
  double m_level = kSilenceDb;
  double m_keyLevel = kSilenceDb;
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};
