/*
 * Computes the fixed-point spectrum of one block. FftInit builds the bit-reversal, twiddle and
 * Hamming tables once. FftTransform then windows the samples, runs the complex stages on sample
 * pairs, splits the result into the real spectrum and turns each bin's power into a magnitude
 * through FftMagnitude. The largest magnitude of the last block is kept under the state's lock,
 * because it is written by the transform and read through FftGetMax.
 */
#include "plugin-tonavi/Fft.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {
constexpr double kTwoPi = 6.283185307;

int16_t nearest16(double x) {
  // A value just above 32767, such as -32768 times a cosine of -1, is clamped to the largest
  // int16.
  if (x > 32767.5) return 32767;
  return static_cast<int16_t>(std::floor(x + 0.5));
}

// Products are formed in 32 bits, as the transform was designed for; the
// wrap of an out-of-range sum is part of its behaviour.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
}  // namespace

void FftMakeBitReverse(int16_t* table, int n) {
  for (int i = 0; i < n; ++i) {
    int b = 0;
    // Reverses the bits of i below n/2 and doubles the result. For n = 256, i = 1 gives 128, so
    // rev[k] / 2 is the 7-bit reversal of k; the bit of value n/2 in i is ignored.
    for (int bit = n / 4; bit >= 1; bit >>= 1) b = (b >> 1) + ((i & bit) ? n / 2 : 0);
    table[i] = static_cast<int16_t>(b);
  }
}

void FftMakeTwiddles(int16_t* pairs, const int16_t* bitReverse, int n) {
  for (int i = 0; i < n / 2; ++i) {
    // The twiddle for angle 2πi/n is stored at the bit-reversed slot of i, which is the order in
    // which the stages read their groups.
    const int m = bitReverse[i] / 2;
    pairs[2 * m] = nearest16(-32768.0 * std::sin(kTwoPi * i / n));
    pairs[2 * m + 1] = nearest16(-32768.0 * std::cos(kTwoPi * i / n));
  }
}

void FftMakeWindow(int16_t* table, int n) {
  // Q15 Hamming window: 2621 at the ends and 32767 at the middle.
  for (int i = 0; i < n; ++i) table[i] = nearest16((0.54 - 0.46 * std::cos(kTwoPi * i / n)) * 32767.0);
}

int FftInit(FftState* state, int n) {
  state->n = n;
  state->max = 0;
  try {
    state->bitReverse.assign(n, 0);
    state->twiddles.assign(2 * static_cast<size_t>(n), 0);
    state->window.assign(n, 0);
  } catch (const std::bad_alloc&) {
    // A failed allocation leaves the state empty with n set to 0 and returns 0.
    FftFree(state);
    return 0;
  }
  FftMakeBitReverse(state->bitReverse.data(), n);
  FftMakeTwiddles(state->twiddles.data(), state->bitReverse.data(), n);
  FftMakeWindow(state->window.data(), n);
  return 1;
}

void FftFree(FftState* state) {
  state->bitReverse = {};
  state->twiddles = {};
  state->window = {};
  state->n = 0;
}

int32_t FftGetMax(FftState* state) {
  std::lock_guard<std::mutex> g(state->lock);
  return state->max;
}

void FftSetMax(FftState* state, int32_t max) {
  std::lock_guard<std::mutex> g(state->lock);
  state->max = max;
}

int32_t FftMagnitude(int32_t p) {
  if (p <= 0) return 0;  // a negative sum stands for an overflow; the root of 0 is 0
  int32_t d, q;
  // Up to 4194304 (2^22), 256 * p still fits in 32 bits, and its root is 16 times the root of p.
  // Example: p = 10000 gives 2560000; starting from 512, the steps go 2756, 1842, 1615, 1600,
  // 1600, and the result is 1600 = 16 * 100.
  if (p <= 4194304) {
    const int32_t big = 256 * p;
    d = 512;
    for (int guard = 0; guard < 64; ++guard) {
      q = big / d;
      d = (d + q) >> 1;
      if (std::abs(d - q) <= 1) break;
    }
    return d;
  }
  // Larger p takes the root of p itself and then multiplies by 16.
  d = 32;
  for (int guard = 0; guard < 64; ++guard) {
    q = p / d;
    d = (d + q) >> 1;
    if (std::abs(d - q) <= 1) break;
  }
  return d * 16;
}

void FftTransform(FftState* state, int16_t* x, int32_t* magnitudes) {
  const int n = state->n;
  const int16_t* w = state->window.data();
  const int16_t* tw = state->twiddles.data();
  const int16_t* rev = state->bitReverse.data();

  for (int i = 0; i < n; ++i) x[i] = static_cast<int16_t>((static_cast<int32_t>(x[i]) * w[i]) >> 15);

  // Complex stages over z[j] = (x[2j], x[2j+1]).
  const int half = n / 2;
  for (int a = half / 2; a >= 1; a >>= 1) {
    int g = 0;
    for (int start = 0; start < half; start += 2 * a, ++g) {
      const int32_t S = tw[2 * g];
      const int32_t C = tw[2 * g + 1];
      for (int j = start; j < start + a; ++j) {
        int16_t* p = x + 2 * j;
        int16_t* q = x + 2 * (j + a);
        const int32_t u = wrap32(int64_t(q[0]) * C + int64_t(q[1]) * S) >> 15;
        const int32_t v = wrap32(int64_t(q[0]) * S - int64_t(q[1]) * C) >> 15;
        // Each butterfly halves its outputs, so values stay within 16 bits through all the stages
        // (seven for n = 256).
        q[0] = static_cast<int16_t>((p[0] + u) >> 1);
        p[0] = static_cast<int16_t>(q[0] - u);
        q[1] = static_cast<int16_t>((p[1] - v) >> 1);
        p[1] = static_cast<int16_t>(q[1] + v);
      }
    }
  }

  // Real split; frequency k sits at complex index rev[k] / 2.
  for (int k = 1; k <= half / 2; ++k) {
    int16_t* P = x + 2 * (rev[k] / 2);
    int16_t* Q = x + 2 * (rev[half - k] / 2);
    const int m = rev[k] / 2;
    const int32_t S = tw[2 * m];
    const int32_t C = tw[2 * m + 1];
    const int32_t dr = P[0] - Q[0], sr = P[0] + Q[0], di = P[1] - Q[1], si = P[1] + Q[1];
    const int32_t g = wrap32(int64_t(S) * dr - int64_t(C) * si) >> 15;
    const int32_t h = wrap32(int64_t(C) * dr + int64_t(S) * si) >> 15;
    P[0] = static_cast<int16_t>((sr + g) >> 1);
    Q[0] = static_cast<int16_t>(P[0] - g);
    P[1] = static_cast<int16_t>((di + h) >> 1);
    Q[1] = static_cast<int16_t>(P[1] - di);
  }

  // DC carries re + im; the Nyquist term is dropped.
  x[0] = static_cast<int16_t>(x[0] + x[1]);
  x[1] = 0;

  int32_t max = 0;
  for (int k = 0; k < half; ++k) {
    const int16_t* z = x + 2 * (rev[k] / 2);
    // re² + im² exceeds 2^31 − 1 only when both parts are -32768. In that case the wrap makes p
    // negative and FftMagnitude returns 0.
    const int32_t p = wrap32(int64_t(z[0]) * z[0] + int64_t(z[1]) * z[1]);
    const int32_t mag = FftMagnitude(p);
    magnitudes[k] = mag;
    if (mag > max) max = mag;
  }
  FftSetMax(state, max);
}
