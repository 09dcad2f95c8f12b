#pragma once

#include <cstdint>
#include <vector>

// One analysed piece of a channel: its spectrum, its two strongest
// frequencies and its level. Levels are in dB against a full-scale sine, so a
// full-scale sine is 0 dB and everything else is below.
struct SpectrumFrame {
  std::vector<float> magnitudeDb;  // bins 0 .. size/2
  double binHz = 0;
  double peak1 = 0;  // Hz; 0 when the piece is too quiet
  double peak2 = 0;  // Hz; 0 when no second peak stands out
  double levelDb = -100;
};

constexpr double kSilenceDb = -100;

class SpectrumAnalyzer {
 public:
  // n samples taken every `stride` values from `samples` (one channel of
  // interleaved frames), at `rate` samples per second. Without
  // `magnitudes` only the peaks and the level are made (magnitudeDb stays
  // empty), which is what a decoder needs, at a fraction of the cost.
  void analyze(const int16_t* samples, int n, int stride, int rate, SpectrumFrame* out, bool magnitudes = true);

 private:
  void prepare(int size, int n);
  // The power of bins 0 .. size/2 of the windowed samples in m_power.
  void transform(const int16_t* samples, int n, int stride);

  int m_size = 0;
  int m_windowed = 0;
  std::vector<float> m_window;
  double m_windowSum = 0;
  // A real transform of `size` points made as a complex one of size/2.
  std::vector<float> m_re, m_im;
  std::vector<float> m_twiddleRe, m_twiddleIm;  // size/2 points, first half
  std::vector<float> m_splitRe, m_splitIm;      // size points, first half + 1
  std::vector<int> m_reverse;                   // size/2 points
  std::vector<float> m_power;
};

// Level of a piece of a channel, in dB against a full-scale sine.
double levelDb(const int16_t* samples, int n, int stride);
