#include "audio/RecordingAmplifier.h"

#include <algorithm>
#include <cmath>

namespace {

// The envelope gives the gain back with this time constant.
constexpr double kReleaseSeconds = 0.5;

// Values below this are let go to zero: long silences would otherwise leave
// the filter and the follower in denormal numbers, which are slow.
constexpr double kTiny = 1e-15;

}  // namespace

void BandPass::design(int sampleRate, double lowEdge, double highEdge) {
  m_sections = 0;
  if (sampleRate <= 0) return;
  const double nyquist = sampleRate / 2.0;
  // Each edge is an analogue Butterworth of order kOrder taken to the sample
  // rate by the bilinear transform, the edge pre-warped so that it stays at
  // -3 dB; the order splits into second-order sections of these Q values.
  auto add = [&](double edge, bool highPass) {
    if (edge <= 0 || edge >= nyquist) return;
    const double k = std::tan(M_PI * edge / sampleRate);
    for (int i = 0; i < kOrder / 2; ++i) {
      const double q = 1.0 / (2.0 * std::sin(M_PI * (2 * i + 1) / (2.0 * kOrder)));
      const double norm = 1.0 / (1.0 + k / q + k * k);
      Section s;
      if (highPass) {
        s.b0 = norm;
        s.b1 = -2.0 * norm;
      } else {
        s.b0 = k * k * norm;
        s.b1 = 2.0 * s.b0;
      }
      s.b2 = s.b0;
      s.a1 = 2.0 * (k * k - 1.0) * norm;
      s.a2 = (1.0 - k / q + k * k) * norm;
      m_section[size_t(m_sections++)] = s;
    }
  };
  add(lowEdge, true);
  add(highEdge, false);
}

void BandPass::reset() {
  for (Section& s : m_section) s.z1 = s.z2 = 0;
}

void BandPass::flushTiny() {
  for (Section& s : m_section) {
    if (std::abs(s.z1) < kTiny) s.z1 = 0;
    if (std::abs(s.z2) < kTiny) s.z2 = 0;
  }
}

double BandPass::process(double x) {
  for (int i = 0; i < m_sections; ++i) {
    Section& s = m_section[size_t(i)];
    const double y = s.b0 * x + s.z1;
    s.z1 = s.b1 * x - s.a1 * y + s.z2;
    s.z2 = s.b2 * x - s.a2 * y;
    x = y;
  }
  return x;
}

int RecordingAmplifier::gainFor(int position) { return std::max(position, 1) * 327 / 6; }

void RecordingAmplifier::configure(int sampleRate, bool on, int gain) {
  m_on = on;
  m_maxGain = std::max(gain, 0) / 100.0;
  m_filter.design(sampleRate);
  m_release = sampleRate > 0 ? std::exp(-1.0 / (kReleaseSeconds * sampleRate)) : 0.0;
  reset();
}

void RecordingAmplifier::reset() {
  m_filter.reset();
  m_envelope = 0;
}

void RecordingAmplifier::process(const int16_t* in, int n, int stride, int16_t* out) {
  if (!m_on) {
    for (int i = 0; i < n; ++i) out[i] = in[size_t(i) * size_t(stride)];
    return;
  }
  double envelope = m_envelope;
  for (int i = 0; i < n; ++i) {
    const double x = m_filter.process(in[size_t(i) * size_t(stride)]);
    // Instant attack: the gain is already down on the sample that would pass the target.
    envelope = std::max(std::abs(x), envelope * m_release);
    const double g = envelope * m_maxGain > kPeakTarget ? kPeakTarget / envelope : m_maxGain;
    const double y = std::clamp(std::nearbyint(x * g), -32768.0, 32767.0);
    out[i] = int16_t(y);
  }
  m_envelope = envelope < kTiny ? 0.0 : envelope;
  m_filter.flushTiny();
}
