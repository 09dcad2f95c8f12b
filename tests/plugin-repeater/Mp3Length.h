#pragma once

// The length of an MP3 file in seconds, read from its MPEG-2 layer III
// frame headers alone (no decoder): the independent measure of how much
// sound a recording holds. Negative when the file is not a clean run of
// frames.

#include <QFile>
#include <QString>

inline double mp3Seconds(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray b = f.readAll();
  auto byte = [&b](qsizetype i) { return quint8(b[i]); };
  static const int kRatesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kSampleRatesV2[] = {22050, 24000, 16000};
  qsizetype pos = 0;
  double seconds = 0;
  while (pos + 4 <= b.size()) {
    if (byte(pos) != 0xFF || (byte(pos + 1) & 0xF0) != 0xF0) return -1;
    // MPEG-2 (version bits 10), layer III (01).
    if (((byte(pos + 1) >> 3) & 3) != 2 || ((byte(pos + 1) >> 1) & 3) != 1) return -1;
    const int rateIndex = byte(pos + 2) >> 4;
    const int srIndex = (byte(pos + 2) >> 2) & 3;
    if (rateIndex == 0 || rateIndex == 15 || srIndex == 3) return -1;
    const int sampleRate = kSampleRatesV2[srIndex];
    const qsizetype length = qsizetype(72) * kRatesV2[rateIndex] * 1000 / sampleRate + ((byte(pos + 2) >> 1) & 1);
    if (pos + length > b.size()) return -1;
    seconds += 576.0 / sampleRate;
    pos += length;
  }
  return pos == b.size() && pos > 0 ? seconds : -1;
}

// LAME's delay and its last, padded frame: at most this much more sound.
constexpr double kMp3Slack = (1105.0 + 576.0) / 16000.0;
