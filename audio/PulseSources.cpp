/*
 * Lists the sound server's inputs on the caller's thread with a plain libpulse main loop of its
 * own, run until the list ends or the time runs out. onSource adds each input to a Query and marks
 * it done after the last one; pulseSources starts the listing once the context is ready and
 * returns only a finished list.
 */
#include "audio/PulseSources.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>
#include <algorithm>

namespace {
struct Query {
  QList<PulseSourceInfo> sources;
  bool done = false;
};

void onSource(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* q = static_cast<Query*>(data);
  // The call after the last input, or a failed one, ends the query.
  if (eol != 0 || !info) {
    q->done = true;
    return;
  }
  PulseSourceInfo s;
  s.name = QByteArray(info->name);
  s.description = QString::fromUtf8(info->description ? info->description : info->name);
  s.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
  s.channels = info->sample_spec.channels;
  // The card number "3" becomes "hw:3"; a value that is not a number leaves alsaCard empty.
  if (const char* card = pa_proplist_gets(info->proplist, "alsa.card")) {
    bool ok = false;
    const int n = QByteArray(card).toInt(&ok);
    if (ok && n >= 0) s.alsaCard = QStringLiteral("hw:%1").arg(n);
  }
  q->sources.append(s);
}
}  // namespace

QList<PulseSourceInfo> pulseSources(int timeoutMs) {
  Query query;
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) return {};
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Frumento");
  QElapsedTimer clock;
  clock.start();
  // The server named by the environment (PULSE_SERVER) or the user's own;
  // never one started just for this.
  if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    pa_operation* listing = nullptr;
    while (!query.done && clock.elapsed() < timeoutMs) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      if (state == PA_CONTEXT_READY && !listing) {
        listing = pa_context_get_source_info_list(context, onSource, &query);
        if (!listing) break;
      }
      const qint64 left = timeoutMs - clock.elapsed();
      // Each poll waits at most what is left, in microseconds and at least 1 ms: 500 ms left waits
      // 500000 µs.
      if (pa_mainloop_prepare(loop, int(std::max<qint64>(left, 1)) * 1000) < 0 || pa_mainloop_poll(loop) < 0 ||
          pa_mainloop_dispatch(loop) < 0)
        break;
    }
    if (listing) {
      // A listing still running at the timeout is cancelled so onSource is not called once query
      // is gone.
      if (pa_operation_get_state(listing) == PA_OPERATION_RUNNING) pa_operation_cancel(listing);
      pa_operation_unref(listing);
    }
    pa_context_disconnect(context);
  }
  if (context) pa_context_unref(context);
  pa_mainloop_free(loop);
  // Half a list would be taken for the whole.
  if (!query.done) return {};
  return query.sources;
}
