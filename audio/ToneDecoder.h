#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/Spectrum.h"

// The telephone-tone decoder of one line, free of threads and windows: fed
// with the sound of one channel at 8000 Hz, it reports DTMF keys (with
// A to D), FSK caller records (Bell 202 and V.23/ETSI), the custom tones it
// was asked to watch for, and, every 20 ms of sound, a spectrum frame of the
// last 128 ms (made every 80 ms) with its level and its two strongest
// frequencies. Events come
// out in the order they are found; their position is the number of samples
// of the channel before the point where they were found.

constexpr int kDecoderRate = 8000;

// A tone to watch for. A tone is heard when every frequency given (0: not
// used) stands at `levelDb` or louder and the tone carries most of the
// sound, for at least `minOnMs`; a frequency below 100 Hz is a ring's and is
// taken anywhere within 25 % of it (20 Hz: 15 to 25 Hz). A tone that needs
// a pause (`minOffMs` above 0) is reported once per hearing and heard again
// only after at least `minOffMs` without it; one that needs none is
// reported again after every further `minOnMs` while it lasts, so a steady
// tone (a dial tone) reads as the same tone heard again and again.
struct CustomTone {
  int id = 0;
  int minOnMs = 0;
  int minOffMs = 0;
  double freq1 = 0;
  double freq2 = 0;
  double levelDb = -20;
};

struct CallerRecord {
  QString name;
  QString callerNumber;
  QString calledNumber;
  QString dateTime;  // "dd/MM HH:mm" as the record carries it (no year)
};

struct DecoderEvent {
  enum Kind { Dtmf, CallerId, Tone, Spectrum };
  Kind kind = Dtmf;
  qint64 position = 0;
  int key = 0;     // Dtmf: the key's character
  int toneId = 0;  // Tone
  CallerRecord caller;
  double peak1 = 0;  // Spectrum
  double peak2 = 0;
  // Spectrum: the frame's level; Dtmf: the level of the sound the key was
  // found in.
  double levelDb = kSilenceDb;
};

class ToneDecoder {
 public:
  ToneDecoder();
  ~ToneDecoder();
  ToneDecoder(const ToneDecoder&) = delete;
  ToneDecoder& operator=(const ToneDecoder&) = delete;

  // Back to the first sample: receivers emptied, position 0; tones kept.
  void reset();
  void setSpectrumConversion(bool on) { m_spectrum = on; }
  void clearCustomTones();
  // False for a tone without any frequency.
  bool addCustomTone(const CustomTone& tone);

  // n samples of the channel, taken every `stride` values (interleaved
  // frames).
  void process(const int16_t* samples, int n, int stride, std::vector<DecoderEvent>* out);
  // n samples of the channel were lost: the receivers go on with the sound
  // after them as if it followed on, so that a key cut by the gap is still
  // one key, and the positions count the samples lost.
  void skip(qint64 n) { m_position += n; }
  // The last spectrum frame (made only while spectrum conversion is on).
  const SpectrumFrame& lastFrame() const { return m_frame; }
  qint64 position() const { return m_position; }

 private:
  struct Receivers;
  struct ToneWatch;
  void decodeChunk(const int16_t* chunk, int n, std::vector<DecoderEvent>* out);

  std::unique_ptr<Receivers> m_rx;
  std::vector<ToneWatch> m_tones;
  SpectrumAnalyzer m_analyzer;
  SpectrumFrame m_frame;
  bool m_spectrum = false;
  std::vector<int16_t> m_recent;  // the sound of the next spectrum frame
  int m_sinceFrame = 0;
  qint64 m_framesMade = 0;
  // The sound averaged for the ring tones: the sum and the squares so far.
  double m_lowSum = 0, m_lowPower = 0;
  int m_lowCount = 0;
  qint64 m_position = 0;
};

// The fields of a received caller message, as one of the two FSK standards
// carries them; false for a message that is not a caller record.
bool parseCallerMessage(int standard, const uint8_t* msg, int len, CallerRecord* out);
