#include "plugin-repeater/Watchdog.h"

QString Watchdog::failureText(int pair, const QString& deviceName) {
  static const char* const names[] = {"Linhas 1 e 2", "Linhas 3 e 4", "Linhas 5 e 6"};
  return QStringLiteral("Falha no detector [%1] -> ").arg(QLatin1String(names[pair])) + deviceName;
}

bool Watchdog::tick(const std::array<Pair, 3>& pairs, QString* failure) {
  if (m_stopped) return false;
  bool over = false;
  for (int i = 0; i < 3; ++i) {
    if (!pairs[i].deviceName.isEmpty() && pairs[i].detectorActive) ++*m_counters[i];
    if (*m_counters[i] > kLimit) over = true;
  }
  if (!over) return false;
  m_stopped = true;
  for (int i = 0; i < 3; ++i)
    if (*m_counters[i] > kNameLimit) {
      *failure = failureText(i, pairs[i].deviceName);
      break;
    }
  return true;
}
