/*
 * Reads and writes 16-bit PCM WAV files and turns sample vectors into sound inputs that deliver
 * data on a worker thread. ThreadedSource's run pulls pieces from its Producer, hands them to the
 * data callback and, with a positive speed, sleeps until the sound handed over is due in real
 * time. sampleSource wraps a vector as a Producer, and openWavSource reads a file with
 * readWavFrames, refuses any other format than the expected one and wraps the samples. WavBackend
 * opens its files this way by position, and readWav averages the interleaved frames down to mono.
 */
#include "audio/AudioSource.h"

#include <QFile>
#include <QHash>
#include <QtEndian>
#include <chrono>

ThreadedSource::ThreadedSource(Producer producer, double speed, AudioFormat format)
    : m_producer(std::move(producer)), m_speed(speed), m_format(format) {}

ThreadedSource::~ThreadedSource() { stop(); }

bool ThreadedSource::start(DataFn data, ErrorFn error, QString*) {
  // A second start first joins the previous thread: assigning over a joinable thread would
  // terminate the program, and the old run would still be calling the callbacks replaced below.
  stop();
  m_data = std::move(data);
  m_error = std::move(error);
  m_stop = false;
  m_finished = false;
  // The thread uses this object's members, so the destructor's stop joins it before they go away.
  m_thread = std::thread([this] { run(); });
  return true;
}

void ThreadedSource::stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

void ThreadedSource::failAfter(qint64 samples, const QString& why) {
  m_failWhy = why;
  m_failAfter = samples;
}

