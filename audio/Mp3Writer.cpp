/*
 * Encodes mono 16-bit sound to a constant-bit-rate MP3 through LAME, which is loaded with dlopen
 * only when a recording starts. start binds and configures the encoder, creates the file with
 * owner-only rights, reserves room and launches run on its own thread. write copies samples into a
 * queue under m_lock from any thread, and run pops, encodes and writes them, flushing the file at
 * least every kFlushInterval. stop marks m_stopping and joins the thread, which drains the queue
 * and flushes LAME, then closes the file. fail keeps only the first error.
 */
#include "audio/Mp3Writer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <lame/lame.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
// What the system said of the last failed call, as it words it.
QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
}  // namespace

// The entry points of LAME, bound by name.
struct Mp3Writer::Lame {
  // handle comes from dlopen and gf is the encoder state; the destructor frees gf first, since
  // lame_close lives in the loaded library.
  void* handle = nullptr;
  lame_global_flags* gf = nullptr;
  decltype(&lame_init) init = nullptr;
  decltype(&lame_set_num_channels) setChannels = nullptr;
  decltype(&lame_set_in_samplerate) setInRate = nullptr;
  decltype(&lame_set_out_samplerate) setOutRate = nullptr;
  decltype(&lame_set_mode) setMode = nullptr;
  decltype(&lame_set_VBR) setVbr = nullptr;
  decltype(&lame_set_brate) setBitRate = nullptr;
  decltype(&lame_set_bWriteVbrTag) setVbrTag = nullptr;
  decltype(&lame_set_quality) setQuality = nullptr;
  decltype(&lame_init_params) initParams = nullptr;
  decltype(&lame_encode_buffer) encode = nullptr;
  decltype(&lame_encode_flush) flush = nullptr;
  decltype(&lame_close) close = nullptr;

  ~Lame() {
    if (gf && close) close(gf);
    if (handle) dlclose(handle);
  }

  bool load(const QString& library, QString* why) {
    handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      *why = QStringLiteral("não foi possível carregar a biblioteca de MP3 %1: %2")
                 .arg(library, QString::fromLocal8Bit(dlerror()));
      return false;
    }
    QString missing;
    // Each entry is cast to the exact pointer type of its member. Binding goes on past a missing
    // symbol, but only the first missing name is kept for the message.
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
      if (!fn && missing.isEmpty()) missing = QString::fromLatin1(name);
    };
    bind(init, "lame_init");
    bind(setChannels, "lame_set_num_channels");
    bind(setInRate, "lame_set_in_samplerate");
    bind(setOutRate, "lame_set_out_samplerate");
    bind(setMode, "lame_set_mode");
    bind(setVbr, "lame_set_VBR");
    bind(setBitRate, "lame_set_brate");
    bind(setVbrTag, "lame_set_bWriteVbrTag");
    bind(setQuality, "lame_set_quality");
    bind(initParams, "lame_init_params");
    bind(encode, "lame_encode_buffer");
    bind(flush, "lame_encode_flush");
    bind(close, "lame_close");
    if (!missing.isEmpty()) {
      *why = QStringLiteral("a biblioteca de MP3 %1 não tem %2").arg(library, missing);
      return false;
    }
    return true;
  }
};

Mp3Writer::Mp3Writer(QString library) : m_library(std::move(library)) {}

Mp3Writer::~Mp3Writer() { stop(); }

bool Mp3Writer::setBitRate(int kbps) {
  // Only the offered values are taken; 24, say, returns false and leaves the rate unchanged.
  if (std::find(kBitRates.begin(), kBitRates.end(), kbps) == kBitRates.end()) return false;
  m_bitRate = kbps;
  return true;
}

// This counts the samples accepted by write over the input rate: 48000 samples at 16000 Hz give
// 3.0 s. Paused sound is dropped before it is counted.
double Mp3Writer::elapsedSeconds() const { return double(m_samples.load()) / m_inputRate; }

