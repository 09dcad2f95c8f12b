/*
 * Reads a lock key's state from the brightness files of the LED folders whose names end in "::"
 * and the function, and folds them into one answer. No readable folder gives an empty optional,
 * and any lit one gives true.
 */
#include "platform/LockKeys.h"

#include <QDir>
#include <QFile>

namespace LockKeys {

std::optional<bool> ledState(const QString& function, const QString& root) {
  const QStringList leds = QDir(root).entryList({QStringLiteral("*::") + function}, QDir::Dirs | QDir::System);
  std::optional<bool> state;
  for (const QString& led : leds) {
    QFile f(root + u'/' + led + QStringLiteral("/brightness"));
    if (!f.open(QIODevice::ReadOnly)) continue;
    bool ok = false;
    const int v = QString::fromLatin1(f.readAll()).trimmed().toInt(&ok);
    // A file that does not hold a number is skipped, not counted as off.
    if (!ok) continue;
    // Several keyboards: the lock is on when any of them shows it.
    state = state.value_or(false) || v > 0;
  }
  return state;
}

std::optional<bool> capsLock() { return ledState(QStringLiteral("capslock")); }
std::optional<bool> scrollLock() { return ledState(QStringLiteral("scrolllock")); }

}  // namespace LockKeys
