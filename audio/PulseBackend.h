#pragma once

#include <QList>

#include "audio/AudioSource.h"
#include "audio/PulseSources.h"

// The sound server's inputs read straight through libpulse, the one way both
// programs capture. Sound reaches the capture as the server receives it
// (within about 12 ms; Qt's input held it up to 128 ms, 64 ms on average,
// whatever buffer was asked for). Inputs are named by the server's
// descriptions, in its order, outputs' monitors left out. Each open input
// records on a thread of its own.
class PulseBackend : public AudioBackend {
 public:
  explicit PulseBackend(AudioFormat format = {}) : m_format(format) {}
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
  // The most sound the server gathers before it sends it on, in bytes; also
  // the latency asked of a sound card. 0 keeps about 46 ms.
  void setBufferBytes(int bytes) { m_bufferBytes = bytes; }

 private:
  int m_silenceLimit = 5000;
  int m_bufferBytes = 0;
  AudioFormat m_format;
  QList<PulseSourceInfo> m_sources;  // as last listed: identifiers are positions in it
};
