#pragma once

#include <array>
#include <cstdint>

// Butterworth band-pass of the recordings: a high-pass at the lower edge
// and a low-pass at the upper edge, each of order kOrder, designed for the
// sample rate in use. An edge at or above the Nyquist frequency has nothing
// to cut and is left out (at 8000 Hz only the high-pass remains).
class BandPass {
 public:
  static constexpr int kOrder = 4;
  static constexpr double kLowEdge = 600.0;
  static constexpr double kHighEdge = 4000.0;

  void design(int sampleRate, double lowEdge = kLowEdge, double highEdge = kHighEdge);
  void reset();
  double process(double x);
  // Lets states that have decayed to almost nothing go to zero.
  void flushTiny();

 private:
  struct Section {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
  };
  std::array<Section, kOrder> m_section{};
  int m_sections = 0;
};

// The balance and gain stage of a recording of lines 3-6, fed by the
// band-pass. Off, the sound passes untouched. On, the stage applies its gain
// but lowers it at once where the peaks would pass about -3 dBFS, and gives
// it back slowly (automatic gain). Runs on the capture thread: no locks, no
// allocation.
class RecordingAmplifier {
 public:
  // Gain in hundredths of a multiplier: the slider's 2 gives 109, about the design's "amplify 1".
  static int gainFor(int position);
  // Where the peaks are held: -3 dBFS.
  static constexpr double kPeakTarget = 23197.0;

  // Takes effect from the next sample, with the filter and follower at rest.
  void configure(int sampleRate, bool on, int gain);
  bool isOn() const { return m_on; }
  void reset();

  // n samples taken every `stride` values of `in`, written one after the
  // other to `out` (which may be `in` when stride is 1).
  void process(const int16_t* in, int n, int stride, int16_t* out);

 private:
  BandPass m_filter;
  bool m_on = false;
  double m_maxGain = 1.0;
  double m_envelope = 0.0;
  double m_release = 0.0;  // per-sample decay of the envelope
};
