#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Writes one line's call to a mono MP3 file at a constant bit rate, with
// LAME loaded when the writer starts (the program runs without it; only
// recording needs it). Sound is handed over from any thread and encoded on
// the writer's own thread.
class Mp3Writer {
 public:
  // The bit rates offered, in kbit/s; the file is 16000 Hz mono.
  static constexpr std::array<int, 5> kBitRates{8, 16, 32, 64, 128};
  static constexpr int kOutputRate = 16000;
  // Room a new file takes at once: a second of the highest bit rate.
  static constexpr int kFirstBytes = 16384;
  // The longest that encoded sound waits before it reaches the file.
  static constexpr std::chrono::milliseconds kFlushInterval{1000};

  explicit Mp3Writer(QString library = QStringLiteral("libmp3lame.so.0"));
  ~Mp3Writer();
  Mp3Writer(const Mp3Writer&) = delete;
  Mp3Writer& operator=(const Mp3Writer&) = delete;

  void setFileName(const QString& path) { m_fileName = path; }
  QString fileName() const { return m_fileName; }
  // False for a rate not offered; takes effect at the next start.
  bool setBitRate(int kbps);
  int bitRate() const { return m_bitRate; }
  // The rate of the sound handed over (16000 unless told otherwise).
  void setInputRate(int rate) { m_inputRate = rate; }
  int inputRate() const { return m_inputRate; }

  // Loads LAME, creates the file and starts the writer's thread. False with
  // the reason when the library is missing or the file cannot be made.
  bool start(QString* why);
  // Any thread: n samples taken every `stride` values. Sound that arrives
  // while paused or stopped is dropped.
  void write(const int16_t* samples, int n, int stride = 1);
  void pause() { m_paused = true; }
  void resume() { m_paused = false; }
  bool isPaused() const { return m_paused; }
  bool isRunning() const { return m_running; }
  // Seconds of sound in the file (pauses left out).
  double elapsedSeconds() const;
  // Encodes what is waiting, flushes and closes the file before returning.
  // False with the reason when writing failed along the way.
  bool stop(QString* why = nullptr);
  QString lastError() const;
  // Writing has failed (a full disk, say); what is written stays as it was.
  bool failed() const { return !lastError().isEmpty(); }

 private:
  struct Lame;
  void run();
  void fail(const QString& why);

  QString m_library;
  QString m_fileName;
  int m_bitRate = 16;
  int m_inputRate = kOutputRate;
  std::unique_ptr<Lame> m_lame;
  std::FILE* m_file = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_paused{false};
  std::atomic<qint64> m_samples{0};
  mutable std::mutex m_lock;  // the queue and the error
  std::condition_variable m_wake;
  std::deque<std::vector<int16_t>> m_queue;
  bool m_stopping = false;
  QString m_error;
};
