#include "audio/Mp3Decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

void setWhy(QString* why, const QString& text) {
  if (why) *why = text;
}

}  // namespace

Mp3Decoder::~Mp3Decoder() { close(); }

void Mp3Decoder::close() {
  if (m_handle) {
    mpg123_close(m_handle);
    mpg123_delete(m_handle);
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_handle = nullptr;
  m_fileName.clear();
  m_rate = m_channels = 0;
  m_frames = 0;
  m_atEnd = false;
}

bool Mp3Decoder::open(const QString& path, QString* why) {
  close();
  // Before 1.27 the library needed this once per process; later it does nothing.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  if (!QFileInfo(path).isFile()) {
    setWhy(why, QStringLiteral("o arquivo %1 não existe").arg(path));
    return false;
  }
  int error = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &error);
  if (!h) {
    setWhy(
        why,
        QStringLiteral("o decodificador de MP3 não iniciou: %1").arg(QString::fromUtf8(mpg123_plain_strerror(error))));
    return false;
  }
  // The decoder reads through a descriptor of ours, so that going back to
  // the start can begin again on the same file.
  m_handle = h;
  m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  // A refusal leaves nothing open.
  auto refuse = [&](const QString& text) {
    close();
    setWhy(why, text);
    return false;
  };
  if (m_fd < 0)
    return refuse(
        QStringLiteral("não foi possível abrir %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
  // Faults come back as return values, not as messages on the terminal.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // 16-bit samples whatever the rate and channel count of the file.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_fd(h, m_fd) != MPG123_OK)
    return refuse(QStringLiteral("não foi possível abrir %1: %2").arg(path, QString::fromUtf8(mpg123_strerror(h))));
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 || channels > 2 ||
      encoding != MPG123_ENC_SIGNED_16)
    return refuse(QStringLiteral("%1 não é um arquivo MP3").arg(path));
  // The exact length needs a pass over the frames (there is no length tag).
  if (mpg123_scan(h) != MPG123_OK) return refuse(QStringLiteral("%1 está danificado").arg(path));
  const off_t frames = mpg123_length(h);
  if (frames <= 0) return refuse(QStringLiteral("%1 não tem som").arg(path));
  m_fileName = path;
  m_rate = int(rate);
  m_channels = channels;
  m_frames = qint64(frames);
  if (!rewind()) return refuse(QStringLiteral("%1 está danificado").arg(path));
  return true;
}

qint64 Mp3Decoder::durationMs() const { return m_rate > 0 ? m_frames * 1000 / m_rate : 0; }

qint64 Mp3Decoder::read(char* data, qint64 bytes, QString* why) {
  if (!m_handle) {
    setWhy(why, QStringLiteral("nenhum arquivo aberto"));
    return -1;
  }
  const qint64 frameBytes = 2 * qint64(m_channels);
  bytes -= bytes % frameBytes;
  qint64 total = 0;
  while (total < bytes && !m_atEnd) {
    size_t done = 0;
    const int result =
        mpg123_read(m_handle, reinterpret_cast<unsigned char*>(data + total), size_t(bytes - total), &done);
    total += qint64(done);
    if (result == MPG123_DONE) {
      m_atEnd = true;
    } else if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(m_handle, &rate, &channels, &encoding);
      if (rate != m_rate || channels != m_channels) {
        setWhy(why, QStringLiteral("o formato do som muda no meio de %1").arg(m_fileName));
        return -1;
      }
    } else if (result != MPG123_OK) {
      // A damaged frame in the middle: what came before it still counts.
      if (total > 0) {
        m_atEnd = true;
        break;
      }
      setWhy(why,
             QStringLiteral("%1 está danificado: %2").arg(m_fileName, QString::fromUtf8(mpg123_strerror(m_handle))));
      return -1;
    } else if (done == 0) {
      break;
    }
  }
  return total;
}

bool Mp3Decoder::rewind() {
  if (!m_handle) return false;
  // A seek to 0 keeps what the synthesis held from the last frames, and the
  // first second sounds slightly different; starting over does not.
  mpg123_close(m_handle);
  if (::lseek(m_fd, 0, SEEK_SET) != 0 || mpg123_open_fd(m_handle, m_fd) != MPG123_OK) return false;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate != m_rate || channels != m_channels)
    return false;
  m_atEnd = false;
  return true;
}

bool Mp3Decoder::decodeFile(const QString& path, std::vector<int16_t>* samples, int* rate, int* channels,
                            QString* why) {
  Mp3Decoder d;
  if (!d.open(path, why)) return false;
  samples->clear();
  samples->reserve(size_t(d.frames() * d.channels()));
  std::vector<int16_t> chunk(16384);
  for (;;) {
    const qint64 n = d.read(reinterpret_cast<char*>(chunk.data()), qint64(chunk.size() * 2), why);
    if (n < 0) return false;
    if (n == 0) break;
    samples->insert(samples->end(), chunk.begin(), chunk.begin() + n / 2);
  }
  if (rate) *rate = d.sampleRate();
  if (channels) *channels = d.channels();
  return true;
}
