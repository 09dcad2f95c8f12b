// Accuracy of our DTMF detector beside spandsp's dtmf_rx on the same sound
// (ours at 11025 Hz, spandsp on the same sound resampled to 8000 Hz): keys
// found of those sent, keys found that were never sent, and whole caller-ID
// bursts found exactly as sent, over sweeps of level, twist, frequency
// offset, twist with offset, tone and gap length and noise; then talk-off on
// speech made by espeak-ng and on music-like sound.
//
// With --wav FILE (16-bit mono WAV at any rate) it runs both detectors on
// that recording instead and prints the keys each found.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

#include "audio/AudioSource.h"
#include "bench/DtmfMeasure.h"
#include "plugin-tonavi/DtmfSynth.h"

namespace {
// Rate of all synthesized sound and of our detector's input; spandsp always gets the sound
// resampled to 8000 Hz.
constexpr int kRate = 11025;
// Bursts per row; Tally::text prints the exact bursts found out of this count.
constexpr int kBursts = 16;

// Caller-ID bursts as an adapter sends them: an opening mark, ten digits and
// an end mark; over the 16 bursts of a row every key is sent.
QStringList randomBursts(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> digit(0, 9);
  QStringList bursts;
  for (int b = 0; b < kBursts; ++b) {
    // The opening mark alternates: even bursts start with A, odd ones with B.
    QString s(QChar::fromLatin1("AB"[b % 2]));
    for (int i = 0; i < 10; ++i) s += QChar(u'0' + digit(rng));
    // The end mark changes every two bursts: bursts 0–1 end in C, 2–3 in D, 4–5 in #, 6–7 in *,
    // and the cycle repeats for bursts 8–15.
    s += QChar::fromLatin1("CD#*"[(b / 2) % 4]);
    bursts << s;
  }
  return bursts;
}

// One row of a sweep: its label, the synthesis options, and the tone and gap lengths in
// milliseconds handed to dtmfBurst.
struct Case {
  QString label;
  DtmfSynthOptions options;
  int toneMs = 70;
  int gapMs = 70;
};

void header(const char* title) {
  std::printf("\n%s\n", title);
  std::printf("%-30s %5s | %-30s | %-30s\n", "condition", "keys", "ours: keys found, false, bursts",
              "spandsp: keys found, false, bursts");
  // A rule as wide as the three columns of a row.
  std::printf("%s\n", QByteArray(102, '-').constData());
}

// Running totals for one detector over a row: key counts summed from scoreDigits, and bursts whose
// found string equals the sent one.
struct Tally {
  DigitScore keys;
  int bursts = 0;
  void add(const QString& sent, const QString& found) {
    const DigitScore s = scoreDigits(sent, found);
    keys.expected += s.expected;
    keys.matched += s.matched;
    keys.falseDigits += s.falseDigits;
    // The comparison is exact, so a burst with every key found plus one extra still counts as
    // wrong.
    if (found == sent) ++bursts;
  }
  QString text() const {
    // Prints matched keys, their share of those expected, false keys and exact bursts; 190 of 192
    // keys reads as 99.0%.
    return QStringLiteral("%1 (%2%) %3 %4/%5")
        .arg(keys.matched, 4)
        .arg(100.0 * keys.matched / keys.expected, 5, 'f', 1)
        .arg(keys.falseDigits, 4)
        .arg(bursts, 2)
        .arg(kBursts);
  }
};

// Each burst on its own, with silence around, from a fresh detector.
void row(const Case& c, unsigned seed) {
  Tally ours, theirs;
  int n = 0;
  for (const QString& sent : randomBursts(seed)) {
    // 200 ms of padding before the burst and after it, so each detector starts and ends on
    // silence.
    std::vector<DtmfStep> steps{{0, 200}};
    for (const DtmfStep& s : dtmfBurst(sent, c.toneMs, c.gapMs)) steps.push_back(s);
    steps.push_back({0, 200});
    // Copies the case's options so the per-burst seed leaves the case itself unchanged.
    DtmfSynthOptions o = c.options;
    // Each burst gets its own noise seed: row seed 3 gives 300 to 315, and rows never overlap
    // because n stays below 100.
    o.seed = seed * 100 + unsigned(n++);
    const std::vector<int16_t> sound = synthesizeDtmf(steps, o);
    ours.add(sent, detectOurs(sound));
    // Both detectors hear the same synthesized sound; spandsp gets it resampled from 11025 to 8000
    // Hz.
    theirs.add(sent, detectSpandsp(resample(sound, kRate, 8000)));
  }
  std::printf("%-30s %5d | %-30s | %-30s\n", qPrintable(c.label), ours.keys.expected, qPrintable(ours.text()),
              qPrintable(theirs.text()));
}

// Both detectors on a recording of the user's own line.
int runWav(const QString& path) {
  std::vector<int16_t> samples;
  int rate = 0, channels = 0;
  QString why;
  if (!readWav(path, &samples, &rate, &why, &channels)) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
  }
  if (channels != 1) {
    std::fprintf(stderr, "%s: the recording has %d channels; give a mono one\n", qPrintable(path), channels);
    return 1;
  }
  // Each detector gets the recording at its own rate, resampled only when the file's rate differs.
  const std::vector<int16_t> at11025 = rate == kRate ? samples : resample(samples, rate, kRate);
  const std::vector<int16_t> at8000 = rate == 8000 ? samples : resample(samples, rate, 8000);
  // Length in seconds is samples over rate: 88200 samples at 44100 Hz print as 2.0 s.
  std::printf("%s: %.1f s at %d Hz\n", qPrintable(path), double(samples.size()) / rate, rate);
  std::printf("ours (sensitivity 8, 11025 Hz): %s\n", qPrintable(detectOurs(at11025)));
  std::printf("spandsp (dtmf_rx, 8000 Hz):     %s\n", qPrintable(detectSpandsp(at8000)));
  return 0;
}