void ThreadedSource::run() {
  using clock = std::chrono::steady_clock;
  // Drivers hand over pieces smaller than a block.
  const qint64 channels = std::max(1, m_format.channels);
  // 128 frames per piece: 128 samples mono, 256 stereo.
  const qint64 kPiece = 128 * channels;
  const auto t0 = clock::now();
  qint64 sent = 0;
  std::vector<int16_t> buffer(kPiece);
  int16_t* piece = buffer.data();
  bool ended = false;
  while (!m_stop) {
    qint64 n = kPiece;
    const qint64 failAfter = m_failAfter;
    // Trims the piece to the whole frames left before the limit: stereo, limit 300 and 256 sent
    // gives 44; with 299 sent it gives 0, so the error is reported instead and the run ends
    // without the end callback.
    if (failAfter >= 0) n = std::min(n, (failAfter - sent) / channels * channels);
    if (n <= 0) {
      m_error(m_failWhy);
      break;
    }
    // The producer may return fewer samples than asked; 0 or less marks the end of the sound.
    n = m_producer(piece, n);
    if (n <= 0) {
      ended = true;
      break;
    }
    m_data(reinterpret_cast<const char*>(piece), n * 2);
    sent += n;
    if (m_speed > 0) {
      // The due time counts from the start, not from the last piece, so sleep overshoot does not
      // add up: at 11025 Hz mono and speed 1, 1280 samples are due about 116 ms after t0. Polling
      // every 1 ms lets stop cut the wait short.
      const auto due = t0 + std::chrono::duration<double>(double(sent) / (double(m_format.rate) * channels * m_speed));
      while (!m_stop && clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The end callback runs only when the producer ran dry, not after stop or the failure limit.
  m_finished = true;
  if (ended && m_end) m_end();
}

std::unique_ptr<ThreadedSource> sampleSource(std::vector<int16_t> samples, double speed, AudioFormat format) {
  // Shared pointers let the lambda, which std::function calls as const, advance the position, and
  // keep one position across copies of the Producer.
  auto data = std::make_shared<std::vector<int16_t>>(std::move(samples));
  auto pos = std::make_shared<qint64>(0);
  return std::make_unique<ThreadedSource>(
      [data, pos](int16_t* out, qint64 n) {
        const qint64 left = qint64(data->size()) - *pos;
        // At the end left is 0, so the producer returns 0 and run treats that as the end of the
        // sound.
        n = std::min(n, left);
        std::copy_n(data->data() + *pos, n, out);
        *pos += n;
        return n;
      },
      speed, format);
}

std::unique_ptr<ThreadedSource> openWavSource(const QString& path, double speed, QString* why,
                                              const AudioFormat& expected) {
  std::vector<int16_t> samples;
  AudioFormat format;
  if (!readWavFrames(path, &samples, &format, why)) return nullptr;
  // The capture takes the sound as it is: no mixing, no change of rate.
  if (format.channels != expected.channels) {
    *why = expected.channels == 1 ? QStringLiteral("%1: o arquivo WAV não é mono").arg(path)
                                  : QStringLiteral("%1: o arquivo WAV tem %2 canais, e não %3")
                                        .arg(path)
                                        .arg(format.channels)
                                        .arg(expected.channels);
    return nullptr;
  }
  if (format.rate != expected.rate) {
    *why = QStringLiteral("%1: o arquivo WAV tem %2 Hz, e não %3 Hz").arg(path).arg(format.rate).arg(expected.rate);
    return nullptr;
  }
  return sampleSource(std::move(samples), speed, format);
}

// Averages each frame's channels with integer division, which truncates toward zero: a stereo
// frame of 100 and -51 gives 24.
bool readWav(const QString& path, std::vector<int16_t>* samples, int* rate, QString* why, int* channelsOut) {
  std::vector<int16_t> frames;
  AudioFormat format;
  if (!readWavFrames(path, &frames, &format, why)) return false;
  *rate = format.rate;
  if (channelsOut) *channelsOut = format.channels;
  const size_t count = frames.size() / size_t(format.channels);
  samples->resize(count);
  for (size_t i = 0; i < count; ++i) {
    int sum = 0;
    for (int c = 0; c < format.channels; ++c) sum += frames[i * size_t(format.channels) + size_t(c)];
    (*samples)[i] = static_cast<int16_t>(sum / format.channels);
  }
  return true;
}

bool readWavFrames(const QString& path, std::vector<int16_t>* samples, AudioFormat* formatOut, QString* why) {
  int* rate = &formatOut->rate;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *why = QStringLiteral("%1: %2").arg(path, f.errorString());
    return false;
  }
  const QByteArray all = f.readAll();
  auto bad = [&](const QString& what) {
    *why = QStringLiteral("%1: %2").arg(path, what);
    return false;
  };
  if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
    return bad(QStringLiteral("não é um arquivo WAV"));
  qint64 pos = 12;
  int channels = 0, bits = 0, format = 0;
  bool haveFmt = false;
  while (pos + 8 <= all.size()) {
    const QByteArray id = all.mid(pos, 4);
    const quint32 size = qFromLittleEndian<quint32>(all.constData() + pos + 4);
    const qint64 body = pos + 8;
    // Clamped to the bytes present, so a chunk whose declared size runs past the end of a
    // truncated file yields only what is there.
    const qint64 avail = std::min<qint64>(size, all.size() - body);
    if (id == "fmt ") {
      if (avail < 16) return bad(QStringLiteral("cabeçalho WAV incompleto"));
      format = qFromLittleEndian<quint16>(all.constData() + body);
      channels = qFromLittleEndian<quint16>(all.constData() + body + 2);
      *rate = int(qFromLittleEndian<quint32>(all.constData() + body + 4));
      bits = qFromLittleEndian<quint16>(all.constData() + body + 14);
      // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format.
      if (format == 0xFFFE && avail >= 26) format = qFromLittleEndian<quint16>(all.constData() + body + 24);
      haveFmt = true;
    } else if (id == "data") {
      // Only the first data chunk is read, and only after a fmt chunk; the scan stops there.
      if (!haveFmt) return bad(QStringLiteral("dados antes do formato"));
      if (format != 1 || bits != 16) return bad(QStringLiteral("o arquivo WAV não é PCM de 16 bits"));
      if (channels < 1 || *rate <= 0) return bad(QStringLiteral("formato WAV inválido"));
      formatOut->channels = channels;
      // Whole frames only: 1001 bytes of stereo give 1001 / 4 = 250 frames, 500 samples.
      const qint64 count = avail / (2 * channels) * channels;
      samples->resize(count);
      for (qint64 i = 0; i < count; ++i) (*samples)[i] = qFromLittleEndian<qint16>(all.constData() + body + 2 * i);
      return true;
    }
    // Chunk bodies are padded to an even size, so an odd size skips one more byte.
    pos = body + size + (size & 1);
  }
  return bad(haveFmt ? QStringLiteral("sem dados de som") : QStringLiteral("sem formato"));
}

// Builds the 44-byte header of one fmt chunk and one data chunk in memory, then writes everything
// at once; a short write fails like an open error.
bool writeWav(const QString& path, const std::vector<int16_t>& samples, int rate, QString* why, int channels) {
  QByteArray out;
  auto put32 = [&out](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
  };
  auto put16 = [&out](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
  };
  const quint32 dataBytes = quint32(samples.size() * 2);
  out.append("RIFF");
  // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
  put32(36 + dataBytes);
  out.append("WAVEfmt ");
  put32(16);
  put16(1);
  put16(quint16(channels));
  put32(quint32(rate));
  put32(quint32(rate * 2 * channels));
  put16(quint16(2 * channels));
  put16(16);
  out.append("data");
  put32(dataBytes);
  for (int16_t s : samples) put16(quint16(s));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) {
    *why = QStringLiteral("%1: %2").arg(path, f.errorString());
    return false;
  }
  return true;
}

std::vector<int16_t> interleave(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
  const size_t n = std::max(left.size(), right.size());
  std::vector<int16_t> out(2 * n, 0);
  for (size_t i = 0; i < left.size(); ++i) out[2 * i] = left[i];
  for (size_t i = 0; i < right.size(); ++i) out[2 * i + 1] = right[i];
  return out;
}

QList<AudioDeviceInfo> WavBackend::devices() {
  QList<AudioDeviceInfo> out;
  // Every file is listed as recordable with the channel count of the backend's current format,
  // which openWavSource later demands of it.
  for (const QString& f : m_files) out.append({f, true, m_format.channels});
  return out;
}

std::unique_ptr<AudioSource> WavBackend::open(int id, QString* why) {
  if (id == -1 && !m_files.isEmpty()) id = 0;
  if (id < 0 || id >= m_files.size()) {
    if (why) *why = QStringLiteral("dispositivo %1 inexistente").arg(id);
    return nullptr;
  }
  // The reason is taken into a local string because openWavSource writes it unconditionally on
  // failure, while why here may be null.
  QString error;
  auto source = openWavSource(m_files.at(id), m_speed, &error, m_format);
  if (!source && why) *why = error;
  return source;
}

void nameInputsApart(QList<AudioDeviceInfo>* inputs) {
  QHash<QString, int> seen;
  // Counts each name as it is met: three inputs named "USB" become "USB", "2- USB" and "3- USB".
  for (AudioDeviceInfo& d : *inputs)
    if (const int n = ++seen[d.name]; n > 1) d.name = QStringLiteral("%1- %2").arg(n).arg(d.name);
}
