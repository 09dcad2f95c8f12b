#pragma once

#include <QList>

#include "audio/AudioSource.h"
#include "audio/PulseSources.h"

// The sound server's inputs read straight through libpulse. Sound reaches
// the capture as the server receives it; Qt's input hands it over once per
// latency of the input, which an input of fixed latency (a pipe, some
// network and USB inputs) keeps at 128-186 ms whatever buffer is asked for,
// and which callers wait for. Inputs, names and order are those of
// QtAudioBackend, so stored choices keep their meaning. Each open input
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
