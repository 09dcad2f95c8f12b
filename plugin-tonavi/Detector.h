#pragma once

#include <cstdint>

struct CaptureContext;

// The candidate of the previous block and the last posted digit (0: none).
// One pair lives for the whole process: a capture restart keeps it.
struct DetectorMemory {
  char previousCandidate = 0;
  char lastPosted = 0;
};
DetectorMemory& processDetectorMemory();

// Bins of the four row tones and the four column tones, and the digit table.
extern const int kRowBins[4];
extern const int kColumnBins[4];
extern const char kDigitTable[17];

// Decides on one block's 128 magnitudes: publishes them and the threshold in
// the context and returns the digit to post, or 0.
char DetectorDecide(CaptureContext* ctx, const int32_t* magnitudes, DetectorMemory* memory);
// Transforms one 256-sample block (overwritten) and decides on it.
char DetectorProcessBlock(CaptureContext* ctx, int16_t* block, DetectorMemory* memory);
// The detector thread: drains the ring, posts digits and redraw requests.
void DetectorThread(CaptureContext* ctx);
