#pragma once

#include "plugin-repeater/LineDetector.h"

// The simple adapters (one or two lines): rings from the ring tones, the
// dial tone confirmed by two hearings, silence re-arming the tone detection,
// waiting, and on the windows of lines 3-6 the re-arm tone after a dialled
// call.
class SimpleLineDetector : public LineDetector {
 public:
  using LineDetector::LineDetector;
  void level(float value) override;
  void tone(int toneId) override;
  void key() override;

 private:
  void rearmTone();

  // The dial tone counts when heard twice within 20 level events.
  int DialToneHits = 0;
  int DialToneWindow = 0;
  // Level events in the dial-tone state before the line counts as waiting.
  int WaitingPeaks = 0;
  // Windows of lines 3-6: three events of the re-arm tone within 30 peaks
  // end the call.
  int RearmEvents = 0;
  bool RearmWindow = false;
  int RearmWindowPeaks = 0;
};
