/*
 * Builds test sound. dtmfBurst turns a digit string into tone and gap steps. synthesizeDtmf
 * renders those steps as two summed sines at the options' rate, adds seeded Gaussian noise and
 * rounds to clamped 16-bit samples.
 */
#include "plugin-tonavi/DtmfSynth.h"

#include <algorithm>
#include <cmath>
#include <random>

bool dtmfFrequencies(char digit, double* low, double* high) {
  static const char kDigits[] = "123A456B789C*0#D";
  static const double kLow[] = {697, 770, 852, 941};
  static const double kHigh[] = {1209, 1336, 1477, 1633};
  for (int i = 0; i < 16; ++i)
    if (kDigits[i] == digit) {
      *low = kLow[i / 4];
      *high = kHigh[i % 4];
      return true;
    }
  return false;
}

std::vector<DtmfStep> dtmfBurst(const QString& digits, int toneMs, int gapMs) {
  std::vector<DtmfStep> steps;
  for (QChar c : digits) {
    steps.push_back({c.toLatin1(), toneMs});
    if (gapMs > 0) steps.push_back({0, gapMs});
  }
  return steps;
}

std::vector<int16_t> synthesizeDtmf(const std::vector<DtmfStep>& steps, const DtmfSynthOptions& o) {
  std::vector<double> out;
  const double lowAmp = 32767.0 * std::pow(10.0, o.levelDbfs / 20.0);
  const double highAmp = lowAmp * std::pow(10.0, o.twistDb / 20.0);
  for (const DtmfStep& s : steps) {
    // A 40 ms step at 11025 Hz is 441 samples. Time restarts at 0 for each step, so every tone
    // begins at phase 0.
    const size_t n = size_t(std::llround(double(s.ms) * o.rate / 1000.0));
    double fl = 0, fh = 0;
    // Unknown digits, and characters that toLatin1 turns into 0, render as silence of their
    // length.
    const bool tone = s.digit && dtmfFrequencies(s.digit, &fl, &fh);
    fl *= 1 + o.freqOffset;
    fh *= 1 + o.freqOffset;
    for (size_t i = 0; i < n; ++i) {
      const double t = double(i) / o.rate;
      out.push_back(tone ? lowAmp * std::sin(2 * M_PI * fl * t) + highAmp * std::sin(2 * M_PI * fh * t) : 0.0);
    }
  }
  std::vector<int16_t> samples(out.size());
  std::mt19937 rng(o.seed);
  // The fixed seed makes the noise the same on every run with the same options.
  std::normal_distribution<double> gauss(0.0, 32767.0 * std::pow(10.0, o.noiseDbfs / 20.0));
  for (size_t i = 0; i < out.size(); ++i) {
    const double v = std::nearbyint(out[i] + gauss(rng));
    samples[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  return samples;
}
