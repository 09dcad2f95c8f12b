// Cost of the line monitor's sound work on one core: three line pairs (six
// lines, three stereo WAV files of 10 s at 8000 Hz) decoded for DTMF, FSK
// caller records, the custom tones and a spectrum frame every 20 ms, with a
// spectrum view's analysis of every buffer per line, and two of the lines
// also written to MP3. Beside it, spandsp's bare dtmf_rx on the same six
// channels. The "rtf" counter is the real-time factor: seconds of work per second of
// sound of the pairs (at most 0.02 means 50 times faster than real time).
// The process is held on one processor and measured by the clock, so the
// MP3 writers' threads count too.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spandsp.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "audio/AudioSource.h"
#include "audio/Mp3Writer.h"
#include "audio/ToneDecoder.h"
#include "plugin-tonavi/DtmfSynth.h"

namespace {
constexpr int kRate = 8000;
constexpr int kSeconds = 10;
constexpr int kPairs = 3;
constexpr int kBufferFrames = 512;  // the 2048-byte buffer of a stereo capture

void add(std::vector<int16_t>* to, const std::vector<int16_t>& what, size_t at) {
  if (to->size() < at + what.size()) to->resize(at + what.size(), 0);
  for (size_t i = 0; i < what.size(); ++i) (*to)[at + i] = int16_t(std::clamp((*to)[at + i] + what[i], -32768, 32767));
}

std::vector<int16_t> tone(double hz, double seconds, double dbfs) {
  std::vector<int16_t> out(size_t(seconds * kRate));
  const double a = 32767 * std::pow(10.0, dbfs / 20);
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(a * std::sin(2 * M_PI * hz * double(i) / kRate));
  return out;
}

std::vector<int16_t> callerFsk(const char* number) {
  adsi_tx_state_t* tx = adsi_tx_init(nullptr, ADSI_STANDARD_CLIP);
  uint8_t msg[128];
  int len = adsi_add_field(tx, msg, -1, CLIP_MDMF_CALLERID, nullptr, 0);
  len = adsi_add_field(tx, msg, len, CLIP_DATETIME, reinterpret_cast<const uint8_t*>("12121405"), 8);
  len = adsi_add_field(tx, msg, len, CLIP_CALLER_NUMBER, reinterpret_cast<const uint8_t*>(number), int(strlen(number)));
  adsi_tx_put_message(tx, msg, len);
  std::vector<int16_t> out;
  int16_t piece[160];
  for (int n = 160; n == 160;) {
    n = adsi_tx(tx, piece, 160);
    out.insert(out.end(), piece, piece + n);
  }
  adsi_tx_free(tx);
  return out;
}

// A pair's ten seconds: a DTMF caller, a dial tone and talk on one line; an
// FSK caller, rings and dialled keys on the other; light noise on both.
std::vector<int16_t> pairSound(unsigned seed) {
  DtmfSynthOptions o;
  o.rate = kRate;
  o.levelDbfs = -12;
  std::vector<int16_t> left, right;
  add(&left, synthesizeDtmf(dtmfBurst(QStringLiteral("A11933334444C"), 70, 70), o), kRate / 4);
  add(&left, tone(425, 2, -14), 3 * kRate);
  add(&right, callerFsk("2132321010"), kRate / 2);
  for (int ring = 0; ring < 2; ++ring) add(&right, tone(22, 1, -3), size_t(2 + 3 * ring) * kRate);
  add(&right, synthesizeDtmf(dtmfBurst(QStringLiteral("32321010"), 100, 100), o), 8 * kRate);
  left.resize(kSeconds * kRate);
  right.resize(kSeconds * kRate);
  // Talk: a few drifting partials between 200 and 3000 Hz.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> f(200, 3000);
  std::normal_distribution<double> noise(0, 32767 * std::pow(10.0, -50 / 20.0));
  const double partials[3] = {f(rng), f(rng), f(rng)};
  for (size_t i = 0; i < left.size(); ++i) {
    const double t = double(i) / kRate;
    double talk = 0;
    if (t > 5.5)
      for (double p : partials) talk += 1500 * std::sin(2 * M_PI * p * t * (1 + 0.02 * std::sin(2 * M_PI * 3 * t)));
    left[i] = int16_t(std::clamp(left[i] + talk + noise(rng), -32768.0, 32767.0));
    right[i] = int16_t(std::clamp(right[i] + noise(rng), -32768.0, 32767.0));
  }
  return interleave(left, right);
}

struct Sounds {
  QTemporaryDir dir;
  std::vector<std::vector<int16_t>> pairs;  // as read back from the WAV files

