/*
 * Turns captured sound into DTMF digits. The detector thread pops 256-sample blocks from the ring,
 * DetectorProcessBlock transforms each into 128 magnitudes, and DetectorDecide tests the eight
 * tone bins against a threshold taken from the other bins. Spectrum and threshold are published
 * under the context's lock for the window's redraw. A digit goes out through the host's queued
 * post only when two blocks in a row agree on it.
 */
#include "plugin-tonavi/Detector.h"

#include <cstring>

#include "plugin-tonavi/Capture.h"

const int kRowBins[4] = {16, 18, 20, 22};
const int kColumnBins[4] = {28, 31, 34, 38};
const char kDigitTable[17] = "123A456B789C*0#D";

DetectorMemory& processDetectorMemory() {
  static DetectorMemory memory;
  return memory;
}

char DetectorDecide(CaptureContext* ctx, const int32_t* m, DetectorMemory* memory) {
  {
    std::lock_guard<std::mutex> g(ctx->lock);
    std::memcpy(ctx->spectrum.data(), m, sizeof(int32_t) * kSpectrumBins);
  }
  int32_t sum = 0;
  // Bins 15 to 39 are 25 bins; taking away the eight tone bins leaves 17, hence the division:
  // noise is the mean of the non-tone bins. With the default sensitivity of 8, the threshold is
  // four times that mean.
  for (int k = 15; k <= 39; ++k) sum += m[k];
  for (int i = 0; i < 4; ++i) sum -= m[kRowBins[i]] + m[kColumnBins[i]];
  const int32_t noise = sum / 17;
  const int32_t threshold = noise * GetSensitivity(ctx) / 2;
  SetThreshold(ctx, threshold);

  uint8_t rowMask = 0, columnMask = 0;
  int rowHits = 0, columnHits = 0, row = 0, column = 0;
  for (int i = 0; i < 4; ++i) {
    if (m[kRowBins[i]] > threshold) {
      rowMask |= uint8_t(1u << i);
      row = i;
      ++rowHits;
    }
    if (m[kColumnBins[i]] > threshold) {
      columnMask |= uint8_t(1u << i);
      column = i;
      ++columnHits;
    }
  }

  char posted = 0;
  if (rowHits == 1 && columnHits == 1) {
    const char candidate = kDigitTable[row * 4 + column];
    // Example: '5' found in two blocks in a row is posted on the second. A third block of '5'
    // posts nothing, because lastPosted already holds '5'.
    if (rowMask == ctx->previousRowMask && columnMask == ctx->previousColumnMask &&
        candidate == memory->previousCandidate && candidate != memory->lastPosted) {
      posted = candidate;
      memory->lastPosted = candidate;
    }
    memory->previousCandidate = candidate;
  } else {
    // Any block without exactly one row and one column clears both, so the same key pressed again
    // after a break is posted again.
    memory->previousCandidate = 0;
    memory->lastPosted = 0;
  }
  ctx->previousRowMask = rowMask;
  ctx->previousColumnMask = columnMask;
  return posted;
}

char DetectorProcessBlock(CaptureContext* ctx, int16_t* block, DetectorMemory* memory) {
  int32_t magnitudes[kSpectrumBins];
  FftTransform(&ctx->fft, block, magnitudes);
  return DetectorDecide(ctx, magnitudes, memory);
}

void DetectorThread(CaptureContext* ctx) {
  SetRunning(ctx, 1);
  SetStarting(ctx, 0);
  int16_t block[kBlockSamples];
  for (;;) {
    bool took = false;
    quint32 arrival = 0;
    while (RingPop(ctx->device, &ctx->ring, reinterpret_cast<char*>(block), &arrival)) {
      took = true;
      const char digit = DetectorProcessBlock(ctx, block, &processDetectorMemory());
      if (digit) ctx->window->postDigit(digit, arrival);
    }
    if (took) ctx->window->postRedraw();
    // The stop request is checked only after the wait, so with an idle ring a stop can take up to
    // 100 ms to be seen.
    ctx->event.wait(100);
    if (IsStopRequested(ctx)) break;
  }
  SetRunning(ctx, 0);
  SetStopped(ctx, 1);
}
