#pragma once

// Sounds of a telephone line made for the tests, at 8000 Hz: DTMF from the
// plug-in's synthesis or from two plain sines, FSK caller records from
// spandsp's transmitter or from a modulator of our own, pure tones from a
// plain sine.
#include <spandsp.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// DTMF made here from two sines, each at `dbfs` (the level of one tone),
// apart from the plug-in's synthesis and the decoders.
inline std::vector<int16_t> dtmfTones(const QString& keys, int toneMs, int gapMs, double dbfs) {
  static const char layout[] = "123A456B789C*0#D";
  static const double rows[] = {697, 770, 852, 941}, columns[] = {1209, 1336, 1477, 1633};
  std::vector<int16_t> out;
  for (QChar k : keys) {
    const char* at = std::strchr(layout, k.toLatin1());
    if (!at || !*at) continue;
    const auto i = at - layout;
    const std::vector<int16_t> key = tone(rows[i / 4], toneMs, dbfs, columns[i % 4]);
    out.insert(out.end(), key.begin(), key.end());
    out.insert(out.end(), size_t(gapMs) * kRate / 1000, 0);
  }
  return out;
}

// A caller message as the exchange frames it: type, length, body and the
// checksum that makes the bytes sum to zero.
inline QByteArray callerMessage(uint8_t type, const QByteArray& body) {
  QByteArray m;
  m += char(type);
  m += char(body.size());
  m += body;
  int sum = 0;
  for (char c : m) sum += uint8_t(c);
  m += char(-sum & 0xFF);
  return m;
}

// The message sent as FSK at 1200 baud, made here apart from spandsp: a
// phase-continuous sine at `markHz` for a 1 and `spaceHz` for a 0, its peak
// `dbfs` below full scale; 300 bits of channel seizure (0101...), 180 marks,
// then each byte as a start bit, eight bits from the lowest and a stop bit,
// and a few marks after. Bell 202: 1200/2200 Hz; V.23: 1300/2100 Hz.
inline std::vector<int16_t> fskSent(const QByteArray& message, double markHz, double spaceHz, double dbfs) {
  std::vector<bool> bits;
  for (int i = 0; i < 300; ++i) bits.push_back(i % 2 == 1);
  bits.insert(bits.end(), 180, true);
  for (char c : message) {
    bits.push_back(false);
    for (int b = 0; b < 8; ++b) bits.push_back((uint8_t(c) >> b) & 1);
    bits.push_back(true);
  }
  bits.insert(bits.end(), 10, true);
  const double a = 32767.0 * std::pow(10.0, dbfs / 20.0);
  const size_t n = bits.size() * kRate / 1200;
  std::vector<int16_t> out(n);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    phase += 2 * M_PI * (bits[i * 1200 / kRate] ? markHz : spaceHz) / kRate;
    out[i] = int16_t(std::lround(a * std::sin(phase)));
  }
  return out;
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

// `sound` with its peak `dbfs` below full scale.
inline std::vector<int16_t> withPeak(const std::vector<double>& sound, double dbfs) {
  double peak = 0;
  for (double x : sound) peak = std::max(peak, std::abs(x));
  const double scale = peak > 0 ? 32767.0 * std::pow(10.0, dbfs / 20.0) / peak : 0;
  std::vector<int16_t> out(sound.size());
  for (size_t i = 0; i < sound.size(); ++i) out[i] = int16_t(std::lround(sound[i] * scale));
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
  return withPeak(out, dbfs);
}

inline void append(std::vector<int16_t>* to, const std::vector<int16_t>& what) {
  to->insert(to->end(), what.begin(), what.end());
}

// Mains hum: the mains frequency with the harmonics a transformer or a
// rectifier adds (`harmonics` above the fundamental, the k-th at 1/k of its
// amplitude), its peak `dbfs`.
inline std::vector<int16_t> hum(double hz, int ms, double dbfs, int harmonics = 4) {
  std::vector<double> out(size_t(ms) * kRate / 1000);
  for (size_t i = 0; i < out.size(); ++i)
    for (int k = 1; k <= harmonics + 1; ++k) out[i] += std::sin(2 * M_PI * k * hz * double(i) / kRate + k) / k;
  return withPeak(out, dbfs);
}

// Music: a bass line (A1 55 Hz up to A2 110 Hz, two beats a note) under a
// melody (C4 262 Hz up to C5 523 Hz, half a beat to a beat a note) at 120
// beats a minute; every note plucked (a quick rise, then a decay) and with
// the overtones of a string, its peak `dbfs`.
inline std::vector<int16_t> music(int ms, double dbfs) {
  const double bass[] = {55.0, 73.42, 65.41, 82.41, 55.0, 98.0, 110.0, 61.74};
  const double melody[] = {261.63, 329.63, 392.0, 523.25, 440.0, 349.23, 293.66, 493.88, 392.0, 329.63};
  const int melodyBeats[] = {1, 2, 1, 1, 2, 1, 2, 1, 1, 2};  // in half beats
  std::vector<double> out(size_t(ms) * kRate / 1000, 0.0);
  const size_t beat = kRate / 2;
  auto note = [&](size_t at, size_t length, double hz, double loudness) {
    for (size_t i = 0; i < length && at + i < out.size(); ++i) {
      const double t = double(i) / kRate;
      const double envelope = std::min(1.0, t / 0.01) * std::exp(-3 * t);
      double v = 0;
      for (int k = 1; k <= 6; ++k) v += std::sin(2 * M_PI * k * hz * t) / k;
      out[at + i] += loudness * envelope * v;
    }
  };
  for (size_t at = 0, n = 0; at < out.size(); at += 2 * beat, ++n) note(at, 2 * beat, bass[n % 8], 1.0);
  for (size_t at = 0, n = 0; at < out.size(); ++n) {
    const size_t length = size_t(melodyBeats[n % 10]) * beat / 2;
    note(at, length, melody[n % 10], 0.7);
    at += length;
  }
  return withPeak(out, dbfs);
}
}  // namespace linesounds
