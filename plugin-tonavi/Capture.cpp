/*
 * Captures sound for the tone detector and manages the capture's lifetime. CaptureInit applies the
 * stored settings and lists the devices that can record. CaptureStart opens the device with
 * CaptureOpen and launches DetectorThread. CaptureStop raises the stop flags, wakes the thread and
 * waits for it. Data flows from the source's thread into CaptureDevice::onData, which fills the
 * buffer at the front of the device's queue. Each full buffer goes through WaveInProc into the
 * ring and wakes the event, and RingPop copies it out and hands its index back to the device.
 * Context fields are guarded by ctx->lock, the ring by its own lock and the queue by m_lock.
 */
#include "plugin-tonavi/Capture.h"

#include <time.h>

#include <chrono>
#include <cstring>
#include <system_error>

#include "plugin-tonavi/Detector.h"
#include "plugin-tonavi/TonaviSettings.h"

void AutoResetEvent::set() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_set = true;
  }
  // Notifying after the lock is released lets the woken waiter take the lock at once.
  m_cv.notify_one();
}

void AutoResetEvent::reset() {
  std::lock_guard<std::mutex> g(m_lock);
  m_set = false;
}

// The predicate is checked before waiting, so an earlier set returns true at once. The flag is
// cleared whatever the outcome, so one set satisfies only one wait.
bool AutoResetEvent::wait(int timeoutMs) {
  std::unique_lock<std::mutex> g(m_lock);
  const bool got = m_cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
  m_set = false;
  return got;
}

// In filled, -1 marks a slot that holds no buffer index.
CaptureContext::CaptureContext() { ring.filled.fill(-1); }

CaptureContext::~CaptureContext() { CaptureDestroy(this); }

quint32 TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // This is monotonic milliseconds truncated to 32 bits, so it wraps after about 49.7 days.
  return static_cast<quint32>(quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u);
}

// Each use defines a setter and a getter that both hold ctx->lock. The detector thread and the
// caller therefore never touch these fields unguarded.
#define ACCESSOR(Set, Get, field, type)       \
  void Set(CaptureContext* ctx, type v) {     \
    std::lock_guard<std::mutex> g(ctx->lock); \
    ctx->field = v;                           \
  }                                           \
  type Get(CaptureContext* ctx) {             \
    std::lock_guard<std::mutex> g(ctx->lock); \
    return ctx->field;                        \
  }
ACCESSOR(SetSensitivity, GetSensitivity, sensitivity, int)
ACCESSOR(SetThreshold, GetThreshold, threshold, int32_t)
ACCESSOR(SetStarting, IsStarting, starting, int)
ACCESSOR(SetRunning, IsRunning, running, int)
ACCESSOR(SetStopRequested, IsStopRequested, stopRequested, int)
ACCESSOR(SetStopped, IsStopped, stopped, int)
#undef ACCESSOR

std::array<int32_t, kSpectrumBins> GetSpectrum(CaptureContext* ctx) {
  std::lock_guard<std::mutex> g(ctx->lock);
  return ctx->spectrum;
}

int CaptureInit(CaptureContext* ctx, CaptureHost* window, AudioBackend* backend) {
  ctx->window = window;
  ctx->backend = backend;
  ctx->sensitivity = 8;
  ctx->deviceIndex = 0;
  window->showSensitivity(QStringLiteral("8"));

  const TonaviSettings::Stored stored = TonaviSettings::read();
  // A stored sensitivity that does not parse is shown as the stored text, while ctx keeps the
  // default of 8.
  if (stored.sensibilidade) {
    if (const auto v = TonaviSettings::parse(*stored.sensibilidade)) {
      // A value outside the scroll bar's range is brought into it.
      ctx->sensitivity = TonaviSettings::clampSensitivity(*v);
      window->showSensitivity(QString::number(ctx->sensitivity));
    } else {
      window->showSensitivity(*stored.sensibilidade);
    }
  }
  if (stored.dispositivo)
    if (const auto v = TonaviSettings::parse(*stored.dispositivo)) ctx->deviceIndex = *v;
  // A stored warnings value that does not parse counts as 1, which means checked.
  if (stored.mostrarAvisos) window->showWarningsChecked(TonaviSettings::parse(*stored.mostrarAvisos).value_or(1) != 0);

  ctx->device = nullptr;
  ctx->starting = 0;
  ctx->running = 0;
  ctx->stopRequested = 0;
  ctx->stopped = 1;

  QList<std::pair<QString, int>> listed;
  const QList<AudioDeviceInfo> devices = backend->devices();
  // Each listed device keeps its index in devices(), so skipped devices do not shift the
  // identifiers. For example, if device 0 cannot record and device 1 can, the list holds (name of
  // 1, 1).
  for (int id = 0; id < devices.size(); ++id)
    if (devices[id].canRecord) listed.append({devices[id].name, id});
  window->fillDevices(listed, ctx->deviceIndex);
  return 1;
}

