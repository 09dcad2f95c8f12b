#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

struct mpg123_handle_struct;

// Reads an MP3 file as 16-bit PCM at the file's own rate and channel count,
// through libmpg123. A file that holds no MPEG audio frame is refused when
// it is opened, not while it plays.
class Mp3Decoder {
 public:
  Mp3Decoder() = default;
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Closes what was open. False with the reason when the file is missing,
  // unreadable or not MPEG audio.
  bool open(const QString& path, QString* why = nullptr);
  void close();
  bool isOpen() const { return m_handle != nullptr; }
  QString fileName() const { return m_fileName; }

  int sampleRate() const { return m_rate; }
  int channels() const { return m_channels; }
  // Samples per channel in the whole file, and its length.
  qint64 frames() const { return m_frames; }
  qint64 durationMs() const;

  // Up to `bytes` of interleaved 16-bit PCM, whole samples only: 0 at the
  // end of the file, -1 on a fault (with the reason).
  qint64 read(char* data, qint64 bytes, QString* why = nullptr);
  bool atEnd() const { return m_atEnd; }
  // Back to the first sample.
  bool rewind();

  // The whole file at once.
  static bool decodeFile(const QString& path, std::vector<int16_t>* samples, int* rate, int* channels,
                         QString* why = nullptr);

 private:
  mpg123_handle_struct* m_handle = nullptr;
  int m_fd = -1;
  QString m_fileName;
  int m_rate = 0;
  int m_channels = 0;
  qint64 m_frames = 0;
  bool m_atEnd = false;
};
