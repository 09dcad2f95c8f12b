#pragma once

#include <QList>
#include <QString>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioSource.h"
#include "plugin-tonavi/Fft.h"

// The plug-in's capture: one sound input at 11025 Hz mono 16-bit, cut into
// 256-sample buffers that wait in a 43-slot ring for the detector thread.

constexpr int kRingSlots = 43;
constexpr int kBlockSamples = 256;
constexpr int kBlockBytes = 512;
constexpr int kSpectrumBins = 128;

// What the capture and the detector need of the plug-in window.
class CaptureHost {
 public:
  virtual ~CaptureHost() = default;
  // Window thread.
  virtual void showSensitivity(const QString& text) = 0;
  virtual void showWarningsChecked(bool on) = 0;
  virtual void fillDevices(const QList<std::pair<QString, int>>& listed, int selectPosition) = 0;
  virtual void warn(const QString& text, const QString& caption) = 0;
  // Any thread: delivered later on the window thread, in order.
  virtual void postDigit(char digit, quint32 tick) = 0;
  virtual void postRedraw() = 0;
  virtual void postCaptureLost(const QString& why) = 0;
};

// Signalled once per filled buffer; a wait takes the signal.
class AutoResetEvent {
 public:
  void set();
  void reset();
  bool wait(int timeoutMs);

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  bool m_set = false;
};

struct CaptureBuffer {
  std::vector<char> data;
  quint32 arrival = 0;
  bool prepared = false;
};

struct CaptureRing {
  std::mutex lock;
  std::array<CaptureBuffer, kRingSlots> buffers;
  std::array<int, kRingSlots> filled{};  // the slots: buffer indexes
  int write = 0;
  int read = 0;
};

class CaptureDevice;

struct CaptureContext {
  CaptureDevice* device = nullptr;
  CaptureHost* window = nullptr;
  AudioBackend* backend = nullptr;
  std::thread thread;
  CaptureRing ring;
  FftState fft;
  std::mutex lock;  // the fields below
  AutoResetEvent event;
  int starting = 0;
  int running = 0;
  int stopRequested = 0;
  int stopped = 1;
  std::array<int32_t, kSpectrumBins> spectrum{};
  int sensitivity = 8;
  int deviceIndex = 0;
  int32_t threshold = 0;
  uint8_t previousRowMask = 0;
  uint8_t previousColumnMask = 0;

  CaptureContext();
  ~CaptureContext();
};

// Milliseconds since boot, as 32 bits.
quint32 TickCount();

int CaptureInit(CaptureContext* ctx, CaptureHost* window, AudioBackend* backend);
int CaptureStart(CaptureContext* ctx, int deviceId);
void CaptureStop(CaptureContext* ctx);
int CaptureOpen(CaptureContext* ctx, int deviceId);
void CaptureClose(CaptureContext* ctx);
void CaptureDestroy(CaptureContext* ctx);

// The driver's side of the ring.
void WaveInProc(CaptureContext* ctx, int buffer);
int RingPush(CaptureRing* ring, int buffer);
int RingPop(CaptureDevice* device, CaptureRing* ring, char* destination, quint32* time);
// Empties the ring and gives every buffer its memory; false when there is none.
bool RingPrepare(CaptureRing* ring);

void SetSensitivity(CaptureContext* ctx, int v);
int GetSensitivity(CaptureContext* ctx);
void SetThreshold(CaptureContext* ctx, int32_t v);
int32_t GetThreshold(CaptureContext* ctx);
void SetStarting(CaptureContext* ctx, int v);
int IsStarting(CaptureContext* ctx);
void SetRunning(CaptureContext* ctx, int v);
int IsRunning(CaptureContext* ctx);
void SetStopRequested(CaptureContext* ctx, int v);
int IsStopRequested(CaptureContext* ctx);
void SetStopped(CaptureContext* ctx, int v);
int IsStopped(CaptureContext* ctx);
std::array<int32_t, kSpectrumBins> GetSpectrum(CaptureContext* ctx);

// The open input with its queue of empty buffers: the sound that arrives
// fills the first queued buffer; a full buffer goes to WaveInProc. Sound that
// finds no queued buffer is lost.
class CaptureDevice {
 public:
  CaptureDevice(CaptureContext* ctx, std::unique_ptr<AudioSource> source);
  ~CaptureDevice();
  void queue(int buffer);
  bool start(QString* why);
  // Stops the sound and hands every queued buffer back through WaveInProc.
  void reset();
  int queued();

 private:
  void onData(const char* data, qint64 bytes);

  CaptureContext* m_ctx;
  std::unique_ptr<AudioSource> m_source;
  std::mutex m_lock;
  std::vector<int> m_queue;
  qint64 m_fill = 0;
  bool m_started = false;
};
