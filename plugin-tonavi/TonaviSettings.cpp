/*
 * Keeps the plug-in's three settings as decimal text in a per-user native store and turns text
 * back into a bounded number. Each call to read or write opens its own store through store(), so
 * nothing is held between calls.
 */
#include "plugin-tonavi/TonaviSettings.h"

#include <QSettings>

namespace TonaviSettings {

std::unique_ptr<QSettings> store() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"),
                                     QStringLiteral("tonavi"));
}

Stored read() {
  const auto store = TonaviSettings::store();
  QSettings& s = *store;
  Stored out;
  // An absent key gives nullopt rather than an empty text, so a missing setting is told apart from
  // a blank one.
  auto get = [&s](const char* key) -> std::optional<QString> {
    const QString k = QString::fromLatin1(key);
    if (!s.contains(k)) return std::nullopt;
    return s.value(k).toString();
  };
  out.sensibilidade = get("Sensibilidade");
  out.dispositivo = get("Dispositivo");
  out.mostrarAvisos = get("MostrarAvisos");
  return out;
}

bool write(int mostrarAvisos, int dispositivo, int sensibilidade) {
  const auto store = TonaviSettings::store();
  QSettings& s = *store;
  // A read-only store is left untouched and the call returns false.
  if (!s.isWritable()) return false;
  s.setValue(QStringLiteral("MostrarAvisos"), QString::number(mostrarAvisos));
  s.setValue(QStringLiteral("Dispositivo"), QString::number(dispositivo));
  s.setValue(QStringLiteral("Sensibilidade"), QString::number(sensibilidade));
  // Flushed before the status check, so a failed write shows up as false.
  s.sync();
  return s.status() == QSettings::NoError;
}

std::optional<int> parse(const QString& text) {
  bool ok = false;
  // Trimmed first, so " 7 " gives 7, while "7a" gives nullopt.
  const int v = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return v;
}

// Bounds to 2..20: 25 gives 20, 1 gives 2.
int clampSensitivity(int value) { return qBound(kMinSensitivity, value, kMaxSensitivity); }
}  // namespace TonaviSettings
