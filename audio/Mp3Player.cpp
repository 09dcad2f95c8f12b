/*
 * Plays one MP3 file on the default output by having a QAudioSink pull 16-bit PCM from a Feed
 * device that reads straight from the decoder. Every play from Stopped rewinds the decoder and
 * builds a new Feed and sink, and releaseOutput deletes both. The end of the sound is found in two
 * steps. The sink goes idle once the decoder has reached its end or the Feed has failed, and then
 * a single-shot timer waits out what is still to be heard before calling stop(). setState emits
 * stateChanged only on a real change.
 */
#include "audio/Mp3Player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>

// What the output pulls: the decoder's sound, straight from the file.
class Mp3Player::Feed : public QIODevice {
 public:
  // The device opens itself at construction so the sink can pull as soon as it is started, and
  // being sequential it offers no size or seeking.
  explicit Feed(Mp3Decoder* decoder) : m_decoder(decoder) { QIODevice::open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  bool failed() const { return m_failed; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    // After one fault it keeps returning 0, so the sink sees no more data and goes idle exactly as
    // at the end of the file.
    if (m_failed) return 0;
    const qint64 n = m_decoder->read(data, max);
    // A fault ends the sound as the end of the file would.
    if (n < 0) m_failed = true;
    return n < 0 ? 0 : n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  Mp3Decoder* m_decoder;
  bool m_failed = false;
};

namespace {

void setPlayWhy(QString* why, const QString& text) {
  if (why) *why = text;
}

}  // namespace

Mp3Player::Mp3Player(QObject* parent) : QObject(parent) {
  m_endTimer.setSingleShot(true);
  // When the timer fires, stop() releases the output and returns the player to Stopped at position
  // 0.
  connect(&m_endTimer, &QTimer::timeout, this, [this] { stop(); });
}

// The decoder member closes its own file in its destructor, so only the output is released here.
Mp3Player::~Mp3Player() { releaseOutput(); }

bool Mp3Player::open(const QString& path, QString* why) {
  // Closing first means a failed open leaves the player Closed with nothing loaded.
  close();
  if (!m_decoder.open(path, why)) return false;
  setState(State::Stopped);
  return true;
}

void Mp3Player::close() {
  m_endTimer.stop();
  releaseOutput();
  m_decoder.close();
  m_heldPosition = 0;
  setState(State::Closed);
}

bool Mp3Player::play(QString* why) {
  switch (m_state) {
    case State::Closed:
      setPlayWhy(why, QStringLiteral("nenhum arquivo aberto"));
      return false;
    case State::Playing:
      return true;
    case State::Paused:
      // Paused is reached only from Playing, so a sink exists here. An underrun reported on resume
      // is not treated as a failure.
      m_sink->resume();
      if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        setPlayWhy(why, QStringLiteral("a saída de som parou"));
        stop();
        return false;
      }
      setState(State::Playing);
      // Everything was handed over before the pause: only the rest remains to be heard.
      if (allHandedOver()) m_endTimer.start(remainingMs());
      return true;
    case State::Stopped:
      break;
  }
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    setPlayWhy(why, QStringLiteral("não há saída de som"));
    return false;
  }
  QAudioFormat format;
  format.setSampleRate(m_decoder.sampleRate());
  format.setChannelCount(m_decoder.channels());
  format.setSampleFormat(QAudioFormat::Int16);
  // There is no resampling: the device must take the file's own rate and channel count. A 22050 Hz
  // file on a device without 22050 Hz is refused here.
  if (!device.isFormatSupported(format)) {
    setPlayWhy(why,
               QStringLiteral("a saída de som %1 não toca %2 Hz").arg(device.description()).arg(format.sampleRate()));
    return false;
  }
  // A previous play may have read the decoder to its end, so it starts over at the first sample.
  if (!m_decoder.rewind()) {
    setPlayWhy(why, QStringLiteral("%1 está danificado").arg(m_decoder.fileName()));
    return false;
  }
  m_feed = new Feed(&m_decoder);
  m_sink = new QAudioSink(device, format, this);
  // The connection is queued, so the slot runs later from the event loop; hence the sender check
  // there.
  connect(m_sink, &QAudioSink::stateChanged, this, &Mp3Player::outputStateChanged, Qt::QueuedConnection);
  m_sink->start(m_feed);
  // start() can fail at once, which shows either as a stopped sink or as an open or fatal error.
  if (m_sink->state() == QAudio::StoppedState || m_sink->error() == QAudio::OpenError ||
      m_sink->error() == QAudio::FatalError) {
    setPlayWhy(why, QStringLiteral("a saída de som %1 não abriu").arg(device.description()));
    releaseOutput();
    return false;
  }
  setState(State::Playing);
  return true;
}

bool Mp3Player::pause() {
  if (m_state == State::Paused) return true;
  if (m_state != State::Playing) return false;
  m_endTimer.stop();
  // While paused, position() returns this held value instead of asking the sink.
  m_heldPosition = position();
  m_sink->suspend();
  setState(State::Paused);
  return true;
}

bool Mp3Player::stop() {
  if (m_state == State::Closed) return false;
  m_endTimer.stop();
  releaseOutput();
  m_heldPosition = 0;
  setState(State::Stopped);
  return true;
}

bool Mp3Player::allHandedOver() const { return m_decoder.atEnd() || m_feed->failed(); }

// For example, a duration of 180000 and a position of 178500 give 1500 ms. A position past the end
// gives 0, and anything over 5000 is cut to 5000.
int Mp3Player::remainingMs() const { return int(std::clamp<qint64>(duration() - position(), 0, 5000)); }

qint64 Mp3Player::position() const {
  if (m_state == State::Paused) return m_heldPosition;
  if (m_state != State::Playing || !m_sink) return 0;
  // Each play starts a new sink whose processed time counts from zero, matching the rewound
  // decoder; qMin keeps the position from passing the file's length.
  return qMin(duration(), m_sink->processedUSecs() / 1000);
}

void Mp3Player::setState(State state) {
  // Repeated calls with the same state emit nothing.
  if (state == m_state) return;
  m_state = state;
  emit stateChanged(state);
}

void Mp3Player::releaseOutput() {
  if (m_sink) {
    // The player is disconnected first so stopping and deleting the sink signals nothing more to
    // it; calls already queued are caught by the sender check.
    m_sink->disconnect(this);
    m_sink->stop();
    delete m_sink;
    m_sink = nullptr;
  }
  // The feed goes after the sink, which reads from it until stopped.
  delete m_feed;
  m_feed = nullptr;
}

void Mp3Player::outputStateChanged() {
  // Queued: the output this came from may be gone already.
  if (!m_sink || sender() != m_sink || m_state != State::Playing) return;
  const QAudio::State output = m_sink->state();
  if (output == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
    // The output went away under us (device unplugged, server gone).
    stop();
    return;
  }
  // Idle before everything is handed over is only a passing underrun and is ignored. Idle after it
  // means the sink ran dry at the end, and the timer lets the buffered tail play out. A timer
  // already running is not restarted.
  if (output == QAudio::IdleState && allHandedOver() && !m_endTimer.isActive()) m_endTimer.start(remainingMs());
}
