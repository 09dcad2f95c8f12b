/*
 * Captures a sound-server input through libpulse's threaded main loop and lists the server's
 * inputs. PulseBackend::devices keeps the non-monitor inputs in m_sources, so an id given to open
 * is a position in the latest list; open turns it into a server name, empty for the default input,
 * and returns a PulseSource not yet started. start builds a context and a record stream on the
 * loop's thread and waits until both are ready; then streamRead hands bytes to CapturePieces while
 * a timer event checks that sound keeps coming. stop undoes it all and joins the loop thread, so
 * start can run again.
 */
#include "audio/PulseBackend.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "audio/CapturePieces.h"
#include "audio/Mixer.h"

namespace {
// Milliseconds of a monotonic clock, so setting the wall clock neither trips nor hides the silence
// watch.
qint64 nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class PulseSource : public AudioSource {
 public:
  PulseSource(QByteArray device, AudioFormat format, int bufferBytes, int silenceLimitMs)
      : m_device(std::move(device)), m_format(format), m_bufferBytes(bufferBytes), m_silenceLimit(silenceLimitMs) {}
  ~PulseSource() override { stop(); }

  bool start(DataFn data, ErrorFn error, QString* why) override {
    stop();
    m_data = std::move(data);
    m_error = std::move(error);
    // Reset before open because the state callbacks read these flags as soon as the context
    // exists.
    m_failed = false;
    m_stopping = false;
    m_ready = false;
    // Two bytes per channel of 16-bit sound, the size of one frame: 4 for stereo.
    m_pieces = std::make_unique<CapturePieces>(2 * m_format.channels, m_data);
    // Silence is counted from now; an older value would let the first watch tick report the input
    // as gone at once.
    m_last = nowMs();
    QString failure;
    if (!open(&failure)) {
      if (why) *why = failure;
      // Frees whatever open built before it failed; stop copes with a half-built source.
      stop();
      return false;
    }
    return true;
  }

  void stop() override {
    if (!m_loop) return;
    // Raised before taking the lock, so a callback holding or waiting for it reports nothing while
    // the capture ends.
    m_stopping = true;
    pa_threaded_mainloop_lock(m_loop);
    if (m_watch) pa_threaded_mainloop_get_api(m_loop)->time_free(m_watch);
    m_watch = nullptr;
    if (m_stream) {
      // The callbacks are cleared first so disconnecting cannot call back into this object.
      pa_stream_set_state_callback(m_stream, nullptr, nullptr);
      pa_stream_set_read_callback(m_stream, nullptr, nullptr);
      pa_stream_disconnect(m_stream);
      pa_stream_unref(m_stream);
      m_stream = nullptr;
    }
    if (m_context) {
      pa_context_set_state_callback(m_context, nullptr, nullptr);
      pa_context_disconnect(m_context);
      pa_context_unref(m_context);
      m_context = nullptr;
    }
    // The lock must be released before the loop is stopped, or stopping would wait on a thread
    // that is waiting for the lock.
    pa_threaded_mainloop_unlock(m_loop);
    // Joins the loop's thread: no callback runs after this.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
  }

 private:
  // Starts the loop thread, then, holding its lock, connects the context and the stream; each wait
  // releases the lock until a state callback signals. On failure it fills failure and leaves the
  // partly built objects for stop.
  bool open(QString* failure) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) return fail(failure, QStringLiteral("sem memória"));
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0) return fail(failure, QStringLiteral("sem processo de captura"));
    pa_threaded_mainloop_lock(m_loop);
    const bool ok = [&] {
      m_context = pa_context_new(api, "Frumento");
      if (!m_context) return fail(failure, QStringLiteral("sem memória"));
      pa_context_set_state_callback(m_context, &PulseSource::contextState, this);
      // The server named by the environment or the user's own, never one
      // started for this.
      if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(failure, serverError());
      for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) return fail(failure, serverError());
        pa_threaded_mainloop_wait(m_loop);
      }
      // 16-bit little-endian at the backend's rate and channels; pa_sample_spec_valid rejects, for
      // example, a rate or channel count of 0.
      const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(m_format.rate), uint8_t(m_format.channels)};
      if (!pa_sample_spec_valid(&spec)) return fail(failure, QStringLiteral("formato de áudio inválido"));
      m_stream = pa_stream_new(m_context, "Captura", &spec, nullptr);
      if (!m_stream) return fail(failure, serverError());
      pa_stream_set_state_callback(m_stream, &PulseSource::streamState, this);
      pa_stream_set_read_callback(m_stream, &PulseSource::streamRead, this);
      const int frame = 2 * m_format.channels;
      // With no size given the server gathers about 46 ms, at least 2048 bytes: 8000 Hz mono gives
      // 8000 × 2 × 46 / 1000 = 736, so 2048; 48000 Hz stereo gives 8832.
      const int bytes = m_bufferBytes > 0 ? m_bufferBytes : std::max(4 * 512, m_format.rate * frame * 46 / 1000);
      pa_buffer_attr attr;
      attr.maxlength = uint32_t(-1);
      attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
      // Rounded down to whole frames, at least one: 2050 bytes at 4 bytes a frame become 2048. The
      // fields set to -1 are left to the server.
      attr.fragsize = uint32_t(std::max(frame, bytes / frame * frame));
      // The card's latency follows the buffer asked for; an input that goes
      // away ends the capture instead of moving it to another card.
      const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
      if (pa_stream_connect_record(m_stream, m_device.isEmpty() ? nullptr : m_device.constData(), &attr, flags) < 0)
        return fail(failure, serverError());
      for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) return fail(failure, serverError());
        pa_threaded_mainloop_wait(m_loop);
      }
      // Set only once the stream is ready, so lost ignores failures during open, which reach the
      // caller through failure instead.
      m_ready = true;
      armWatch(api);
      return true;
    }();
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
  }

  QString serverError() const {
    const int code = m_context ? pa_context_errno(m_context) : PA_ERR_UNKNOWN;
    return QStringLiteral("erro ao abrir %1: %2")
        .arg(m_device.isEmpty() ? QStringLiteral("a entrada padrão") : QString::fromUtf8(m_device),
             QString::fromUtf8(pa_strerror(code)));
  }

  static bool fail(QString* failure, const QString& why) {
    *failure = why;
    return false;
  }

  // Loop thread from here on, with the loop's lock held.
  void lost(const QString& why) {
    // At most one report per start, and none while stopping or before the stream was ready.
    if (m_stopping || m_failed || !m_ready) return;
    m_failed = true;
    // m_error runs on the loop thread with the lock held, so it must not call stop, which joins
    // that thread.
    m_error(why);
  }

  static void contextState(pa_context* c, void* self) {
    auto* s = static_cast<PulseSource*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) s->lost(QStringLiteral("o servidor de som parou"));
    pa_threaded_mainloop_signal(s->m_loop, 0);
  }

  static void streamState(pa_stream* st, void* self) {
    auto* s = static_cast<PulseSource*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(st))) s->lost(QStringLiteral("o dispositivo de áudio foi removido"));
    pa_threaded_mainloop_signal(s->m_loop, 0);
  }

  static void streamRead(pa_stream* st, size_t, void* self) {
    auto* s = static_cast<PulseSource*>(self);
    while (pa_stream_readable_size(st) > 0) {
      const void* data = nullptr;
      size_t bytes = 0;
      // A failed peek or an empty buffer ends the draining; an empty peek needs no drop.
      if (pa_stream_peek(st, &data, &bytes) < 0 || bytes == 0) break;
      // A hole (no data) is sound the server lost.
      s->m_last = nowMs();
      s->m_pieces->take(static_cast<const char*>(data), qint64(bytes));
      pa_stream_drop(st);
    }
  }

  // Nothing tells of an input that stops sending sound, which a working
  // input never does.
  int watchInterval() const { return std::max(50, std::min(1000, m_silenceLimit / 2)); }
  // The first check comes one interval after the stream is ready: a 5000 ms limit gives min(1000,
  // 2500) = 1000 ms, a 60 ms limit max(50, 30) = 50 ms.
  void armWatch(pa_mainloop_api* api) {
    timeval tv;
    pa_timeval_add(pa_gettimeofday(&tv), pa_usec_t(watchInterval()) * PA_USEC_PER_MSEC);
    m_watch = api->time_new(api, &tv, &PulseSource::watch, this);
  }
  static void watch(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* self) {
    auto* s = static_cast<PulseSource*>(self);
    // Past the limit it reports and does not re-arm, so the event stays idle until stop frees it.
    // With 5000 ms and 1000 ms checks, a silent input is reported 5 to 6 s after its last data.
    if (nowMs() - s->m_last > s->m_silenceLimit) {
      s->lost(QStringLiteral("o dispositivo de áudio não envia som"));
      return;
    }
    timeval tv;
    pa_timeval_add(pa_gettimeofday(&tv), pa_usec_t(s->watchInterval()) * PA_USEC_PER_MSEC);
    api->time_restart(e, &tv);
  }

  QByteArray m_device;
  AudioFormat m_format;
  int m_bufferBytes;
  int m_silenceLimit;
  DataFn m_data;
  ErrorFn m_error;
  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  pa_time_event* m_watch = nullptr;
  std::atomic<bool> m_stopping{false};
  bool m_failed = false;
  bool m_ready = false;
  std::unique_ptr<CapturePieces> m_pieces;
  std::atomic<qint64> m_last{0};
};
}  // namespace

