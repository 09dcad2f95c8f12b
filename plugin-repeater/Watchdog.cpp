/*
 * Counts seconds without decoder events for each pair in the shared counters. Each tick decides
 * whether nothing happens, silent pairs restart their capture, or the program restarts; after a
 * restart decision the watchdog stays stopped.
 */
#include "plugin-repeater/Watchdog.h"

QString Watchdog::failureText(int pair, const QString& deviceName) {
  static const char* const names[] = {"Linhas 1 e 2", "Linhas 3 e 4", "Linhas 5 e 6"};
  return QStringLiteral("Falha no detector [%1] -> ").arg(QLatin1String(names[pair])) + deviceName;
}

Watchdog::Action Watchdog::tick(const std::array<Pair, 3>& pairs, QString* failure, std::array<bool, 3>* silent) {
  if (m_stopped) return Action::None;
  std::array<bool, 3> over{};
  bool anyOver = false;
  for (int i = 0; i < 3; ++i) {
    if (!pairs[i].deviceName.isEmpty() && pairs[i].detectorActive) ++*m_counters[i];
    // The counter must pass kLimit: a counter at 30 becomes 31 on this tick and counts as over.
    over[i] = *m_counters[i] > kLimit;
    anyOver = anyOver || over[i];
  }
  if (!anyOver) return Action::None;
  bool callElsewhere = false;
  // Only pairs that are not over count as holding a call elsewhere.
  for (int i = 0; i < 3; ++i) callElsewhere = callElsewhere || (!over[i] && pairs[i].callInProgress);
  if (callElsewhere) {
    for (int i = 0; i < 3; ++i)
      if (over[i]) *m_counters[i] = 0;
    if (silent) *silent = over;
    return Action::RestartCapture;
  }
  m_stopped = true;
  for (int i = 0; i < 3; ++i)
    if (*m_counters[i] > kNameLimit) {
      *failure = failureText(i, pairs[i].deviceName);
      break;
    }
  return Action::RestartProgram;
}
