#pragma once

class LineContext;

// Ring, hook and dial-tone detection of one line for one kind of adapter:
// it follows the line's level events and the decoder's custom tones and
// works on the line's shared state (LineContext::data()).
class LineDetector {
 public:
  explicit LineDetector(LineContext& line) : m_s(line) {}
  virtual ~LineDetector() = default;
  LineDetector(const LineDetector&) = delete;
  LineDetector& operator=(const LineDetector&) = delete;

  // A level event (dB, 0 and below).
  virtual void level(float value) = 0;
  // A custom tone the decoder heard.
  virtual void tone(int toneId) = 0;
  // A DTMF key the decoder heard, before the caller's assembly takes it.
  virtual void key() {}

 protected:
  // The level steps both adapters share: the line's level and its box, the
  // automatic volume once the line is loud enough (at `autoVolumeFloorDb` or
  // above after 100 events), the voice ticks restarted by the 400-450 Hz tone
  // and the silence count restarted by a loud line on a sound card.
  void takeLevel(float v, int autoVolumeFloorDb);
  // Voice on the line, for the recording and the line's own counters.
  void voice(bool usb);
  // An identification that never got its end is cancelled.
  void identificationTimeOut(bool hook);

  LineContext& m_s;
};
