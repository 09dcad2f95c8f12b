#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The sound format of the DTMF plug-in: 11025 samples per second, mono, 16-bit.
constexpr int kSampleRate = 11025;

// 16-bit signed samples; several channels are interleaved frame by frame.
struct AudioFormat {
  int rate = kSampleRate;
  int channels = 1;
  bool operator==(const AudioFormat&) const = default;
};

// An input as the lists show it. Its name is what opens it, so a list of
// names is a list of openable inputs; the mixer that goes with it is found
// by its ALSA name.
struct AudioDeviceInfo {
  QString name;
  bool canRecord = true;  // takes the backend's format
  int maxChannels = 1;
  // The input's ALSA mixer: its card ("hw:0"), or the sound server's own
  // mixer on it where it has none (soundServerMixer); empty when unknown.
  QString mixerCard = {};
};

// Two cards of one model have one name; the name chooses the input, so the
// second and later are told apart as Windows does it ("2- USB Audio CODEC").
void nameInputsApart(QList<AudioDeviceInfo>* inputs);

// One open sound input. Data arrives on a thread of the source, in pieces of
// whole frames, each sample once and in order; sound the source lost (a
// hole of the sound server) arrives as a piece without data, of the bytes
// lost. The source's errors (the device went away) and the end of a finite
// sound (a file) arrive the same way.
class AudioSource {
 public:
  using DataFn = std::function<void(const char* data, qint64 bytes)>;
  using ErrorFn = std::function<void(const QString& why)>;
  using EndFn = std::function<void()>;
  virtual ~AudioSource() = default;
  virtual bool start(DataFn data, ErrorFn error, QString* why) = 0;
  // No callback runs once stop returns.
  virtual void stop() = 0;
  // Called once when a finite sound has all been handed over; set before start.
  void setEndFn(EndFn fn) { m_end = std::move(fn); }

 protected:
  EndFn m_end;
};

// The inputs of a machine: a device's identifier is its position in
// devices(); -1 opens the default input.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual QList<AudioDeviceInfo> devices() = 0;
  virtual std::unique_ptr<AudioSource> open(int id, QString* why) = 0;
  // The format of the inputs opened from now on; false when the backend
  // cannot record it.
  virtual bool setFormat(const AudioFormat& format) { return format == AudioFormat{}; }
  virtual AudioFormat format() const { return {}; }
};

// A source fed from samples made on its own thread, at the pace of real
// sound times `speed` (0: as fast as they can be handed over).
class ThreadedSource : public AudioSource {
 public:
  // Fills up to n samples (whole frames); returns how many, 0 at the end of the sound.
  using Producer = std::function<qint64(int16_t* out, qint64 n)>;
  ThreadedSource(Producer producer, double speed, AudioFormat format = {});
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
  AudioFormat m_format;
  DataFn m_data;
  ErrorFn m_error;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_finished{false};
  std::atomic<qint64> m_failAfter{-1};
  QString m_failWhy;
};

// A WAV file as a source: 16-bit PCM in exactly the given format (by
// default the plug-in's 11025 Hz mono), nothing else.
std::unique_ptr<ThreadedSource> openWavSource(const QString& path, double speed, QString* why,
                                              const AudioFormat& expected = {});

// A source of given samples, interleaved when there are several channels.
std::unique_ptr<ThreadedSource> sampleSource(std::vector<int16_t> samples, double speed, AudioFormat format = {});

// Reads a WAV file of 16-bit PCM at any rate; channels are mixed to mono.
// False with a message for anything else.
bool readWav(const QString& path, std::vector<int16_t>* samples, int* rate, QString* why, int* channels = nullptr);
// The same, keeping the channels interleaved.
bool readWavFrames(const QString& path, std::vector<int16_t>* samples, AudioFormat* format, QString* why);
// Writes 16-bit PCM; several channels are given interleaved.
bool writeWav(const QString& path, const std::vector<int16_t>& samples, int rate, QString* why, int channels = 1);

// Interleaves two equally long channels (shorter one padded with silence).
std::vector<int16_t> interleave(const std::vector<int16_t>& left, const std::vector<int16_t>& right);

// Files as sound inputs, one device per file, named by the file's path:
// capture from a recording as if it came from a sound card.
class WavBackend : public AudioBackend {
 public:
  explicit WavBackend(QStringList files, double speed = 0) : m_files(std::move(files)), m_speed(speed) {}
  QList<AudioDeviceInfo> devices() override;
  std::unique_ptr<AudioSource> open(int id, QString* why) override;
  bool setFormat(const AudioFormat& format) override {
    m_format = format;
    return true;
  }
  AudioFormat format() const override { return m_format; }

 private:
  QStringList m_files;
  double m_speed;
  AudioFormat m_format;
};