// Starting options of every case: 11025 Hz, each tone at -10 dBFS peak, noise at -60 dBFS.
DtmfSynthOptions base() {
  DtmfSynthOptions o;
  o.rate = kRate;
  o.levelDbfs = -10;
  o.noiseDbfs = -60;
  return o;
}

void talkOffRow(const QString& label, const std::vector<int16_t>& sound, int rate) {
  const std::vector<int16_t> ours = rate == kRate ? sound : resample(sound, rate, kRate);
  const std::vector<int16_t> theirs = resample(sound, rate, 8000);
  const double seconds = double(sound.size()) / rate;
  // No keys are sent here, so every key found counts as talk-off; the rate is count / seconds ×
  // 60, so 3 keys in 120 s print as 1.50/min.
  const int a = int(detectOurs(ours).size());
  const int b = int(detectSpandsp(theirs).size());
  std::printf("%-34s %7.1f s | %6d %8.2f/min | %6d %8.2f/min\n", qPrintable(label), seconds, a, a / seconds * 60, b,
              b / seconds * 60);
}

std::vector<int16_t> scaled(const std::vector<int16_t>& in, double peakDbfs) {
  // Peak starts at 1, so silent input gets a finite gain and stays silent.
  int peak = 1;
  for (int16_t s : in) peak = std::max(peak, std::abs(int(s)));
  // Gain that brings the loudest sample to peakDbfs: at -6 dBFS the target is about 16423, so a
  // peak of 8192 is roughly doubled.
  const double g = 32767.0 * std::pow(10.0, peakDbfs / 20.0) / peak;
  std::vector<int16_t> out(in.size());
  // Rounds, then clamps to the 16-bit range.
  for (size_t i = 0; i < in.size(); ++i) out[i] = int16_t(std::clamp(std::lround(in[i] * g), -32768L, 32767L));
  return out;
}

