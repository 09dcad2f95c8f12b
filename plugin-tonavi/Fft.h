#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// Fixed-point windowed real FFT of one 256-sample block: a Q15 Hamming
// window, a 128-point complex transform on the interleaved samples with
// twiddles kept in bit-reversed order, a real split and an integer square
// root. The arithmetic is exact integer arithmetic so that every machine
// finds the same digits in the same sound.
struct FftState {
  std::mutex lock;  // guards max
  int32_t n = 0;
  std::vector<int16_t> bitReverse;  // n entries
  int32_t max = 0;
  std::vector<int16_t> twiddles;  // n pairs (S, C); the first n/2 are filled
  std::vector<int16_t> window;    // n entries
};

int FftInit(FftState* state, int n);
void FftFree(FftState* state);
// samples: n values, overwritten; magnitudes: n/2 values.
void FftTransform(FftState* state, int16_t* samples, int32_t* magnitudes);
int32_t FftGetMax(FftState* state);
void FftSetMax(FftState* state, int32_t max);

// Table builders (also used by FftInit).
void FftMakeBitReverse(int16_t* table, int n);
void FftMakeTwiddles(int16_t* pairs, const int16_t* bitReverse, int n);
void FftMakeWindow(int16_t* table, int n);

// About 16 times the square root of p, by integer Newton steps.
int32_t FftMagnitude(int32_t p);
