#include "audio/ToneDecoder.h"

#include <spandsp.h>

#include <algorithm>
#include <cmath>

namespace {
// The receivers take the sound in pieces of this many samples, so that an
// event's position is known to 10 ms.
constexpr int kChunk = 80;
// A custom tone must carry at least this share of the sound of its block.
constexpr double kToneShare = 0.5;
// Tones below this are rings. Ring generators run at 16 2/3, 20 or 25 Hz by
// country, so a ring tone is heard anywhere within a quarter of its
// frequency either side.
constexpr double kRingBandTop = 100;
constexpr double kRingTolerance = 0.25;
// Ring tones are watched on the sound averaged over this many samples (500
// a second): the average passes the ring band whole (-0.06 dB at 31 Hz) and
// leaves of anything that could fold onto it (the 500 Hz multiples around
// it) less than -26 dB, at a sixteenth of the filters' work.
constexpr int kRingDecimation = 16;
// A spectrum frame every 20 ms (50 a second, whatever the capture's buffer),
// each over the last 128 ms: a one-second ring burst gives some fifty
// frames, more than the 30 a ring takes by default, and 25 Hz stands three
// bins clear of the offset. A window that long changes little in 20 ms, so
// the spectrum is made every fourth frame (every 80 ms, the windows still
// overlapping) and the frames between carry it on.
constexpr int kSpectrumHop = 160;
constexpr int kSpectrumWindow = 1024;
constexpr int kFramesPerSpectrum = 4;
// The caller-ID receivers hear the sound this many times louder (+12 dB),
// clipped at full scale: their fixed signal floor (-30 dBm0) would drop a
// caller sent at -25 dBFS once the input's volume has taken its 12 dB off,
// and spandsp has no call that lowers it. FSK keeps its frequencies when
// clipped, so loud callers lose nothing.
constexpr int kFskGain = 4;

QString latin1(const uint8_t* body, int len) { return QString::fromLatin1(reinterpret_cast<const char*>(body), len); }

// "MMDDHHMM" as "dd/MM HH:mm"; anything else as it came.
QString dateTimeText(const QString& raw) {
  if (raw.size() != 8) return raw;
  for (QChar c : raw)
    if (!c.isDigit()) return raw;
  return QStringLiteral("%1/%2 %3:%4").arg(raw.mid(2, 2), raw.mid(0, 2), raw.mid(4, 2), raw.mid(6, 2));
}
}  // namespace

bool parseCallerMessage(int standard, const uint8_t* msg, int len, CallerRecord* out) {
  if (len < 2) return false;
  *out = CallerRecord();
  const uint8_t type = msg[0];
  // Single data message (Bell 202 only): date and time, then the number.
  if (standard == ADSI_STANDARD_CLASS && type == CLASS_SDMF_CALLERID) {
    const int body = std::min<int>(msg[1], len - 2);
    if (body < 8) return false;
    out->dateTime = dateTimeText(latin1(msg + 2, 8));
    const QString number = latin1(msg + 10, body - 8);
    // "O" (out of area) and "P" (private) stand for a number that is not given.
    if (number != QLatin1String("O") && number != QLatin1String("P")) out->callerNumber = number;
    return true;
  }
  if (type != CLASS_MDMF_CALLERID) return false;  // the same code in both standards
  // Multiple data message: type, length, then fields of type, length, body.
  const int end = std::min<int>(2 + msg[1], len);
  int pos = 2;
  bool any = false;
  while (pos + 2 <= end) {
    const uint8_t field = msg[pos];
    const int flen = msg[pos + 1];
    if (pos + 2 + flen > end) return false;
    const QString text = latin1(msg + pos + 2, flen);
    switch (field) {
      case MCLASS_DATETIME:  // CLIP_DATETIME
        out->dateTime = dateTimeText(text);
        break;
      case MCLASS_CALLER_NUMBER:  // CLIP_CALLER_NUMBER
        out->callerNumber = text;
        break;
      case MCLASS_DIALED_NUMBER:  // CLIP_DIALED_NUMBER
        out->calledNumber = text;
        break;
      case MCLASS_CALLER_NAME:  // CLIP_CALLER_NAME
        out->name = text;
        break;
      default:
        break;  // reasons for absence, call type and the like
    }
    any = true;
    pos += 2 + flen;
  }
  return any;
}