QString Mp3Writer::lastError() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_error;
}

// Only the first failure is kept; later ones do not overwrite it.
void Mp3Writer::fail(const QString& why) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_error.isEmpty()) m_error = why;
}

bool Mp3Writer::start(QString* why) {
  QString error;
  if (m_running) {
    if (why) *why = QStringLiteral("a gravação já está em curso");
    return false;
  }
  // A refusal drops any loaded LAME, closing the encoder and unloading the library, and also
  // stores the reason so lastError and failed report it.
  auto refuse = [&](const QString& text) {
    m_lame.reset();
    if (why) *why = text;
    std::lock_guard<std::mutex> g(m_lock);
    m_error = text;
    return false;
  };
  if (m_fileName.isEmpty()) return refuse(QStringLiteral("gravação sem nome de arquivo"));
  if (m_inputRate <= 0) return refuse(QStringLiteral("taxa de amostragem inválida"));
  m_lame = std::make_unique<Lame>();
  if (!m_lame->load(m_library, &error)) return refuse(error);
  Lame& l = *m_lame;
  l.gf = l.init();
  if (!l.gf) return refuse(QStringLiteral("LAME não iniciou"));
  // One channel in and mono out; LAME resamples from m_inputRate to kOutputRate.
  l.setChannels(l.gf, 1);
  l.setInRate(l.gf, m_inputRate);
  l.setOutRate(l.gf, kOutputRate);
  l.setMode(l.gf, MONO);
  l.setVbr(l.gf, vbr_off);
  l.setBitRate(l.gf, m_bitRate);
  // No VBR header frame: every frame of the file is sound.
  l.setVbrTag(l.gf, 0);
  // LAME's scale runs from 0 (best) to 9 (fastest).
  l.setQuality(l.gf, 5);
  if (l.initParams(l.gf) < 0) return refuse(QStringLiteral("LAME recusou %1 kbit/s").arg(m_bitRate));
  const QByteArray path = QFile::encodeName(m_fileName);
  // A recorded call is the client's: the file is its owner's alone whatever
  // the umask, and one written again loses the rights it had.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    struct stat st {};
    // The mode given to open applies only to a new file, so an existing regular file is set to
    // owner-only here, while a non-regular target keeps its mode. On success fdopen owns fd.
    // Otherwise fd is closed, with errno kept for the message.
    if (::fstat(fd, &st) == 0 && (!S_ISREG(st.st_mode) || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0))
      m_file = ::fdopen(fd, "wb");
    if (!m_file) {
      const int code = errno;
      ::close(fd);
      errno = code;
    }
  }
  if (!m_file) return refuse(QStringLiteral("não foi possível criar %1: %2").arg(m_fileName, systemError(errno)));
  // A full disk still lets an empty file be made: the room for the first
  // bytes of sound is taken now, so such a recording is refused here instead
  // of failing once it has been announced. Where the file system cannot
  // reserve room, the writes tell.
  if (::fallocate(fileno(m_file), FALLOC_FL_KEEP_SIZE, 0, kFirstBytes) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
    const int code = errno;
    std::fclose(m_file);
    m_file = nullptr;
    std::remove(path.constData());
    return refuse(QStringLiteral("não foi possível criar %1: %2").arg(m_fileName, systemError(code)));
  }
  {
    // State left from an earlier recording is reset before the thread exists.
    std::lock_guard<std::mutex> g(m_lock);
    m_error.clear();
    m_queue.clear();
    m_stopping = false;
  }
  m_samples = 0;
  m_paused = false;
  // Set before the thread starts, so write accepts sound from this point.
  m_running = true;
  m_thread = std::thread([this] { run(); });
  return true;
}

