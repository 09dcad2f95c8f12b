/*
 * Captures through Qt Multimedia on a thread of each source's own and lists Qt's inputs, matched
 * to the sound server's by id to find the ALSA card behind each. QtSource::start makes the
 * QAudioSource, a Sink and a silence timer on that thread through a blocking queued call, and stop
 * deletes them there the same way before ending the thread. The Sink receives the bytes and passes
 * on whole frames; the source's state, the input list and the timer report errors.
 */
#include "audio/QtAudioBackend.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "audio/PulseSources.h"

namespace {
QAudioFormat captureFormat(const AudioFormat& format) {
  QAudioFormat f;
  f.setSampleRate(format.rate);
  f.setChannelCount(format.channels);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

// Receives what the sound system records and hands it on.
qint64 nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class Sink : public QIODevice {
 public:
  Sink(AudioSource::DataFn fn, int frameBytes) : m_fn(std::move(fn)), m_frameBytes(frameBytes) {
    QIODevice::open(QIODevice::WriteOnly);
  }
  qint64 lastData() const { return m_last; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  // With 4-byte frames and 10 bytes pending, 8 go on and 2 wait; returning len tells Qt that all
  // was taken.
  qint64 writeData(const char* data, qint64 len) override {
    // Whole frames only; a part waits for the rest.
    m_last = nowMs();
    m_pending.append(data, len);
    const qint64 whole = m_pending.size() / m_frameBytes * m_frameBytes;
    if (whole > 0) {
      m_fn(m_pending.constData(), whole);
      m_pending.remove(0, whole);
    }
    return len;
  }

 private:
  AudioSource::DataFn m_fn;
  qint64 m_frameBytes;
  QByteArray m_pending;
  // Starts at construction, so the timer counts silence from the opening.
  std::atomic<qint64> m_last{nowMs()};
};

class QtSource : public AudioSource {
 public:
  QtSource(const QAudioDevice& device, int silenceLimitMs, AudioFormat format, int bufferBytes)
      : m_device(device), m_silenceLimit(silenceLimitMs), m_format(format), m_bufferBytes(bufferBytes) {}
  ~QtSource() override { stop(); }

  bool start(DataFn data, ErrorFn error, QString* why) override {
    stop();
    // The anchor lives on the new thread, so the queued calls below run there; blocking lets the
    // lambda fill the locals ok and failure by reference, and start must not be called from that
    // thread.
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("captura"));
    m_thread->start();
    m_anchor = new QObject();
    m_anchor->moveToThread(m_thread);
    bool ok = false;
    QString failure;
    QMetaObject::invokeMethod(
        m_anchor,
        [&, this] {
          m_sink = new Sink(data, 2 * m_format.channels);
          m_source = new QAudioSource(m_device, captureFormat(m_format));
          m_source->setBufferSize(
              m_bufferBytes > 0 ? m_bufferBytes : std::max(4 * 512, m_format.rate * m_format.channels * 2 * 46 / 1000));
          QObject::connect(m_source, &QAudioSource::stateChanged, m_source, [this, error](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source->error() != QAudio::NoError && !m_stopping)
              error(QStringLiteral("o dispositivo de áudio parou (erro %1)").arg(int(m_source->error())));
          });
          // Runs on the capture thread, as m_source is its context; any change of the list calls
          // it, but only the loss of this device is reported.
          QObject::connect(&m_media, &QMediaDevices::audioInputsChanged, m_source, [this, error] {
            if (!m_stopping && !QMediaDevices::audioInputs().contains(m_device))
              error(QStringLiteral("o dispositivo de áudio foi removido"));
          });
          // Qt does not report an input that goes away: it just stops sending
          // sound, which a working input never does.
          m_watch = new QTimer();
          // A 5000 ms limit checks every 1000 ms.
          m_watch->setInterval(std::min(1000, m_silenceLimit / 2));
          QObject::connect(m_watch, &QTimer::timeout, m_watch, [this, error] {
            if (!m_stopping && nowMs() - m_sink->lastData() > m_silenceLimit) {
              // Stopped so the input is reported once.
              m_watch->stop();
              error(QStringLiteral("o dispositivo de áudio não envia som"));
            }
          });
          m_watch->start();
          m_source->start(m_sink);
          // The source counts as open only when it reports no error and has not stopped right
          // after start.
          ok = m_source->error() == QAudio::NoError && m_source->state() != QAudio::StoppedState;
          if (!ok)
            failure = QStringLiteral("erro %1 ao abrir %2").arg(int(m_source->error())).arg(m_device.description());
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
      if (why) *why = failure;
      stop();
    }
    return ok;
  }

  void stop() override {
    if (!m_thread) return;
    // Raised first so the stop of the source below is not reported as an error; cleared at the end
    // so a later start reports again.
    m_stopping = true;
    QMetaObject::invokeMethod(
        m_anchor,
        [this] {
          delete m_watch;
          m_watch = nullptr;
          // On the capture thread the source is stopped before its sink goes; the anchor goes
          // last, from its own call.
          if (m_source) m_source->stop();
          delete m_source;
          m_source = nullptr;
          delete m_sink;
          m_sink = nullptr;
          delete m_anchor;
          m_anchor = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_stopping = false;
  }

 private:
  QAudioDevice m_device;
  QMediaDevices m_media;
  QThread* m_thread = nullptr;
  QObject* m_anchor = nullptr;
  QAudioSource* m_source = nullptr;
  Sink* m_sink = nullptr;
  QTimer* m_watch = nullptr;
  int m_silenceLimit;
  AudioFormat m_format;
  int m_bufferBytes;
  std::atomic<bool> m_stopping{false};
};
}  // namespace

// Replaces m_devices, so ids are positions in the latest list; an input is recordable when it
// supports the capture format, and takes the card of the server input with its id, none when the
// server cannot be listed.
QList<AudioDeviceInfo> QtAudioBackend::devices() {
  m_devices = QMediaDevices::audioInputs();
  // Qt's device id is the sound server's name of the input.
  const QList<PulseSourceInfo> server = pulseSources();
  QList<AudioDeviceInfo> out;
  for (const QAudioDevice& d : m_devices) {
    AudioDeviceInfo info{d.description(), d.isFormatSupported(captureFormat(m_format)), d.maximumChannelCount()};
    for (const PulseSourceInfo& s : server)
      if (s.name == d.id()) info.mixerCard = s.alsaCard;
    out.append(info);
  }
  nameInputsApart(&out);
  return out;
}

std::unique_ptr<AudioSource> QtAudioBackend::open(int id, QString* why) {
  QAudioDevice device;
  // -1 is the default input; an id outside the list leaves the device null and fails.
  if (id == -1)
    device = QMediaDevices::defaultAudioInput();
  else if (id >= 0 && id < m_devices.size())
    device = m_devices.at(id);
  if (device.isNull()) {
    if (why) *why = QStringLiteral("dispositivo %1 inexistente").arg(id);
    return nullptr;
  }
  return std::make_unique<QtSource>(device, m_silenceLimit, m_format, m_bufferBytes);
}
