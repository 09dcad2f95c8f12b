#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/AudioSource.h"

// Takes the sound of a capture, one buffer at a time, on the capture's
// thread. A consumer does its own hand-over to the window thread.
class AudioConsumer {
 public:
  virtual ~AudioConsumer() = default;
  // Window thread, before the first buffer of a capture.
  virtual void captureStarting(const AudioFormat& format) = 0;
  // `frames` interleaved frames; `position` counts the frames before them.
  virtual void captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64 position) = 0;
  // `frames` frames of sound were lost after `position`; the next buffer
  // comes after them.
  virtual void captureGap(qint64 /*frames*/, const AudioFormat& /*format*/, qint64 /*position*/) {}
};

// The capture formats a line pair chooses between: 6 is one line on a mono
// input, 7 two lines on the two channels of a stereo input; both 16-bit at
// the decoders' 8000 Hz.
class RecordFormat {
 public:
  bool SelectFormat(int code);
  int code() const { return m_code; }
  AudioFormat format() const;

 private:
  int m_code = 7;
};

// The channel of a line of a pair (1 or 2) on a stereo input: the first
// line is the left channel, as the line data words announce it, the second
// the right.
constexpr int pairLineChannel(int line) { return line == 1 ? 0 : 1; }

// The capture of one line pair: one sound input, shared by the pair's tone
// decoders and spectrum views. Channel 0 is the left, 1 the right; on a
// mono capture every channel reads the one there is.
class WaveExCtrl : public QObject {
  Q_OBJECT
 public:
  explicit WaveExCtrl(AudioBackend* backend, QObject* parent = nullptr);
  ~WaveExCtrl() override;

  // The inputs of the backend that can record, by name.
  QStringList deviceNames();
  void setWaveInDevice(const QString& name) { m_deviceName = name; }
  QString WaveInDevice() const { return m_deviceName; }
  // Position of the chosen input among the backend's inputs; -1 when none.
  int WaveInDeviceID() const { return m_deviceId; }
  // Kept for the windows' sake: the capture plays nothing back.
  void setWaveOutDeviceID(int id) { m_waveOut = id; }
  int WaveOutDeviceID() const { return m_waveOut; }
  // Bytes of sound per buffer handed to the decoders; 0 or less: 2048.
  void setRecordBufferLength(int bytes) { m_bufferBytes = bytes; }
  int RecordBufferLength() const { return m_bufferBytes; }
  RecordFormat* GetRecordFormat() { return &m_format; }

  bool IsRecording() const { return m_recording; }
  // Between the start of an opening or an ending of capture and its end.
  bool DeviceBusy() const { return m_busy; }
  // Starts capture from the chosen input; false (with lastError) when it
  // cannot be opened. The argument is not used.
  bool StartRecord(int mode = 0);
  // Stops capture; no buffer reaches a consumer once it returns, and
  // OnRecordDone follows from the event loop.
  void StopRecord();
  QString lastError() const { return m_error; }

  void attach(AudioConsumer* consumer);
  void detach(AudioConsumer* consumer);

 signals:
  // Capture has ended: stopped, the input went away or a file ran out.
  void OnRecordDone();

 private:
  void onData(const char* data, qint64 bytes);
  void onGap(qint64 frames);
  // The frames gathered so far, handed on as a shorter buffer.
  void flush();
  void ended(const QString& why);
  int frameCount() const;

  AudioBackend* m_backend;
  RecordFormat m_format;
  QString m_deviceName;
  int m_deviceId = -1;
  int m_waveOut = -1;
  int m_bufferBytes = 2048;
  bool m_recording = false;
  bool m_busy = false;
  QString m_error;
  std::unique_ptr<AudioSource> m_source;
  std::shared_ptr<std::atomic<bool>> m_alive;

  // Capture thread.
  AudioFormat m_running;
  std::vector<int16_t> m_buffer;
  int m_frames = 0;
  int m_filled = 0;
  qint64 m_position = 0;
  std::mutex m_consumersLock;
  std::vector<AudioConsumer*> m_consumers;
};
