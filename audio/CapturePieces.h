#pragma once

#include <QByteArray>

#include "audio/AudioSource.h"

// The pieces a sound server hands over, made into whole frames for a
// source's data callback: a piece may end inside a frame, and the rest of
// that frame waits for the next piece. A hole is sound the server lost: it
// goes on as a piece without data, in whole frames.
class CapturePieces {
 public:
  CapturePieces(int frameBytes, AudioSource::DataFn data) : m_frame(frameBytes), m_data(std::move(data)) {}
  // `data` null: `bytes` of sound were lost.
  void take(const char* data, qint64 bytes);

 private:
  qint64 m_frame;
  AudioSource::DataFn m_data;
  QByteArray m_pending;
};
