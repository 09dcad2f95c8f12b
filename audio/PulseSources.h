#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the sound server knows of an input and Qt does not show: the sound
// card behind it, and whether it only repeats an output.
struct PulseSourceInfo {
  QByteArray name;  // the server's name, Qt's device id
  QString description;
  QString alsaCard;  // "hw:0"; empty when no ALSA card is behind it
  bool monitor = false;
  int channels = 0;
};

// The server's inputs; empty when it cannot be reached within the time.
QList<PulseSourceInfo> pulseSources(int timeoutMs = 2000);
