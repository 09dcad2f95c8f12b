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
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const int v = samples[i * stride];
    sum += v * v;
  }
  const double rms = std::sqrt(double(sum) / n);
  if (rms <= 0) return kSilenceDb;
  // A full-scale sine has an RMS of full scale / sqrt(2).
  return std::clamp(20 * std::log10(rms * std::sqrt(2.0) / kFullScale), kSilenceDb, 0.0);
}

void SpectrumAnalyzer::prepare(int size, int n) {
  if (size != m_size) {
    m_size = size;
    const int half = size / 2;
    m_re.assign(half, 0);
    m_im.assign(half, 0);
    // The twiddles of each stage of the complex transform side by side: the
    // stage of butterflies h apart takes h of them from index h - 1.
    m_twiddleRe.resize(half);
    m_twiddleIm.resize(half);
    for (int h = 1; h < half; h *= 2)
      for (int k = 0; k < h; ++k) {
        m_twiddleRe[h - 1 + k] = float(std::cos(M_PI * k / h));
        m_twiddleIm[h - 1 + k] = float(-std::sin(M_PI * k / h));
      }
    m_splitRe.resize(half + 1);
    m_splitIm.resize(half + 1);
    for (int k = 0; k <= half; ++k) {
      m_splitRe[k] = float(std::cos(2 * M_PI * k / size));
      m_splitIm[k] = float(-std::sin(2 * M_PI * k / size));
    }
    m_reverse.resize(half);
    int bits = 0;
    while ((1 << bits) < half) ++bits;
    for (int i = 0; i < half; ++i) {
      int r = 0;
      for (int b = 0; b < bits; ++b)
        if (i & (1 << b)) r |= 1 << (bits - 1 - b);
      m_reverse[i] = r;
    }
    m_power.assign(half + 1, 0);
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

void SpectrumAnalyzer::transform(const int16_t* samples, int n, int stride) {
  // The mean goes first: an offset of the input would show as a low peak.
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += samples[i * stride];
  const float mean = float(double(sum) / n);
  // Even samples as the real part, odd ones as the imaginary part, in
  // bit-reversed order.
  const int half = m_size / 2;
  float* __restrict re = m_re.data();
  float* __restrict im = m_im.data();
  if (n < m_size) {
    std::fill(m_re.begin(), m_re.end(), 0.0f);
    std::fill(m_im.begin(), m_im.end(), 0.0f);
  }
  const float* window = m_window.data();
  const int* reverse = m_reverse.data();
  for (int i = 0; i + 1 < n; i += 2) {
    re[reverse[i / 2]] = (float(samples[i * stride]) - mean) * window[i];
    im[reverse[i / 2]] = (float(samples[(i + 1) * stride]) - mean) * window[i + 1];
  }
  if (n & 1) re[reverse[n / 2]] = (float(samples[(n - 1) * stride]) - mean) * window[n - 1];
  for (int h = 1; h < half; h *= 2) {
    const float* __restrict wr = m_twiddleRe.data() + h - 1;
    const float* __restrict wi = m_twiddleIm.data() + h - 1;
    for (int start = 0; start < half; start += 2 * h) {
      float* __restrict ra = re + start;
      float* __restrict ia = im + start;
      float* __restrict rb = ra + h;
      float* __restrict ib = ia + h;
      for (int k = 0; k < h; ++k) {
        const float tr = wr[k] * rb[k] - wi[k] * ib[k];
        const float ti = wr[k] * ib[k] + wi[k] * rb[k];
        rb[k] = ra[k] - tr;
        ib[k] = ia[k] - ti;
        ra[k] += tr;
        ia[k] += ti;
      }
    }
  }
  // Bin k of the real sequence from bins k and half-k of the complex one.
  const float* sr = m_splitRe.data();
  const float* si = m_splitIm.data();
  float* power = m_power.data();
  power[0] = (re[0] + im[0]) * (re[0] + im[0]);
  power[half] = (re[0] - im[0]) * (re[0] - im[0]);
  for (int k = 1; k < half; ++k) {
    const int b = half - k;
    const float evenRe = 0.5f * (re[k] + re[b]), evenIm = 0.5f * (im[k] - im[b]);
    const float oddRe = 0.5f * (im[k] + im[b]), oddIm = -0.5f * (re[k] - re[b]);
    const float xr = evenRe + sr[k] * oddRe - si[k] * oddIm;
    const float xi = evenIm + sr[k] * oddIm + si[k] * oddRe;
    power[k] = xr * xr + xi * xi;
  }
}

void SpectrumAnalyzer::analyze(const int16_t* samples, int n, int stride, int rate, SpectrumFrame* out,
                               bool magnitudes) {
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
  out->peak1 = out->peak2 = 0;
  if (magnitudes)
    out->magnitudeDb.assign(size / 2 + 1, float(kSilenceDb));
  else
    out->magnitudeDb.clear();
  if (n < 8) return;

  transform(samples, n, stride);
  // Amplitude of a sine in its bin: 2 |X| / sum of the window. Powers at or
  // below the floor stand at the floor (kSilenceDb).
  const float scale = float(2.0 / (m_windowSum * kFullScale));
  const float floorPower = float(std::pow(10.0, kSilenceDb / 10));
  std::vector<float>& p = m_power;
  for (float& v : p) v = std::max(v * scale * scale, floorPower);
  auto db = [&p](int k) { return 10 * std::log10(p[k]); };
  if (magnitudes)
    for (int k = 0; k <= size / 2; ++k) out->magnitudeDb[k] = db(k);
  if (out->levelDb < kPeakFloorDb) return;

  // The strongest maximum, and the strongest one outside its main lobe
  // that stands within 20 dB of it.
  int first = -1;
  for (int k = 1; k < size / 2; ++k)
    if (p[k] > p[k - 1] && p[k] >= p[k + 1] && (first < 0 || p[k] > p[first])) first = k;
  if (first < 0) return;
  int second = -1;
  for (int k = 1; k < size / 2; ++k)
    if (std::abs(k - first) >= 3 && p[k] > p[k - 1] && p[k] >= p[k + 1] && (second < 0 || p[k] > p[second])) second = k;
  auto refine = [&](int k) {
    const double a = db(k - 1), b = db(k), c = db(k + 1);
    const double d = a - 2 * b + c;
    const double delta = d < 0 ? 0.5 * (a - c) / d : 0;
    return (k + std::clamp(delta, -0.5, 0.5)) * out->binHz;
  };
  out->peak1 = refine(first);
  if (second >= 0 && db(second) >= db(first) - 20) out->peak2 = refine(second);
}
