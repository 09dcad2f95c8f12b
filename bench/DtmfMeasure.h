#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// What the DTMF measurements share: both detectors on the same sound (ours
// at 11025 Hz, spandsp's dtmf_rx at its 8000 Hz) and the scoring of what
// they found against what was sent.

// Band-limited change of sample rate (windowed sinc).
std::vector<int16_t> resample(const std::vector<int16_t>& in, int from, int to);

// The digits each detector posts for a sound, from a fresh start.
QString detectOurs(const std::vector<int16_t>& at11025, int sensitivity = 8);
QString detectSpandsp(const std::vector<int16_t>& at8000);

struct DigitScore {
  int expected = 0;
  int matched = 0;      // found in order (longest common subsequence)
  int falseDigits = 0;  // found but not sent
};
DigitScore scoreDigits(const QString& sent, const QString& found);
