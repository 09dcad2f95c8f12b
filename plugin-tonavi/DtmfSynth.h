#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// DTMF tones as a caller-ID adapter or a telephone keypad sends them: the
// synthetic sound of the tests and of the detector's measurements.
struct DtmfStep {
  char digit = 0;  // 0: silence
  int ms = 0;
};

struct DtmfSynthOptions {
  int rate = 11025;
  double levelDbfs = -10;   // peak of the low tone against full scale
  double twistDb = 0;       // the high tone against the low tone
  double freqOffset = 0;    // relative shift of both tones (0.02 = 2 % high)
  double noiseDbfs = -200;  // RMS of white noise against full scale
  unsigned seed = 1;
};

// The two frequencies of a digit of "123A456B789C*0#D"; false for others.
bool dtmfFrequencies(char digit, double* low, double* high);
// Each digit as a tone of toneMs followed by a gap of gapMs.
std::vector<DtmfStep> dtmfBurst(const QString& digits, int toneMs, int gapMs);
std::vector<int16_t> synthesizeDtmf(const std::vector<DtmfStep>& steps, const DtmfSynthOptions& options);