struct ToneDecoder::Receivers {
  dtmf_rx_state_t* dtmf = nullptr;
  adsi_rx_state_t* bell = nullptr;
  adsi_rx_state_t* v23 = nullptr;
  std::vector<DecoderEvent>* out = nullptr;
  qint64 position = 0;
  // The level of the piece before the one being decoded: a key is reported
  // two of the receiver's 102-sample blocks after it began, so that piece is
  // all key.
  double keyLevel = kSilenceDb;
  // The two FSK receivers are close enough to both decode one record.
  QByteArray lastMessage;
  qint64 lastMessageAt = -1;

  static void onDigits(void* user, const char* digits, int len) {
    auto* r = static_cast<Receivers*>(user);
    for (int i = 0; i < len; ++i) {
      DecoderEvent e;
      e.kind = DecoderEvent::Dtmf;
      e.key = digits[i];
      e.position = r->position;
      e.levelDb = r->keyLevel;
      r->out->push_back(e);
    }
  }
  static void onMessage(Receivers* r, int standard, const uint8_t* msg, int len) {
    DecoderEvent e;
    if (len <= 0 || !parseCallerMessage(standard, msg, len, &e.caller)) return;
    const QByteArray bytes(reinterpret_cast<const char*>(msg), len);
    if (bytes == r->lastMessage && r->position - r->lastMessageAt <= kDecoderRate) return;
    r->lastMessage = bytes;
    r->lastMessageAt = r->position;
    e.kind = DecoderEvent::CallerId;
    e.position = r->position;
    r->out->push_back(e);
  }
  static void onBell(void* user, const uint8_t* msg, int len) {
    onMessage(static_cast<Receivers*>(user), ADSI_STANDARD_CLASS, msg, len);
  }
  static void onV23(void* user, const uint8_t* msg, int len) {
    onMessage(static_cast<Receivers*>(user), ADSI_STANDARD_CLIP, msg, len);
  }

  Receivers() {
    dtmf = dtmf_rx_init(nullptr, onDigits, this);
    bell = adsi_rx_init(nullptr, ADSI_STANDARD_CLASS, onBell, this);
    v23 = adsi_rx_init(nullptr, ADSI_STANDARD_CLIP, onV23, this);
  }
  ~Receivers() {
    dtmf_rx_free(dtmf);
    adsi_rx_free(bell);
    adsi_rx_free(v23);
  }
};

// Goertzel filters over blocks of the tone's own length. A ring tone's
// frequency is watched at several points across its tolerance, the
// strongest standing for it.
struct ToneDecoder::ToneWatch {
  CustomTone tone;
  int decimation = 1;  // samples of the sound per sample the filters take
  int block = 0;       // in the filters' samples
  double blockMs = 0;
  std::vector<double> coeff;  // one per point watched
  std::vector<size_t> first;  // the first point of each frequency in use, and the end
  std::vector<double> s1, s2;
  double energy = 0;
  int filled = 0;
  double onMs = 0;
  double offMs = 1e9;  // long silence before the first hearing
  double sinceReport = 0;
  bool reported = false;
  bool allowed = true;

