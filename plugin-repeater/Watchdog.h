#pragma once

#include <QString>
#include <array>

// The one-second watchdog of the three line pairs. A pair counts while it
// has a sound device and its detector runs; every spectrum event of the
// pair's decoders sets its counter back to 0. When a counter passes 30, the
// watchdog stops and names the failing pair: the first pair whose counter
// passed 20, which need not be the one that passed 30.
class Watchdog {
 public:
  static constexpr int kLimit = 30;
  static constexpr int kNameLimit = 20;

  struct Pair {
    QString deviceName;
    bool detectorActive = false;
  };

  // The counters live in the program-wide values; the watchdog and the
  // pairs' decoder events share them.
  explicit Watchdog(std::array<int*, 3> counters) : m_counters(counters) {}

  // One second. True when the program must be restarted; *failure then
  // holds the text of the watchdog log.
  bool tick(const std::array<Pair, 3>& pairs, QString* failure);
  bool stopped() const { return m_stopped; }

  static QString failureText(int pair, const QString& deviceName);

 private:
  std::array<int*, 3> m_counters;
  bool m_stopped = false;
};
