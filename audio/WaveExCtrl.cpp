/*
 * Gathers the interleaved 16-bit sound of one capture into buffers of a fixed number of frames and
 * hands each full buffer, with a running frame position, to every attached consumer. StartRecord
 * finds the input by name, opens it, sizes the buffer, tells the consumers a capture is starting
 * and only then starts the source, whose data callback is onData; a null data pointer marks lost
 * frames, which onGap reports after flushing what was gathered. End and error reports from the
 * source are queued to this object's thread and dropped once the shared alive flag is cleared by
 * StopRecord, a later StartRecord or the destructor. The consumer list is guarded by a mutex,
 * since attach and detach run on the window thread while buffers go out on the capture thread.
 */
#include "audio/WaveExCtrl.h"

#include <QMetaObject>
#include <algorithm>
#include <cstring>

#include "audio/ToneDecoder.h"

bool RecordFormat::SelectFormat(int code) {
  // Any other code is refused and the current code stays.
  if (code != 6 && code != 7) return false;
  m_code = code;
  return true;
}

// Code 6 gives one channel; the only other storable code, 7, gives two.
AudioFormat RecordFormat::format() const { return {kDecoderRate, m_code == 6 ? 1 : 2}; }

WaveExCtrl::WaveExCtrl(AudioBackend* backend, QObject* parent) : QObject(parent), m_backend(backend) {}

WaveExCtrl::~WaveExCtrl() {
  if (m_source) m_source->stop();
  // Clearing the flag makes end or error reports already queued by the source do nothing.
  if (m_alive) *m_alive = false;
}

QStringList WaveExCtrl::deviceNames() {
  m_backend->setFormat(m_format.format());
  QStringList out;
  for (const AudioDeviceInfo& d : m_backend->devices())
    if (d.canRecord) out << d.name;
  return out;
}

int WaveExCtrl::frameCount() const {
  // Example: 2048 bytes on stereo give 2048 / 4 = 512 frames, on mono 1024; the floor of 32 frames
  // keeps a tiny setting usable. The divisor reads m_running, so it must already hold the new
  // format.
  const int bytes = m_bufferBytes > 0 ? m_bufferBytes : 2048;
  return std::max(32, bytes / (2 * m_running.channels));
}

bool WaveExCtrl::StartRecord(int) {
  // A second start while recording succeeds without reopening anything.
  if (m_recording) return true;
  m_busy = true;
  m_error.clear();
  auto fail = [this](const QString& why) {
    m_error = why;
    m_busy = false;
    return false;
  };
  const AudioFormat format = m_format.format();
  // As in deviceNames, the format is set before the inputs are listed.
  if (!m_backend->setFormat(format))
    return fail(QStringLiteral("o dispositivo não grava %1 Hz com %2 canais").arg(format.rate).arg(format.channels));
  const QList<AudioDeviceInfo> devices = m_backend->devices();
  m_deviceId = -1;
  // Both names are trimmed before comparing; the first match wins, and its index in the backend's
  // list becomes m_deviceId.
  for (int i = 0; i < devices.size(); ++i)
    if (devices[i].name.trimmed() == m_deviceName.trimmed()) {
      m_deviceId = i;
      break;
    }
  if (m_deviceId < 0) return fail(QStringLiteral("dispositivo de áudio não encontrado: %1").arg(m_deviceName));
  QString why;
  m_source = m_backend->open(m_deviceId, &why);
  if (!m_source) return fail(why);

  m_running = format;
  m_frames = frameCount();
  m_buffer.assign(size_t(m_frames) * size_t(format.channels), 0);
  m_filled = 0;
  m_position = 0;
  {
    std::lock_guard<std::mutex> g(m_consumersLock);
    // The source is not started yet, so every consumer hears captureStarting before any buffer can
    // arrive.
    for (AudioConsumer* c : m_consumers) c->captureStarting(format);
  }
  // A flag left by an earlier capture is cleared, so its late reports cannot end this one.
  if (m_alive) *m_alive = false;
  m_alive = std::make_shared<std::atomic<bool>>(true);
  auto alive = m_alive;
  // Called from the source's threads; the report runs on this object's thread and only while this
  // capture's flag is still set.
  auto post = [this, alive](const QString& reason) {
    QMetaObject::invokeMethod(
        this,
        [this, alive, reason] {
          if (*alive) ended(reason);
        },
        Qt::QueuedConnection);
  };
  m_source->setEndFn([this, post] {
    // The rest of the sound is worth decoding too.
    flush();
    post(QString());
  });
  // On failure the source is dropped and the capture stays off.
  if (!m_source->start([this](const char* data, qint64 bytes) { onData(data, bytes); }, post, &why)) {
    m_source.reset();
    return fail(why);
  }
  m_recording = true;
  m_busy = false;
  return true;
}

