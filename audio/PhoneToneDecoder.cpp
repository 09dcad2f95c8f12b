/*
 * Connects a capture source to a tone decoder. The capture callbacks pass samples to m_decoder
 * under m_lock, and the events found are posted to this object's thread, where deliver turns them
 * into signals. Settings calls take the same lock, so they never run in the middle of a buffer. A
 * shared m_alive flag lets posted calls that outlive the object do nothing.
 */
#include "audio/PhoneToneDecoder.h"

#include <QMetaObject>

PhoneToneDecoder::PhoneToneDecoder(QObject* parent) : QObject(parent) {}

PhoneToneDecoder::~PhoneToneDecoder() {
  // The object detaches first so the capture stops calling in, then clears the flag so deliveries
  // still queued are skipped.
  setAudioSource(nullptr);
  *m_alive = false;
}

void PhoneToneDecoder::setAudioSource(WaveExCtrl* capture) {
  // Setting the same source again does nothing, so it is never attached twice.
  if (m_capture == capture) return;
  if (m_capture) m_capture->detach(this);
  m_capture = capture;
  if (m_capture) m_capture->attach(this);
}

void PhoneToneDecoder::setEnableSpectrumConversion(bool on) {
  std::lock_guard<std::mutex> g(m_lock);
  m_decoder.setSpectrumConversion(on);
}

void PhoneToneDecoder::ClearCustomTones() {
  std::lock_guard<std::mutex> g(m_lock);
  m_decoder.clearCustomTones();
}

// Only the id, the on and off times, the two frequencies and the level reach the decoder; the
// unnamed arguments are ignored.
bool PhoneToneDecoder::AddCustomTone(int ToneId, int P2, int P3, int Freq1, int Freq2, int, int, float Level, int) {
  CustomTone t;
  t.id = ToneId;
  t.minOnMs = P2;
  t.minOffMs = P3;
  t.freq1 = Freq1;
  t.freq2 = Freq2;
  t.levelDb = Level;
  std::lock_guard<std::mutex> g(m_lock);
  return m_decoder.addCustomTone(t);
}

void PhoneToneDecoder::GetPeakFrequencies(double& Freq1, double& Freq2) const {
  Freq1 = m_peak1;
  Freq2 = m_peak2;
}

double PhoneToneDecoder::lastLevel() const { return m_level; }

void PhoneToneDecoder::captureStarting(const AudioFormat&) {
  std::lock_guard<std::mutex> g(m_lock);
  // The reset at each capture start keeps state from an earlier stream from carrying over.
  m_decoder.reset();
}

void PhoneToneDecoder::captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64) {
  // One channel is taken from interleaved data: the start is offset by the channel index and the
  // stride is the channel count. On stereo, a chosen channel of 5 is clamped to 1; on mono it is
  // always 0.
  const int channel = format.channels > 1 ? std::clamp(m_channel.load(), 0, format.channels - 1) : 0;
  std::vector<DecoderEvent> events;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_decoder.process(data + channel, frames, format.channels, &events);
  }
  if (events.empty()) return;
  // The posted call holds its own copy of the shared flag, so it can check it after this object is
  // gone.
  auto alive = m_alive;
  QMetaObject::invokeMethod(
      this,
      [this, alive, events = std::move(events)] {
        if (*alive) deliver(events);
      },
      Qt::QueuedConnection);
}

void PhoneToneDecoder::captureGap(qint64 frames, const AudioFormat&, qint64) {
  std::lock_guard<std::mutex> g(m_lock);
  // Frames lost in a gap are passed on so the decoder's positions stay in line with the stream.
  m_decoder.skip(frames);
}

void PhoneToneDecoder::deliver(const std::vector<DecoderEvent>& events) {
  // Levels and peaks are stored before each signal, so slots can read them through
  // GetPeakFrequencies and lastLevel.
  for (const DecoderEvent& e : events) {
    switch (e.kind) {
      case DecoderEvent::Dtmf:
        m_keyLevel = e.levelDb;
        emit OnDTMF(e.key, e.position);
        break;
      case DecoderEvent::CallerId:
        emit OnCallerID(e.caller.name, e.caller.callerNumber, e.caller.calledNumber, e.caller.dateTime, e.position);
        break;
      case DecoderEvent::Tone:
        emit OnToneDetected(e.toneId, e.position);
        break;
      case DecoderEvent::Spectrum:
        m_peak1 = e.peak1;
        m_peak2 = e.peak2;
        m_level = e.levelDb;
        emit OnSpectrumData();
        break;
    }
  }
}