// Rebuilds m_sources on each call, so ids from an earlier list may now name other inputs; an
// unreachable server gives an empty list.
QList<AudioDeviceInfo> PulseBackend::devices() {
  m_sources.clear();
  QList<AudioDeviceInfo> out;
  // An output's monitor carries no telephone line; Qt leaves them out too.
  for (const PulseSourceInfo& s : pulseSources())
    if (!s.monitor) {
      m_sources.append(s);
      AudioDeviceInfo info{s.description, true, s.channels};
      // Without a card of its own, the server's mixer sets its volume.
      info.mixerCard = s.alsaCard.isEmpty() ? soundServerMixer(s.name) : s.alsaCard;
      out.append(info);
    }
  nameInputsApart(&out);
  return out;
}

// -1 opens the default input through an empty name; any other id outside the latest list fails.
// The source returned records only after start.
std::unique_ptr<AudioSource> PulseBackend::open(int id, QString* why) {
  QByteArray device;
  if (id >= 0 && id < m_sources.size()) {
    device = m_sources.at(id).name;
  } else if (id != -1) {
    if (why) *why = QStringLiteral("dispositivo %1 inexistente").arg(id);
    return nullptr;
  }
  return std::make_unique<PulseSource>(device, m_format, m_bufferBytes, m_silenceLimit);
}
