#pragma once

// Sounds of a telephone line made for the tests, at 8000 Hz: DTMF from the
// plug-in's synthesis, FSK caller records from spandsp's transmitter, pure
// tones from a plain sine.
#include <spandsp.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "plugin-tonavi/DtmfSynth.h"

namespace linesounds {
constexpr int kRate = 8000;

inline std::vector<int16_t> silence(int ms) { return std::vector<int16_t>(size_t(ms) * kRate / 1000, 0); }

// A sine whose peak stands `dbfs` below full scale (its level in dB against a
// full-scale sine is the same figure).
inline std::vector<int16_t> tone(double hz, int ms, double dbfs, double hz2 = 0) {
  std::vector<int16_t> out(size_t(ms) * kRate / 1000);
  const double a = 32767.0 * std::pow(10.0, dbfs / 20.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double v = a * std::sin(2 * M_PI * hz * double(i) / kRate);
    if (hz2 > 0) v += a * std::sin(2 * M_PI * hz2 * double(i) / kRate);
    out[i] = int16_t(std::lround(v));
  }
  return out;
}

inline std::vector<int16_t> dtmf(const QString& keys, int toneMs = 70, int gapMs = 70, double dbfs = -10) {
  DtmfSynthOptions o;
  o.rate = kRate;
  o.levelDbfs = dbfs;
  return synthesizeDtmf(dtmfBurst(keys, toneMs, gapMs), o);
}

struct Field {
  uint8_t type;
  QByteArray body;
};

// One caller message as the exchange sends it: for Bell 202 (CLASS) or
// V.23 (CLIP), a message type and its fields.
inline std::vector<int16_t> fsk(int standard, uint8_t messageType, const std::vector<Field>& fields) {
  adsi_tx_state_t* tx = adsi_tx_init(nullptr, standard);
  uint8_t msg[256];
  int len = adsi_add_field(tx, msg, -1, messageType, nullptr, 0);
  for (const Field& f : fields)
    len =
        adsi_add_field(tx, msg, len, f.type, reinterpret_cast<const uint8_t*>(f.body.constData()), int(f.body.size()));
  adsi_tx_put_message(tx, msg, len);
  std::vector<int16_t> out;
  int16_t piece[160];
  for (int guard = 0; guard < 1000; ++guard) {
    const int n = adsi_tx(tx, piece, 160);
    out.insert(out.end(), piece, piece + n);
    if (n < 160) break;
  }
  adsi_tx_free(tx);
  return out;
}

// Speech-like sound: syllables of 180 ms with 60 ms between them, each a
// vowel made of the harmonics of a gliding 100-130 Hz voice, weighted by
// the vowel's three formants (two-pole resonances), its level `dbfs`.
inline std::vector<int16_t> voice(int ms, double dbfs) {
  struct Vowel {
    double f[3];
  };
  // /a/, /e/, /o/, /i/, /u/ of a man's voice.
  const Vowel vowels[] = {
      {{730, 1090, 2440}}, {{530, 1840, 2480}}, {{570, 840, 2410}}, {{270, 2290, 3010}}, {{300, 870, 2240}}};
  const double bandwidth[] = {90, 110, 170};
  std::vector<double> out(size_t(ms) * kRate / 1000, 0.0);
  const size_t syllable = 180 * kRate / 1000, gap = 60 * kRate / 1000;
  double phase = 0;
  for (size_t at = 0, n = 0; at < out.size(); at += syllable + gap, ++n) {
    const Vowel& v = vowels[n % 5];
    for (size_t i = 0; i < syllable && at + i < out.size(); ++i) {
      const double t = double(i) / double(syllable);
      const double f0 = 100 + 30 * t + 10 * double(n % 3);
      phase += 2 * M_PI * f0 / kRate;
      double sample = 0;
      for (int k = 1; k * f0 < 3400; ++k) {
        const double h = k * f0;
        double gain = 1.0 / k;  // the glottal source falls with frequency
        for (int r = 0; r < 3; ++r) {
          const double x = h / v.f[r], damping = h * bandwidth[r] / (v.f[r] * v.f[r]);
          gain /= std::sqrt((1 - x * x) * (1 - x * x) + damping * damping);
        }
        sample += gain * std::sin(k * phase);
      }
      out[at + i] = sample * std::sin(M_PI * t);  // the syllable swells and fades
    }
  }
  double peak = 0;
  for (double x : out) peak = std::max(peak, std::abs(x));
  const double scale = peak > 0 ? 32767.0 * std::pow(10.0, dbfs / 20.0) / peak : 0;
  std::vector<int16_t> samples(out.size());
  for (size_t i = 0; i < out.size(); ++i) samples[i] = int16_t(std::lround(out[i] * scale));
  return samples;
}

inline void append(std::vector<int16_t>* to, const std::vector<int16_t>& what) {
  to->insert(to->end(), what.begin(), what.end());
}
}  // namespace linesounds
