#pragma once

#include <QString>
#include <memory>
#include <optional>

class QSettings;

// The plug-in's settings in the per-user store (organisation "Quelt",
// application "tonavi"), each a decimal text.
namespace TonaviSettings {
constexpr int kMinSensitivity = 2;
constexpr int kMaxSensitivity = 20;

std::unique_ptr<QSettings> store();

struct Stored {
  std::optional<QString> sensibilidade;
  std::optional<QString> dispositivo;
  std::optional<QString> mostrarAvisos;
};
Stored read();
// Writes "MostrarAvisos", "Dispositivo" and "Sensibilidade" in that order;
// false when the store could not be written.
bool write(int mostrarAvisos, int dispositivo, int sensibilidade);

// A decimal integer; nullopt when the text is not one.
std::optional<int> parse(const QString& text);
int clampSensitivity(int value);
}  // namespace TonaviSettings