// Notes of the tempered scale with harmonics, in chords or as a melody.
std::vector<int16_t> music(unsigned seed, int seconds, int voices, int harmonics, bool square) {
  std::mt19937 rng(seed);
  // Notes up to two octaves either side of 440 Hz, i.e. 110 to 1760 Hz, which covers the DTMF tone
  // frequencies.
  std::uniform_int_distribution<int> note(-24, 24);
  std::uniform_int_distribution<int> length(2, 8);  // in 1/16 s
  std::vector<double> out(size_t(seconds) * kRate, 0.0);
  for (int v = 0; v < voices; ++v) {
    size_t at = 0;
    while (at < out.size()) {
      const double f = 440.0 * std::pow(2.0, note(rng) / 12.0);
      // Note length in samples: 2 sixteenths give 1378 samples (125 ms) and 8 give 5512 (500 ms);
      // the last note is cut off at the end of the buffer.
      const size_t n = size_t(length(rng)) * kRate / 16;
      for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // Linear attack reaching full level at 5 ms (t × 200 = 1), then decay by e^(-3t).
        const double env = std::exp(-3.0 * t) * std::min(1.0, t * 200);
        double s = 0;
        for (int h = 1; h <= harmonics; ++h) {
          // With square set, only odd harmonics are kept, each at 1/h, as in a square wave.
          if (square && h % 2 == 0) continue;
          // A 0.3% vibrato at 5 Hz bends the pitch, so no note holds one exact frequency.
          s += std::sin(2 * M_PI * f * h * t * (1 + 0.003 * std::sin(2 * M_PI * 5 * t))) / h;
        }
        out[at + i] += env * s;
      }
      at += n;
    }
  }
  std::vector<int16_t> pcm(out.size());
  // Fixed gain before clamping; every caller passes the result through scaled(), which sets the
  // final peak.
  for (size_t i = 0; i < out.size(); ++i) pcm[i] = int16_t(std::clamp(out[i] * 6000, -32768.0, 32767.0));
  return pcm;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // --wav may stand anywhere among the arguments; the argument after it is the file, and the
  // sweeps are skipped.
  if (const qsizetype at = args.indexOf(QStringLiteral("--wav")); at >= 0) {
    if (at + 1 >= args.size()) {
      std::fprintf(stderr, "usage: dtmf_accuracy [--wav FILE]\n");
      return 2;
    }
    return runWav(args.at(at + 1));
  }
  std::printf(
      "DTMF accuracy: 16 caller-ID bursts per row (A or B, ten digits, C, D, # or *: 192 keys, every key\n"
      "sent), each burst alone with 200 ms of silence around and both tones at the row's level;\n"
      "keys found in order, false keys, and bursts found exactly as sent (any lost, extra or wrong key\n"
      "makes a wrong number). ours = this program's detector at sensitivity 8 on 11025 Hz,\n"
      "spandsp = dtmf_rx with its default settings on the same sound resampled to 8000 Hz.\n");
  std::printf(
      "Defaults: level -10 dBFS per tone (peak), no twist, no offset, 70 ms tones, 70 ms gaps,\n"
      "white noise -60 dBFS RMS.\n");
  // Each row takes the next seed, so rows differ in bursts and noise while reruns print the same
  // table.
  unsigned seed = 1;

  header("Level (per tone, peak dBFS)");
  for (double l : {-6.0, -10.0, -20.0, -30.0, -40.0, -45.0, -50.0}) {
    Case c{QStringLiteral("level %1 dBFS").arg(l), base()};
    c.options.levelDbfs = l;
    row(c, seed++);
  }
  header("Twist (high tone against low tone)");
  for (double t : {-12.0, -8.0, -6.0, -4.0, 0.0, 4.0, 6.0, 8.0, 12.0}) {
    Case c{QStringLiteral("twist %1%2 dB").arg(t > 0 ? "+" : "").arg(t), base()};
    c.options.twistDb = t;
    row(c, seed++);
  }
  header("Frequency offset (both tones)");
  for (double f : {-5.0, -3.5, -2.5, -1.5, 0.0, 1.5, 2.5, 3.5, 5.0}) {
    Case c{QStringLiteral("offset %1%2 %").arg(f > 0 ? "+" : "").arg(f), base()};
    // The offset is given in percent and stored as a fraction: 2.5 becomes 0.025.
    c.options.freqOffset = f / 100;
    row(c, seed++);
  }
  header("Twist with frequency offset (both tones)");
  for (double t : {-6.0, -4.0, 4.0, 6.0})
    for (double f : {-2.5, -1.5, 1.5, 2.5}) {
      Case c{QStringLiteral("twist %1%2 dB, offset %3%4 %").arg(t > 0 ? "+" : "").arg(t).arg(f > 0 ? "+" : "").arg(f),
             base()};
      c.options.twistDb = t;
      c.options.freqOffset = f / 100;
      row(c, seed++);
    }
  header("Tone length (gaps 70 ms)");
  for (int ms : {20, 30, 40, 50, 60, 70, 100}) {
    Case c{QStringLiteral("tone %1 ms").arg(ms), base()};
    c.toneMs = ms;
    row(c, seed++);
  }
  header("Gap length (tones 70 ms)");
  for (int ms : {10, 20, 25, 30, 40, 50, 70}) {
    Case c{QStringLiteral("gap %1 ms").arg(ms), base()};
    c.gapMs = ms;
    row(c, seed++);
  }
  header("White noise (tones -10 dBFS peak, i.e. -13 dBFS RMS each)");
  for (double n : {-50.0, -35.0, -30.0, -25.0, -20.0, -17.0, -15.0, -12.0}) {
    // SNR is the tone's -13 dBFS RMS minus the noise level: noise at -20 dBFS gives an SNR of 7
    // dB.
    Case c{QStringLiteral("noise %1 dBFS (SNR %2 dB)").arg(n).arg(-13 - n), base()};
    c.options.noiseDbfs = n;
    row(c, seed++);
  }

  std::printf("\nTalk-off: digits found where none were sent\n");
  std::printf("%-34s %9s | %6s %12s | %6s %12s\n", "sound", "length", "ours", "rate", "spandsp", "rate");
  std::printf("%s\n", QByteArray(90, '-').constData());
  const QString speech = QStringLiteral(
      "Boa noite, pizzaria. Eu queria uma pizza grande de calabresa com cebola, metade mussarela, e um refrigerante "
      "de dois litros. O endereço é rua das Flores, número cento e vinte e três, apartamento quarenta e dois, bairro "
      "Jardim América. Vocês aceitam cartão? Quanto tempo demora a entrega? Pode mandar troco para cem reais. "
      "Obrigado, até logo. Alô, alô, está me ouvindo? Um, dois, três, quatro, cinco, seis, sete, oito, nove, zero.");
  // Removed with its contents when main returns; each voice overwrites the same fala.wav.
  QTemporaryDir dir;
  int spoken = 0;
  for (const QString& voice :
       {QStringLiteral("pt-br"), QStringLiteral("pt-br+f3"), QStringLiteral("pt-br+m7"), QStringLiteral("en-us+f2")}) {
    const QString wav = dir.filePath(QStringLiteral("fala.wav"));
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-s"), QStringLiteral("160"),
                                               QStringLiteral("-w"), wav, speech});
    // Waits up to 60 s per voice; a timeout, failed start or nonzero exit skips that voice, and it
    // is not counted as spoken.
    if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) {
      std::printf("%-34s espeak-ng failed: %s\n", qPrintable(voice), qPrintable(espeak.errorString()));
      continue;
    }
    std::vector<int16_t> samples;
    int rate = 0;
    QString why;
    if (!readWav(wav, &samples, &rate, &why)) {
      std::printf("%-34s %s\n", qPrintable(voice), qPrintable(why));
      continue;
    }
    // Each voice is measured near full scale and again 11 dB lower.
    for (double peak : {-1.0, -12.0})
      talkOffRow(QStringLiteral("speech %1, peak %2 dBFS").arg(voice).arg(peak), scaled(samples, peak), rate);
    ++spoken;
  }
  // Fixed seeds keep the 120-second music clips the same on every run.
  talkOffRow(QStringLiteral("music: 3-voice chords, 6 harmonics"), scaled(music(11, 120, 3, 6, false), -1), kRate);
  talkOffRow(QStringLiteral("music: 2-voice square-ish leads"), scaled(music(12, 120, 2, 9, true), -1), kRate);
  talkOffRow(QStringLiteral("music: single sine melody"), scaled(music(13, 120, 1, 1, false), -3), kRate);
  talkOffRow(QStringLiteral("music: 5-voice pad, 3 harmonics"), scaled(music(14, 120, 5, 3, false), -1), kRate);
  // A single synthesizer step with noise raised to -10 dBFS, measured as 11025 Hz sound.
  talkOffRow(QStringLiteral("white noise -10 dBFS"),
             synthesizeDtmf({{0, 120000}},
                            [] {
                              DtmfSynthOptions o;
                              o.noiseDbfs = -10;
                              return o;
                            }()),
             kRate);
  // Fails when no espeak-ng voice could be measured, even if the music rows were printed.
  return spoken > 0 ? 0 : 1;
}
