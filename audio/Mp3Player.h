#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "audio/Mp3Decoder.h"

class QAudioSink;
class QIODevice;

// Plays one MP3 file on the default sound output: open, play, pause, stop
// (back to the start) and close. Every fault (no such file, a damaged one,
// no sound output) comes back as false with its reason; nothing throws.
// Lives on a thread with an event loop, which feeds the output.
class Mp3Player : public QObject {
  Q_OBJECT
 public:
  enum class State { Closed, Stopped, Playing, Paused };
  Q_ENUM(State)

  explicit Mp3Player(QObject* parent = nullptr);
  ~Mp3Player() override;

  // Closes what was open first; the file is then ready, stopped at its start.
  bool open(const QString& path, QString* why = nullptr);
  void close();
  // From the start when stopped, from where it was when paused.
  bool play(QString* why = nullptr);
  bool pause();
  // Stops and goes back to the start.
  bool stop();

  State state() const { return m_state; }
  QString fileName() const { return m_decoder.fileName(); }
  // Milliseconds: how much of the file has been heard, and its whole length.
  qint64 position() const;
  qint64 duration() const { return m_decoder.durationMs(); }

 signals:
  void stateChanged(Mp3Player::State state);

 private:
  void setState(State state);
  void releaseOutput();
  void outputStateChanged();
  // Whether the output has had the whole file (or all of it that could be read).
  bool allHandedOver() const;
  // What is still to be heard once everything is handed over, at most 5 s.
  int remainingMs() const;

  class Feed;

  Mp3Decoder m_decoder;
  QAudioSink* m_sink = nullptr;
  Feed* m_feed = nullptr;
  State m_state = State::Closed;
  qint64 m_heldPosition = 0;  // while paused
  // The output runs dry before the last of the sound is heard.
  QTimer m_endTimer;
};
