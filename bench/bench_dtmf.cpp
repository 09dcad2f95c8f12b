// Cost of DTMF detection per second of sound: our detector on 11025 Hz
// blocks, spandsp's dtmf_rx on the same sound at 8000 Hz. The "rtf" counter
// is the real-time factor: processing seconds per second of sound.
#include <benchmark/benchmark.h>
#include <spandsp.h>

#include "bench/DtmfMeasure.h"
#include "plugin-tonavi/Capture.h"
#include "plugin-tonavi/Detector.h"
#include "plugin-tonavi/DtmfSynth.h"

namespace {
// Ten seconds of caller-ID bursts in light noise.
const std::vector<int16_t>& sound11025() {
  // Built once, on the first call, and kept for the program's life. Whole bursts are appended,
  // each followed by a {0, 300} step, until there are at least 140 steps, so the last pass may go
  // past 140.
  static const std::vector<int16_t> s = [] {
    std::vector<DtmfStep> steps;
    while (steps.size() < 140) {
      for (const DtmfStep& d : dtmfBurst(QStringLiteral("A11933334444C"), 70, 70)) steps.push_back(d);
      steps.push_back({0, 300});
    }
    DtmfSynthOptions o;
    o.noiseDbfs = -45;
    auto out = synthesizeDtmf(steps, o);
    // The synthesized sound is cut or zero-padded to exactly 10 × 11025 samples, so the seconds
    // given to setRtf come to exactly ten.
    out.resize(10 * 11025);
    return out;
  }();
  return s;
}
const std::vector<int16_t>& sound8000() {
  // The 8000 Hz copy is resampled once from the same ten seconds, so both detectors hear the same
  // signal.
  static const std::vector<int16_t> s = resample(sound11025(), 11025, 8000);
  return s;
}

// kIsIterationInvariantRate turns the value into seconds of sound per second of work, and kInvert
// flips it into work per second of sound. For example, ten seconds of sound handled in 5 ms gives
// an rtf of 0.0005.
void setRtf(benchmark::State& state, double seconds) {
  state.counters["rtf"] =
      benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrumentoDetector(benchmark::State& state) {
  const auto& in = sound11025();
  CaptureContext ctx;
  FftInit(&ctx.fft, 256);
  DetectorMemory memory;
  int16_t block[kBlockSamples];
  int digits = 0;
  for (auto _ : state) {
    // Only whole blocks are fed to the detector, and any tail shorter than kBlockSamples is
    // dropped. ctx and memory are not reset between iterations, so detector state carries from one
    // pass over the sound into the next.
    for (size_t at = 0; at + kBlockSamples <= in.size(); at += kBlockSamples) {
      std::copy_n(in.data() + at, kBlockSamples, block);
      // This counts the blocks whose result is non-zero. The digits counter below averages that
      // count over iterations.
      digits += DetectorProcessBlock(&ctx, block, &memory) != 0;
    }
  }
  benchmark::DoNotOptimize(digits);
  setRtf(state, double(in.size()) / 11025);
  state.counters["digits"] = double(digits) / double(state.iterations());
  FftFree(&ctx.fft);
}
BENCHMARK(BM_FrumentoDetector)->Unit(benchmark::kMicrosecond);

// Adds the number of digits reported in each callback to the int passed as user.
void onDigits(void* user, const char*, int len) { *static_cast<int*>(user) += len; }

void BM_SpandspDtmfRx(benchmark::State& state) {
  const auto& in = sound8000();
  int digits = 0;
  for (auto _ : state) {
    // A fresh receiver is made each iteration, so its set-up and teardown are part of the timed
    // cost.
    dtmf_rx_state_t* s = dtmf_rx_init(nullptr, onDigits, &digits);
    // The sound is fed in 160-sample pieces, and min() shortens the final piece.
    for (size_t at = 0; at < in.size(); at += 160)
      dtmf_rx(s, in.data() + at, int(std::min<size_t>(160, in.size() - at)));
    dtmf_rx_free(s);
  }
  setRtf(state, double(in.size()) / 8000);
  state.counters["digits"] = double(digits) / double(state.iterations());
}
BENCHMARK(BM_SpandspDtmfRx)->Unit(benchmark::kMicrosecond);

void BM_FrumentoTransformOnly(benchmark::State& state) {
  FftState fft;
  FftInit(&fft, 256);
  const auto& in = sound11025();
  int16_t block[kBlockSamples];
  int32_t m[kSpectrumBins];
  size_t at = 0;
  for (auto _ : state) {
    std::copy_n(in.data() + at, kBlockSamples, block);
    FftTransform(&fft, block, m);
    benchmark::DoNotOptimize(m[16]);
    // at wraps modulo (size − kBlockSamples), so it always stays below the last full block's start
    // and the copy never reads past the end.
    at = (at + kBlockSamples) % (in.size() - kBlockSamples);
  }
  // Each iteration transforms one block, so the sound per iteration is kBlockSamples / 11025
  // seconds.
  setRtf(state, double(kBlockSamples) / 11025);
}
BENCHMARK(BM_FrumentoTransformOnly);
}  // namespace

BENCHMARK_MAIN();
