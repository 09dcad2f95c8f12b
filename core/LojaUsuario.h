#pragma once

#include <QSettings>
#include <memory>

// The per-user settings store: values that belong to the person logged in to
// the desktop, not to the shop's shared program folder.
inline std::unique_ptr<QSettings> lojaUsuario() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Frumento"),
                                     QStringLiteral("Frumento"));
}
