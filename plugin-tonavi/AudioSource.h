#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The sound format of the plug-in: 11025 samples per second, mono, 16-bit.
constexpr int kSampleRate = 11025;

struct AudioDeviceInfo {
  QString name;
  bool canRecord = true;  // takes 11025 Hz mono 16-bit
};

// One open sound input. Data arrives on a thread of the source, in pieces of
// any size; the source's errors (the device went away) arrive the same way.
class AudioSource {
 public:
  using DataFn = std::function<void(const char* data, qint64 bytes)>;
  using ErrorFn = std::function<void(const QString& why)>;
  virtual ~AudioSource() = default;
  virtual bool start(DataFn data, ErrorFn error, QString* why) = 0;
  // No callback runs once stop returns.
  virtual void stop() = 0;
};

// The inputs of a machine: a device's identifier is its position in
// devices(); -1 opens the default input.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual QList<AudioDeviceInfo> devices() = 0;
  virtual std::unique_ptr<AudioSource> open(int id, QString* why) = 0;
};

// A source fed from samples made on its own thread, at the pace of real
// sound times `speed` (0: as fast as they can be handed over).
class ThreadedSource : public AudioSource {
 public:
  // Fills up to n samples; returns how many, 0 at the end of the sound.
  using Producer = std::function<qint64(int16_t* out, qint64 n)>;
  ThreadedSource(Producer producer, double speed);
  ~ThreadedSource() override;
  bool start(DataFn data, ErrorFn error, QString* why) override;
  void stop() override;
  // Reports the device as gone once this many samples went out.
  void failAfter(qint64 samples, const QString& why);
  bool finished() const { return m_finished; }

 private:
  void run();

  Producer m_producer;
  double m_speed;
  DataFn m_data;
  ErrorFn m_error;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_finished{false};
  std::atomic<qint64> m_failAfter{-1};
  QString m_failWhy;
};

// A WAV file as a source: 16-bit PCM, mono, 11025 Hz, nothing else.
std::unique_ptr<ThreadedSource> openWavSource(const QString& path, double speed, QString* why);

// A source of given samples (tests, tone generators).
std::unique_ptr<ThreadedSource> sampleSource(std::vector<int16_t> samples, double speed);

// Reads a WAV file of 16-bit PCM at any rate; channels are mixed to mono.
// False with a message for anything else.
bool readWav(const QString& path, std::vector<int16_t>* samples, int* rate, QString* why, int* channels = nullptr);
bool writeWav(const QString& path, const std::vector<int16_t>& samples, int rate, QString* why);
