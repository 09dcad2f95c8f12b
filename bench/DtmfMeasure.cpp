/*
 * Runs our DTMF detector and spandsp's receiver over the same sound, each from a fresh state, and
 * scores what each found against what was sent. resample brings one recording to either detector's
 * rate.
 */
#include "bench/DtmfMeasure.h"

#include <spandsp.h>

#include <algorithm>
#include <cmath>

#include "plugin-tonavi/Capture.h"
#include "plugin-tonavi/Detector.h"

std::vector<int16_t> resample(const std::vector<int16_t>& in, int from, int to) {
  constexpr int kHalf = 32;  // taps each side
  const double ratio = double(from) / to;
  // 0.45 of the lower rate, in cycles per input sample: 11025 to 8000 gives 0.45·8000/11025 ≈
  // 0.327, under the output's Nyquist limit of 0.363.
  const double cutoff = 0.45 * std::min(from, to) / from;  // in cycles per input sample
  // 11025 samples at 11025 to 8000 (ratio 1.378) give 8000 samples out.
  const size_t n = size_t(double(in.size()) / ratio);
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = i * ratio;
    const long centre = long(std::floor(t));
    double acc = 0;
    for (long k = centre - kHalf + 1; k <= centre + kHalf; ++k) {
      if (k < 0 || k >= long(in.size())) continue;
      const double x = t - k;
      // At x = 0 the sinc takes its limit, 2·cutoff, instead of dividing by zero.
      const double sinc = x == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * x) / (M_PI * x);
      const double w = 0.42 + 0.5 * std::cos(M_PI * x / kHalf) + 0.08 * std::cos(2 * M_PI * x / kHalf);  // Blackman
      acc += in[k] * sinc * w;
    }
    // Overshoot near full scale saturates at the int16 limits instead of wrapping.
    out[i] = int16_t(std::clamp(std::lround(acc), -32768L, 32767L));
  }
  return out;
}

QString detectOurs(const std::vector<int16_t>& in, int sensitivity) {
  CaptureContext ctx;
  FftInit(&ctx.fft, 256);
  SetSensitivity(&ctx, sensitivity);
  DetectorMemory memory;
  QString out;
  int16_t block[kBlockSamples];
  // Only whole blocks are read, so a shorter tail is dropped; a block posts a digit only when the
  // detector returns a nonzero character.
  for (size_t at = 0; at + kBlockSamples <= in.size(); at += kBlockSamples) {
    std::copy_n(in.data() + at, kBlockSamples, block);
    if (const char d = DetectorProcessBlock(&ctx, block, &memory)) out += QChar::fromLatin1(d);
  }
  FftFree(&ctx.fft);
  return out;
}

namespace {
void onDigits(void* user, const char* digits, int len) {
  static_cast<QString*>(user)->append(QString::fromLatin1(digits, len));
}
}  // namespace

QString detectSpandsp(const std::vector<int16_t>& in) {
  QString out;
  dtmf_rx_state_t* s = dtmf_rx_init(nullptr, onDigits, &out);
  // 160-sample chunks are 20 ms at 8000 Hz, and the last chunk may be shorter; digits come back
  // through onDigits into out.
  for (size_t at = 0; at < in.size(); at += 160) dtmf_rx(s, in.data() + at, int(std::min<size_t>(160, in.size() - at)));
  dtmf_rx_free(s);
  return out;
}

DigitScore scoreDigits(const QString& sent, const QString& found) {
  const int a = int(sent.size()), b = int(found.size());
  std::vector<std::vector<int>> lcs(a + 1, std::vector<int>(b + 1, 0));
  // Longest common subsequence: sent "123" and found "1x3" give matched 2 and falseDigits 1.
  for (int i = 1; i <= a; ++i)
    for (int j = 1; j <= b; ++j)
      lcs[i][j] = sent[i - 1] == found[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
  DigitScore s;
  s.expected = a;
  s.matched = lcs[a][b];
  s.falseDigits = b - s.matched;
  return s;
}
