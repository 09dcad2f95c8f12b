#pragma once

#include <QString>
#include <array>

// The one-second watchdog of the three line pairs. A pair counts while it
// has a sound device and its detector runs; every spectrum event of the
// pair's decoders sets its counter back to 0. When a counter passes 30, the
// program is restarted and the watchdog stops; the log names the first pair
// whose counter passed 20, which need not be the one that passed 30. While
// another pair has a call in progress, the silent pairs only have their
// capture started again, so that a restart never cuts a call: their
// counters start again and the watchdog goes on.
class Watchdog {
 public:
  static constexpr int kLimit = 30;
  static constexpr int kNameLimit = 20;

  struct Pair {
    QString deviceName;
    bool detectorActive = false;
    // A recording is open or a caller is shown on one of its lines.
    bool callInProgress = false;
  };

  enum class Action { None, RestartCapture, RestartProgram };

  // The counters live in the program-wide values; the watchdog and the
  // pairs' decoder events share them.
  explicit Watchdog(std::array<int*, 3> counters) : m_counters(counters) {}

  // One second. RestartProgram: *failure holds the text of the watchdog
  // log. RestartCapture: *silent marks the pairs whose capture is to start
  // again, and their counters are back at 0.
  Action tick(const std::array<Pair, 3>& pairs, QString* failure, std::array<bool, 3>* silent = nullptr);
  bool stopped() const { return m_stopped; }

  static QString failureText(int pair, const QString& deviceName);

 private:
  std::array<int*, 3> m_counters;
  bool m_stopped = false;
};
