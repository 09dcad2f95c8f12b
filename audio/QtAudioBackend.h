#pragma once

#include <QAudioDevice>
#include <QList>

#include "audio/AudioSource.h"

// The machine's sound inputs through Qt Multimedia (PulseAudio on Linux).
// Each open input records on a thread of its own.
class QtAudioBackend : public AudioBackend {
 public:
  explicit QtAudioBackend(AudioFormat format = {}) : m_format(format) {}
  QList<AudioDeviceInfo> devices() override;
  std::unique_ptr<AudioSource> open(int id, QString* why) override;
  // The sound server converts rate and channels where the input differs.
  bool setFormat(const AudioFormat& format) override {
    m_format = format;
    return format.rate > 0 && format.channels > 0;
  }
  AudioFormat format() const override { return m_format; }
  // An input that sends no sound for this long is taken as gone.
  void setSilenceLimit(int ms) { m_silenceLimit = ms; }
  // The sound server's buffer for inputs opened from now on, in bytes: the
  // longer it is, the later sound arrives. 0 keeps about 46 ms.
  void setBufferBytes(int bytes) { m_bufferBytes = bytes; }

 private:
  int m_silenceLimit = 5000;
  int m_bufferBytes = 0;
  AudioFormat m_format;
  QList<QAudioDevice> m_devices;  // as last listed: identifiers are positions in it
};
