#pragma once

#include <QAudioDevice>
#include <QList>

#include "plugin-tonavi/AudioSource.h"

// The machine's sound inputs through Qt Multimedia (PulseAudio on Linux).
// Each open input records on a thread of its own.
class QtAudioBackend : public AudioBackend {
 public:
  QList<AudioDeviceInfo> devices() override;
  std::unique_ptr<AudioSource> open(int id, QString* why) override;
  // An input that sends no sound for this long is taken as gone.
  void setSilenceLimit(int ms) { m_silenceLimit = ms; }

 private:
  int m_silenceLimit = 5000;
  QList<QAudioDevice> m_devices;  // as last listed: identifiers are positions in it
};