  explicit ToneWatch(const CustomTone& t) : tone(t) {
    std::vector<double> freqs;
    if (t.freq1 > 0) freqs.push_back(t.freq1);
    if (t.freq2 > 0 && t.freq2 != t.freq1) freqs.push_back(t.freq2);
    const double lowest = *std::min_element(freqs.begin(), freqs.end());
    const double highest = *std::max_element(freqs.begin(), freqs.end());
    // Resolution of about 4 % of the frequency, 10 to 40 Hz; blocks short
    // enough to fit twice into the shortest tone, long enough for two periods.
    const double bandwidth = std::clamp(lowest * 0.04, 10.0, 40.0);
    int n = int(std::ceil(kDecoderRate / bandwidth));
    if (t.minOnMs > 0) n = std::min(n, kDecoderRate * t.minOnMs / 2000);
    n = std::max({n, int(std::ceil(2.0 * kDecoderRate / lowest)), 80});
    if (highest < kRingBandTop) decimation = kRingDecimation;
    block = (n + decimation - 1) / decimation;
    const double rate = double(kDecoderRate) / decimation;
    blockMs = 1000.0 * block / rate;
    // Points no further apart than a fifth of the block's resolution.
    const double resolution = rate / block;
    for (double f : freqs) {
      first.push_back(coeff.size());
      const double spread = f < kRingBandTop ? f * kRingTolerance : 0;
      const int points = 1 + 2 * int(std::ceil(spread / (resolution / 5)));
      for (int p = 0; p < points; ++p) {
        const double at = points == 1 ? f : f - spread + 2 * spread * p / (points - 1);
        coeff.push_back(2 * std::cos(2 * M_PI * at / rate));
      }
    }
    first.push_back(coeff.size());
    s1.assign(coeff.size(), 0);
    s2.assign(coeff.size(), 0);
  }

  void restart() {
    std::fill(s1.begin(), s1.end(), 0);
    std::fill(s2.begin(), s2.end(), 0);
    energy = 0;
    filled = 0;
    onMs = 0;
    offMs = 1e9;
    sinceReport = 0;
    reported = false;
    allowed = true;
  }

  // True when the tone is heard with this sample of the filters; `power`
  // is the sum of the squares of the samples of the sound it stands for.
  bool feed(double x, double power) {
    energy += power;
    for (size_t i = 0; i < coeff.size(); ++i) {
      const double s = x + coeff[i] * s1[i] - s2[i];
      s2[i] = s1[i];
      s1[i] = s;
    }
    if (++filled < block) return false;
    bool present = energy > 0;
    double toneEnergy = 0;
    for (size_t f = 0; f + 1 < first.size(); ++f) {
      double amplitude = 0;
      for (size_t i = first[f]; i < first[f + 1]; ++i) {
        const double power = s1[i] * s1[i] + s2[i] * s2[i] - coeff[i] * s1[i] * s2[i];
        amplitude = std::max(amplitude, 2 * std::sqrt(std::max(0.0, power)) / block);
        s1[i] = s2[i] = 0;
      }
      const double db = amplitude > 0 ? 20 * std::log10(amplitude / 32767.0) : kSilenceDb;
      if (db < tone.levelDb) present = false;
      toneEnergy += amplitude * amplitude / 2 * block * decimation;
    }
    if (present && toneEnergy < kToneShare * energy) present = false;
    energy = 0;
    filled = 0;
    if (!present) {
      if (onMs > 0) {
        onMs = 0;
        offMs = 0;
        reported = false;
      }
      offMs += blockMs;
      return false;
    }
    if (onMs == 0) allowed = offMs >= tone.minOffMs;
    onMs += blockMs;
    if (!reported && allowed && onMs >= tone.minOnMs) {
      reported = true;
      sinceReport = 0;
      return true;
    }
    // A tone that needs no pause counts again while it goes on.
    if (reported && tone.minOffMs <= 0 && tone.minOnMs > 0 && (sinceReport += blockMs) >= tone.minOnMs) {
      sinceReport = 0;
      return true;
    }
    return false;
  }
};

ToneDecoder::ToneDecoder() : m_rx(std::make_unique<Receivers>()) {}

ToneDecoder::~ToneDecoder() = default;

void ToneDecoder::reset() {
  m_rx = std::make_unique<Receivers>();
  for (ToneWatch& t : m_tones) t.restart();
  m_position = 0;
  m_frame = SpectrumFrame();
  m_recent.clear();
  m_sinceFrame = 0;
  m_framesMade = 0;
  m_lowSum = m_lowPower = 0;
  m_lowCount = 0;
}