void WaveExCtrl::flush() {
  if (m_filled == 0) return;
  std::lock_guard<std::mutex> g(m_consumersLock);
  for (AudioConsumer* c : m_consumers) c->captureBuffer(m_buffer.data(), m_filled, m_running, m_position);
  m_position += m_filled;
  m_filled = 0;
}

void WaveExCtrl::onGap(qint64 frames) {
  // The sound before the gap goes first, so that every consumer hears it
  // in order.
  flush();
  std::lock_guard<std::mutex> g(m_consumersLock);
  for (AudioConsumer* c : m_consumers) c->captureGap(frames, m_running, m_position);
  m_position += frames;
}

void WaveExCtrl::onData(const char* data, qint64 bytes) {
  const int channels = m_running.channels;
  // Only whole frames count: 4100 bytes on stereo give 1025 frames.
  qint64 frames = bytes / (2 * channels);
  if (!data) {
    if (frames > 0) onGap(frames);
    return;
  }
  const char* at = data;
  while (frames > 0) {
    // The take never overruns the buffer: with 512 frames, 500 filled and 100 arriving, 12
    // complete the buffer, which goes out, and the other 88 start the next one.
    const int take = int(std::min<qint64>(frames, m_frames - m_filled));
    std::memcpy(m_buffer.data() + size_t(m_filled) * channels, at, size_t(take) * 2 * channels);
    m_filled += take;
    at += size_t(take) * 2 * channels;
    frames -= take;
    if (m_filled == m_frames) {
      std::lock_guard<std::mutex> g(m_consumersLock);
      for (AudioConsumer* c : m_consumers) c->captureBuffer(m_buffer.data(), m_frames, m_running, m_position);
      m_position += m_frames;
      m_filled = 0;
    }
  }
}

void WaveExCtrl::ended(const QString& why) {
  // Reports arriving after StopRecord find m_recording false and do nothing.
  if (!m_recording) return;
  m_source->stop();
  m_source.reset();
  m_recording = false;
  m_busy = false;
  // An empty reason marks a normal end and keeps the error cleared by StartRecord.
  if (!why.isEmpty()) m_error = why;
  emit OnRecordDone();
}

void WaveExCtrl::StopRecord() {
  if (!m_recording) return;
  m_busy = true;
  if (m_alive) *m_alive = false;
  m_source->stop();
  m_source.reset();
  m_recording = false;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Busy is cleared only if no new capture started before this queued call ran.
        if (!m_recording) m_busy = false;
        emit OnRecordDone();
      },
      Qt::QueuedConnection);
}

void WaveExCtrl::attach(AudioConsumer* consumer) {
  std::lock_guard<std::mutex> g(m_consumersLock);
  // A consumer attached twice still hears each buffer once.
  if (std::find(m_consumers.begin(), m_consumers.end(), consumer) != m_consumers.end()) return;
  // Joining a running capture starts from its next buffer.
  if (m_recording) consumer->captureStarting(m_running);
  m_consumers.push_back(consumer);
}

void WaveExCtrl::detach(AudioConsumer* consumer) {
  std::lock_guard<std::mutex> g(m_consumersLock);
  m_consumers.erase(std::remove(m_consumers.begin(), m_consumers.end(), consumer), m_consumers.end());
}
