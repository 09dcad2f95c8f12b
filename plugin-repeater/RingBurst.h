#pragma once

#include <deque>

// The shape of a ring on a line's level: a burst that rises well above the
// quiet before it and falls back within the longest ring of a cadence. A
// ring tone or a run of ring frames heard inside such a burst makes it a
// ring, counted when the burst ends; a sound that stays (mains hum, music)
// or that did not rise from quiet is never one, whatever its frequency and
// level.
class RingBurst {
 public:
  enum class Heard { Nothing, Tone, Frames };

  // How far a ring's burst stands above the quiet before it, and how far
  // its level falls from the burst's loudest when it ends (dB).
  static constexpr double kRiseDb = 10;
  // The quiet before a burst: the quietest level of this much sound.
  static constexpr int kQuietMs = 600;
  // Longer than the ring of any cadence (2 s in the longest).
  static constexpr int kLongestRingMs = 3000;

  // A level event: `db` the line's level, `ms` the sound it stands for.
  // What made the burst that has just ended a ring, or Nothing.
  Heard level(double db, int ms);
  // A ring tone or a run of ring frames: taken inside a burst only.
  void heard(Heard how);
  // A burst began with the last level event.
  bool began() const { return m_began; }
  bool inBurst() const { return m_inBurst; }
  // Everything forgotten (a start of capture).
  void reset();

 private:
  struct Past {
    double db;
    int ms;
  };
  std::deque<Past> m_past;  // the levels before the current one, newest last
  int m_pastMs = 0;
  bool m_inBurst = false;
  bool m_began = false;
  double m_loudest = 0;
  int m_burstMs = 0;
  Heard m_heard = Heard::Nothing;
};
