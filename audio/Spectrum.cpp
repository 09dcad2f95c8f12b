#include "audio/Spectrum.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFullScale = 32767.0;
// Below this a piece is taken as silence and shows no peak frequency.
constexpr double kPeakFloorDb = -70;
}  // namespace

double levelDb(const int16_t* samples, int n, int stride) {
  if (n <= 0) return kSilenceDb;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double v = samples[i * stride];
    sum += v * v;
  }
  const double rms = std::sqrt(sum / n);
  if (rms <= 0) return kSilenceDb;
  // A full-scale sine has an RMS of full scale / sqrt(2).
  return std::clamp(20 * std::log10(rms * std::sqrt(2.0) / kFullScale), kSilenceDb, 0.0);
}

void SpectrumAnalyzer::prepare(int size, int n) {
  if (size != m_size) {
    m_size = size;
    m_buffer.assign(size, {});
    m_twiddle.resize(size / 2);
    for (int k = 0; k < size / 2; ++k) m_twiddle[k] = std::polar(1.0f, float(-2 * M_PI * k / size));
    m_reverse.resize(size);
    int bits = 0;
    while ((1 << bits) < size) ++bits;
    for (int i = 0; i < size; ++i) {
      int r = 0;
      for (int b = 0; b < bits; ++b)
        if (i & (1 << b)) r |= 1 << (bits - 1 - b);
      m_reverse[i] = r;
    }
    m_windowed = 0;
  }
  if (n != m_windowed) {
    m_windowed = n;
    m_window.resize(n);
    m_windowSum = 0;
    for (int i = 0; i < n; ++i) {
      m_window[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / n));
      m_windowSum += m_window[i];
    }
  }
}

void SpectrumAnalyzer::analyze(const int16_t* samples, int n, int stride, int rate, SpectrumFrame* out) {
  constexpr int kMaxSize = 8192;
  if (n > kMaxSize) {
    samples += (n - kMaxSize) * stride;
    n = kMaxSize;
  }
  out->levelDb = levelDb(samples, n, stride);
  int size = 64;
  while (size < n) size *= 2;
  prepare(size, n);
  out->binHz = double(rate) / size;
  out->magnitudeDb.assign(size / 2 + 1, float(kSilenceDb));
  out->peak1 = out->peak2 = 0;
  if (n < 8) return;

  // The mean goes first: an offset of the input would show as a low peak.
  double mean = 0;
  for (int i = 0; i < n; ++i) mean += samples[i * stride];
  mean /= n;
  std::fill(m_buffer.begin(), m_buffer.end(), std::complex<float>());
  for (int i = 0; i < n; ++i) m_buffer[m_reverse[i]] = float((samples[i * stride] - mean) * m_window[i]);
  for (int len = 2; len <= size; len *= 2) {
    const int half = len / 2;
    const int step = size / len;
    for (int start = 0; start < size; start += len)
      for (int k = 0; k < half; ++k) {
        const std::complex<float> t = m_twiddle[k * step] * m_buffer[start + k + half];
        m_buffer[start + k + half] = m_buffer[start + k] - t;
        m_buffer[start + k] += t;
      }
  }
  // Amplitude of a sine in its bin: 2 |X| / sum of the window.
  const float scale = float(2.0 / (m_windowSum * kFullScale));
  const float floorPower = float(std::pow(10.0, kSilenceDb / 10));
  for (int k = 0; k <= size / 2; ++k) {
    const float power = std::norm(m_buffer[k]) * scale * scale;
    out->magnitudeDb[k] = power > floorPower ? 10 * std::log10(power) : float(kSilenceDb);
  }
  if (out->levelDb < kPeakFloorDb) return;

  const std::vector<float>& m = out->magnitudeDb;
  std::vector<int> maxima;
  for (int k = 1; k < size / 2; ++k)
    if (m[k] > m[k - 1] && m[k] >= m[k + 1]) maxima.push_back(k);
  if (maxima.empty()) return;
  std::sort(maxima.begin(), maxima.end(), [&m](int a, int b) { return m[a] > m[b]; });
  auto refine = [&](int k) {
    const double a = m[k - 1], b = m[k], c = m[k + 1];
    const double d = a - 2 * b + c;
    const double delta = d < 0 ? 0.5 * (a - c) / d : 0;
    return (k + std::clamp(delta, -0.5, 0.5)) * out->binHz;
  };
  const int first = maxima.front();
  out->peak1 = refine(first);
  // A second tone counts when it is within 20 dB of the first and outside
  // the first one's main lobe.
  for (size_t i = 1; i < maxima.size(); ++i) {
    const int k = maxima[i];
    if (m[k] < m[first] - 20) break;
    if (std::abs(k - first) >= 3) {
      out->peak2 = refine(k);
      break;
    }
  }
}