  Sounds() {
    for (int p = 0; p < kPairs; ++p) {
      const QString path = dir.filePath(QStringLiteral("par%1.wav").arg(p));
      QString why;
      writeWav(path, pairSound(unsigned(p + 1)), kRate, &why, 2);
      std::vector<int16_t> frames;
      AudioFormat format;
      if (!readWavFrames(path, &frames, &format, &why) || format.channels != 2) std::abort();
      pairs.push_back(std::move(frames));
    }
  }
};

const Sounds& sounds() {
  static const Sounds s;
  return s;
}

void setRtf(benchmark::State& state, double seconds) {
  state.counters["rtf"] =
      benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void addLineTones(ToneDecoder* d) {
  d->setSpectrumConversion(true);
  d->addCustomTone({1, 400, 0, 420, 420, -20});
  d->addCustomTone({3, 200, 0, 20, 0, -9});
  d->addCustomTone({4, 200, 0, 0, 20, -9});
}

void BM_LineMonitor(benchmark::State& state) {
  const Sounds& s = sounds();
  std::vector<std::unique_ptr<ToneDecoder>> decoders;
  for (int i = 0; i < 2 * kPairs; ++i) {
    decoders.push_back(std::make_unique<ToneDecoder>());
    addLineTones(decoders.back().get());
  }
  std::vector<SpectrumAnalyzer> views(2 * kPairs);
  SpectrumFrame frame;
  std::vector<DecoderEvent> events;
  Mp3Writer writers[2];
  double keys = 0, callers = 0, tones = 0;
  for (auto _ : state) {
    for (auto& d : decoders) d->reset();
    for (int w = 0; w < 2; ++w) {
      writers[w].setFileName(s.dir.filePath(QStringLiteral("linha%1.mp3").arg(w + 1)));
      writers[w].setInputRate(kRate);
      QString why;
      if (!writers[w].start(&why)) {
        state.SkipWithError(qPrintable(why));
        return;
      }
    }
    // Buffer by buffer, as the three captures hand them over.
    const size_t frames = s.pairs[0].size() / 2;
    for (size_t at = 0; at < frames; at += kBufferFrames) {
      const int n = int(std::min<size_t>(kBufferFrames, frames - at));
      for (int p = 0; p < kPairs; ++p) {
        const int16_t* buffer = s.pairs[size_t(p)].data() + 2 * at;
        for (int c = 0; c < 2; ++c) {
          const int line = 2 * p + c;
          events.clear();
          decoders[size_t(line)]->process(buffer + c, n, 2, &events);
          for (const DecoderEvent& e : events) {
            keys += e.kind == DecoderEvent::Dtmf;
            callers += e.kind == DecoderEvent::CallerId;
            tones += e.kind == DecoderEvent::Tone;
          }
          views[size_t(line)].analyze(buffer + c, n, 2, kRate, &frame);
          if (line < 2) writers[line].write(buffer + c, n, 2);
        }
      }
    }
    for (Mp3Writer& w : writers) w.stop();
  }
  setRtf(state, kSeconds);
  const double it = double(state.iterations());
  state.counters["lines"] = 2 * kPairs;
  state.counters["keys"] = keys / it;
  state.counters["callers"] = callers / it;
  state.counters["tones"] = tones / it;
}
BENCHMARK(BM_LineMonitor)->Unit(benchmark::kMillisecond)->UseRealTime();

void onDigits(void* user, const char*, int len) { *static_cast<double*>(user) += len; }

void BM_SpandspDtmfRxSixLines(benchmark::State& state) {
  const Sounds& s = sounds();
  std::vector<std::vector<int16_t>> channels;
  for (const auto& pair : s.pairs)
    for (int c = 0; c < 2; ++c) {
      std::vector<int16_t> one(pair.size() / 2);
      for (size_t i = 0; i < one.size(); ++i) one[i] = pair[2 * i + size_t(c)];
      channels.push_back(std::move(one));
    }
  double keys = 0;
  for (auto _ : state) {
    for (const auto& in : channels) {
      dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, onDigits, &keys);
      for (size_t at = 0; at < in.size(); at += kBufferFrames)
        dtmf_rx(rx, in.data() + at, int(std::min<size_t>(kBufferFrames, in.size() - at)));
      dtmf_rx_free(rx);
    }
  }
  setRtf(state, kSeconds);
  state.counters["lines"] = 2 * kPairs;
  state.counters["keys"] = keys / double(state.iterations());
}
BENCHMARK(BM_SpandspDtmfRxSixLines)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  // One core for everything, writer threads included.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(0, sched_getcpu()), &one);
  sched_setaffinity(0, sizeof(one), &one);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