int CaptureStart(CaptureContext* ctx, int deviceId) {
  // A second start is refused while a capture is starting or running. The previous masks are
  // cleared so detection does not carry over from the last run.
  if (IsStarting(ctx) || IsRunning(ctx)) return 0;
  ctx->previousRowMask = 0;
  ctx->previousColumnMask = 0;
  if (!CaptureOpen(ctx, deviceId)) {
    ctx->window->warn(QStringLiteral("Não foi possível abrir o dispositivo de áudio"),
                      QStringLiteral("tonavi - Quelt"));
    return 0;
  }
  SetStarting(ctx, 1);
  SetRunning(ctx, 0);
  SetStopRequested(ctx, 0);
  // stopped stays 1 here. CaptureStop clears it before requesting a stop, then waits until it is
  // set back to 1.
  SetStopped(ctx, 1);
  try {
    ctx->thread = std::thread(DetectorThread, ctx);
  } catch (const std::system_error&) {
    CaptureClose(ctx);
    SetStarting(ctx, 0);
    ctx->window->warn(QStringLiteral("Não foi possível iniciar o processo"), QStringLiteral("PlugInTonavi"));
    return 0;
  }
  return 1;
}

void CaptureStop(CaptureContext* ctx) {
  // With nothing starting or running, the only work left is to join a thread that has already
  // ended.
  if (!IsStarting(ctx) && !IsRunning(ctx)) {
    if (ctx->thread.joinable()) ctx->thread.join();
    return;
  }
  SetStopped(ctx, 0);
  SetStopRequested(ctx, 1);
  // Setting the event wakes a thread blocked on it, so the stop is seen without waiting for a
  // timeout. The loop then polls every 5 ms.
  ctx->event.set();
  while (!IsStopped(ctx)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (ctx->thread.joinable()) ctx->thread.join();
}

bool RingPrepare(CaptureRing* ring) {
  std::lock_guard<std::mutex> g(ring->lock);
  ring->write = 0;
  ring->read = 0;
  ring->filled.fill(-1);
  try {
    // On an allocation failure, every buffer is emptied and false is returned, leaving no
    // half-prepared ring.
    for (CaptureBuffer& b : ring->buffers) {
      b.data.assign(kBlockBytes, 0);
      b.arrival = 0;
      b.prepared = true;
    }
  } catch (const std::bad_alloc&) {
    for (CaptureBuffer& b : ring->buffers) b = CaptureBuffer();
    return false;
  }
  return true;
}

static void RingRelease(CaptureRing* ring) {
  std::lock_guard<std::mutex> g(ring->lock);
  for (CaptureBuffer& b : ring->buffers) b = CaptureBuffer();
  ring->write = 0;
  ring->read = 0;
  ring->filled.fill(-1);
}

int CaptureOpen(CaptureContext* ctx, int deviceId) {
  ctx->device = nullptr;
  // Each failing step undoes the earlier ones in reverse: the ring, the device, then the FFT.
  if (!FftInit(&ctx->fft, 256)) return 0;
  QString why;
  std::unique_ptr<AudioSource> source = ctx->backend->open(deviceId, &why);
  if (!source) {
    FftFree(&ctx->fft);
    return 0;
  }
  auto* device = new CaptureDevice(ctx, std::move(source));
  if (!RingPrepare(&ctx->ring)) {
    delete device;
    FftFree(&ctx->fft);
    return 0;
  }
  // Every ring slot is handed to the device before the source starts, so the first data already
  // has a buffer to fill.
  for (int k = 0; k < kRingSlots; ++k) device->queue(k);
  ctx->device = device;
  if (!device->start(&why)) {
    ctx->device = nullptr;
    delete device;
    RingRelease(&ctx->ring);
    FftFree(&ctx->fft);
    return 0;
  }
  return 1;
}

void CaptureClose(CaptureContext* ctx) {
  if (ctx->device) {
    // reset stops the source and returns the buffers still queued before the device is deleted and
    // the ring released.
    ctx->device->reset();
    delete ctx->device;
    ctx->device = nullptr;
    RingRelease(&ctx->ring);
  }
  FftFree(&ctx->fft);
}

void CaptureDestroy(CaptureContext* ctx) {
  CaptureStop(ctx);
  CaptureClose(ctx);
}

void WaveInProc(CaptureContext* ctx, int buffer) {
  RingPush(&ctx->ring, buffer);
  ctx->event.set();
}

int RingPush(CaptureRing* ring, int buffer) {
  std::lock_guard<std::mutex> g(ring->lock);
  const int next = (ring->write + 1) % kRingSlots;
  // One slot always stays empty so that a full ring can be told from an empty one. The ring
  // therefore holds at most kRingSlots - 1 entries, and a push into a full ring returns 0.
  if (next == ring->read) return 0;
  ring->filled[ring->write] = buffer;
  ring->buffers[buffer].arrival = TickCount();
  ring->write = next;
  return 1;
}

int RingPop(CaptureDevice* device, CaptureRing* ring, char* destination, quint32* time) {
  int k;
  {
    std::lock_guard<std::mutex> g(ring->lock);
    if (ring->write == ring->read) return 0;
    k = ring->filled[ring->read];
  }
  // The copy is made outside the lock, so the source's thread is not blocked meanwhile. read
  // advances only after the copy, so RingPush cannot take the slot before it is read.
  std::memcpy(destination, ring->buffers[k].data.data(), kBlockBytes);
  if (time) *time = ring->buffers[k].arrival;
  {
    std::lock_guard<std::mutex> g(ring->lock);
    ring->read = (ring->read + 1) % kRingSlots;
  }
  // The buffer goes back to the device's queue to be filled again.
  if (device) device->queue(k);
  return 1;
}

CaptureDevice::CaptureDevice(CaptureContext* ctx, std::unique_ptr<AudioSource> source)
    : m_ctx(ctx), m_source(std::move(source)) {}

CaptureDevice::~CaptureDevice() { reset(); }

void CaptureDevice::queue(int buffer) {
  std::lock_guard<std::mutex> g(m_lock);
  m_queue.push_back(buffer);
}

int CaptureDevice::queued() {
  std::lock_guard<std::mutex> g(m_lock);
  return int(m_queue.size());
}

bool CaptureDevice::start(QString* why) {
  CaptureContext* ctx = m_ctx;
  m_started = m_source->start([this](const char* data, qint64 bytes) { onData(data, bytes); },
                              [ctx](const QString& lost) { ctx->window->postCaptureLost(lost); }, why);
  return m_started;
}

void CaptureDevice::reset() {
  if (m_started) {
    // Per the source's contract, no data callback runs after stop returns, so the queue can be
    // emptied without racing onData.
    m_source->stop();
    m_started = false;
  }
  std::vector<int> back;
  {
    std::lock_guard<std::mutex> g(m_lock);
    back.swap(m_queue);
    m_fill = 0;
  }
  // Every buffer still queued, including one that was partly filled, is handed to the ring.
  for (int k : back) WaveInProc(m_ctx, k);
}

void CaptureDevice::onData(const char* data, qint64 bytes) {
  // Sound the source lost is silence here: the device's buffers keep time.
  QByteArray lost;
  if (!data) {
    lost = QByteArray(qsizetype(bytes), '\0');
    data = lost.constData();
  }
  while (bytes > 0) {
    int full = -1;
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (m_queue.empty()) return;  // no buffer at the device: the sound is lost
      const int k = m_queue.front();
      // Each pass fills the front buffer from m_fill onward. For example, if kBlockBytes were 512
      // and m_fill 400, a 300-byte piece would put 112 bytes here, complete that buffer and carry
      // 188 bytes into the next one.
      const qint64 n = std::min<qint64>(bytes, kBlockBytes - m_fill);
      std::memcpy(m_ctx->ring.buffers[k].data.data() + m_fill, data, size_t(n));
      m_fill += n;
      data += n;
      bytes -= n;
      if (m_fill == kBlockBytes) {
        m_queue.erase(m_queue.begin());
        m_fill = 0;
        full = k;
      }
    }
    // WaveInProc runs after m_lock is released, so the ring's lock and the event are never taken
    // while the queue is held.
    if (full >= 0) WaveInProc(m_ctx, full);
  }
}
