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

 private:
  QList<QAudioDevice> m_devices;  // as last listed: identifiers are positions in it
};
