#pragma once

#include <QSettings>
#include <memory>

// The per-user settings store of the program (the registry of the original).
inline std::unique_ptr<QSettings> lojaUsuario() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Frumento"),
                                     QStringLiteral("Frumento"));
}