void Mp3Writer::write(const int16_t* samples, int n, int stride) {
  // Only atomics are checked here, so dropped sound costs no lock.
  if (!m_running || m_paused || n <= 0) return;
  std::vector<int16_t> piece(static_cast<size_t>(n));
  // stride picks one channel from interleaved data: with stride 2 on stereo, every other value is
  // taken, giving n samples.
  for (int i = 0; i < n; ++i) piece[size_t(i)] = samples[i * stride];
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Once stop has begun nothing more is queued, so the queue the thread drains is final.
    if (m_stopping) return;
    m_queue.push_back(std::move(piece));
  }
  m_samples += n;
  m_wake.notify_one();
}

void Mp3Writer::run() {
  std::vector<unsigned char> out;
  // A negative LAME result is an error code and a positive one is the byte count to write. A
  // failed write is recorded, but encoding goes on.
  auto put = [&](int bytes) {
    if (bytes < 0) {
      fail(QStringLiteral("LAME falhou (%1) em %2").arg(bytes).arg(m_fileName));
      return;
    }
    if (bytes > 0 && std::fwrite(out.data(), 1, size_t(bytes), m_file) != size_t(bytes))
      fail(QStringLiteral("não foi possível gravar em %1: %2").arg(m_fileName, systemError(errno)));
  };
  // What is encoded reaches the file within a second, even while no sound
  // comes: a program that is killed leaves the call up to then, playable.
  using Steady = std::chrono::steady_clock;
  Steady::time_point flushDue = Steady::now() + kFlushInterval;
  bool unflushed = false;
  for (;;) {
    std::vector<int16_t> piece;
    {
      std::unique_lock<std::mutex> g(m_lock);
      // The wait ends on a new piece, on stop or at the flush deadline; a timeout with an empty
      // queue still reaches the flush check below.
      m_wake.wait_until(g, flushDue, [this] { return m_stopping || !m_queue.empty(); });
      if (!m_queue.empty()) {
        piece = std::move(m_queue.front());
        m_queue.pop_front();
      } else if (m_stopping) {
        // The loop leaves only when stopping with an empty queue, so every piece queued before
        // stop is encoded.
        break;  // nothing left
      }
    }
    if (!piece.empty()) {
      // LAME's own bound for the worst case of one call.
      const size_t bound = piece.size() * 5 / 4 + 7200;
      if (out.size() < bound) out.resize(bound);
      // The same buffer is passed as both left and right; in mono mode LAME uses only the first.
      put(m_lame->encode(m_lame->gf, piece.data(), piece.data(), int(piece.size()), out.data(), int(out.size())));
      unflushed = true;
    }
    if (Steady::now() >= flushDue) {
      // The file is flushed only when something was encoded since the last flush, but the deadline
      // moves forward either way.
      if (unflushed && std::fflush(m_file) != 0)
        fail(QStringLiteral("não foi possível gravar em %1: %2").arg(m_fileName, systemError(errno)));
      unflushed = false;
      flushDue = Steady::now() + kFlushInterval;
    }
  }
  // LAME's final flush wants at least 7200 bytes of room.
  out.resize(std::max<size_t>(out.size(), 7200));
  put(m_lame->flush(m_lame->gf, out.data(), int(out.size())));
}

bool Mp3Writer::stop(QString* why) {
  // With no recording running there is nothing to finish, so this succeeds.
  if (!m_running) return true;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_stopping = true;
  }
  m_wake.notify_one();
  // The join waits for run to drain the queue and write LAME's last frames before the file is
  // closed.
  m_thread.join();
  if (std::fflush(m_file) != 0)
    fail(QStringLiteral("não foi possível gravar em %1: %2").arg(m_fileName, systemError(errno)));
  if (std::fclose(m_file) != 0)
    fail(QStringLiteral("não foi possível fechar %1: %2").arg(m_fileName, systemError(errno)));
  m_file = nullptr;
  m_lame.reset();
  m_running = false;
  m_paused = false;
  // m_error was cleared at start, so this is the first failure of this recording.
  const QString error = lastError();
  if (why) *why = error;
  return error.isEmpty();
}
