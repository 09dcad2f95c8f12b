#pragma once

// Sounds of a telephone line made for the tests, at 8000 Hz: DTMF from the
// plug-in's synthesis, FSK caller records from spandsp's transmitter, pure
// tones from a plain sine.
#include <spandsp.h>

#include <QString>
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

inline void append(std::vector<int16_t>* to, const std::vector<int16_t>& what) {
  to->insert(to->end(), what.begin(), what.end());
}
}  // namespace linesounds
