#pragma once

#include "plugin-repeater/LineDetector.h"

// The hook adapter ("2 Linhas USB (Control Hook)"): the handset lifted from
// its train of beeps, put down from its high tone then low tone, and the
// flash told from a hang-up by the time until the next lift.
class HookLineDetector : public LineDetector {
 public:
  using LineDetector::LineDetector;
  void level(float value) override;
  void tone(int toneId) override;
  // A tick of the flash timer.
  void flashTick();

 private:
  void handsetLifted();
  void hangUp();

  // The beeps of one lift come as a train; the two marks follow its first
  // and its second beep.
  bool BeepSeen = false, BeepSeenB = false;
  int BeepPeaks = 0, BeepPeaksB = 0;
  // The high tone of a put-down, waiting for its low tone.
  bool HighTone = false;
  int HighTonePeaks = 0;
  int FlashTicks = 0;
};