void ToneDecoder::clearCustomTones() { m_tones.clear(); }

bool ToneDecoder::addCustomTone(const CustomTone& tone) {
  if (tone.freq1 <= 0 && tone.freq2 <= 0) return false;
  if (tone.freq1 >= kDecoderRate / 2 || tone.freq2 >= kDecoderRate / 2) return false;
  m_tones.emplace_back(tone);
  return true;
}

void ToneDecoder::decodeChunk(const int16_t* chunk, int n, std::vector<DecoderEvent>* out) {
  m_rx->out = out;
  m_rx->position = m_position + n;
  const double level = levelDb(chunk, n, 1);
  // The receivers keep no pointer to the sound between calls.
  dtmf_rx(m_rx->dtmf, chunk, n);
  int16_t louder[kChunk];
  for (int i = 0; i < n; ++i) louder[i] = int16_t(std::clamp(kFskGain * int(chunk[i]), -32768, 32767));
  adsi_rx(m_rx->bell, louder, n);
  adsi_rx(m_rx->v23, louder, n);
  m_rx->keyLevel = level;
  // The averaged sound of the ring tones, each sample with the sample of
  // the chunk that completes it.
  double low[kChunk], lowPower[kChunk];
  int lowAt[kChunk];
  int lows = 0;
  for (int i = 0; i < n; ++i) {
    const double x = chunk[i];
    m_lowSum += x;
    m_lowPower += x * x;
    if (++m_lowCount < kRingDecimation) continue;
    low[lows] = m_lowSum / kRingDecimation;
    lowPower[lows] = m_lowPower;
    lowAt[lows++] = i;
    m_lowSum = m_lowPower = 0;
    m_lowCount = 0;
  }
  auto heard = [&](const ToneWatch& t, int i) {
    DecoderEvent e;
    e.kind = DecoderEvent::Tone;
    e.toneId = t.tone.id;
    e.position = m_position + i + 1;
    out->push_back(e);
  };
  for (ToneWatch& t : m_tones) {
    if (t.decimation == 1) {
      for (int i = 0; i < n; ++i) {
        const double x = chunk[i];
        if (t.feed(x, x * x)) heard(t, i);
      }
    } else {
      for (int j = 0; j < lows; ++j)
        if (t.feed(low[j], lowPower[j])) heard(t, lowAt[j]);
    }
  }
  if (m_spectrum)
    for (int i = 0; i < n; ++i) {
      m_recent.push_back(chunk[i]);
      if (++m_sinceFrame < kSpectrumHop) continue;
      m_sinceFrame = 0;
      if (m_recent.size() > size_t(kSpectrumWindow)) m_recent.erase(m_recent.begin(), m_recent.end() - kSpectrumWindow);
      if (m_framesMade++ % kFramesPerSpectrum == 0)
        m_analyzer.analyze(m_recent.data(), int(m_recent.size()), 1, kDecoderRate, &m_frame, false);
      DecoderEvent e;
      e.kind = DecoderEvent::Spectrum;
      e.position = m_position + i + 1;
      e.peak1 = m_frame.peak1;
      e.peak2 = m_frame.peak2;
      e.levelDb = m_frame.levelDb;
      out->push_back(e);
    }
  m_position += n;
}

void ToneDecoder::process(const int16_t* samples, int n, int stride, std::vector<DecoderEvent>* out) {
  int16_t chunk[kChunk];
  for (int at = 0; at < n; at += kChunk) {
    const int len = std::min(kChunk, n - at);
    const int16_t* piece = samples + at * stride;
    if (stride == 1) {
      decodeChunk(piece, len, out);
    } else {
      for (int i = 0; i < len; ++i) chunk[i] = piece[i * stride];
      decodeChunk(chunk, len, out);
    }
  }
}
