#pragma once

#include <complex>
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
  // interleaved frames), at `rate` samples per second.
  void analyze(const int16_t* samples, int n, int stride, int rate, SpectrumFrame* out);

 private:
  void prepare(int size, int n);

  int m_size = 0;
  int m_windowed = 0;
  std::vector<float> m_window;
  double m_windowSum = 0;
  std::vector<std::complex<float>> m_buffer;
  std::vector<std::complex<float>> m_twiddle;
  std::vector<int> m_reverse;
};

// Level of a piece of a channel, in dB against a full-scale sine.
double levelDb(const int16_t* samples, int n, int stride);
