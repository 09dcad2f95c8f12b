#pragma once

// An input of the test sound server that `make test` starts: a pipe of the
// test's own, 16-bit stereo at 8000 Hz (a line pair's format), that the test
// plays line sounds into. Unloaded again at the end.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/common/TestBase.h"

class PipeInput {
 public:
  // `description` is the name the server (and so the line monitor) shows.
  explicit PipeInput(const QString& description) {
    static int n = 0;
    m_fifo = m_dir.filePath(QStringLiteral("linha%1.fifo").arg(++n));
    m_source = QStringLiteral("tst_pipe_%1_%2").arg(::getpid()).arg(n);
    m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                      QStringLiteral("file=") + m_fifo, QStringLiteral("source_name=") + m_source,
                      QStringLiteral("format=s16le"), QStringLiteral("rate=8000"), QStringLiteral("channels=2"),
                      QStringLiteral("source_properties='device.description=\"%1\"'").arg(description)})
                   .value_or(QString());
  }
  ~PipeInput() {
    m_stop = true;
    wait();
    if (!m_module.isEmpty()) pactl({QStringLiteral("unload-module"), m_module});
  }
  bool loaded() const { return !m_module.isEmpty(); }
  // The pipe itself: held open without a word, the input neither ends nor sends.
  QString fifo() const { return m_fifo; }
  // The server's name of the input (what pactl takes).
  QString source() const { return m_source; }

  // Writes interleaved frames into the pipe on a thread of its own (a full
  // pipe waits for the server to read it). The server takes what comes as
  // fast as it comes; `paced`, the frames come at the pace of real sound, as
  // from a sound card, for what the lines decide in ticks of real time.
  void play(std::vector<int16_t> frames, bool paced = false) {
    wait();
    m_player = std::thread([this, frames = std::move(frames), paced] {
      const int fd = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      // A server that no longer reads keeps no writer waiting at the end.
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      const auto* bytes = reinterpret_cast<const char*>(frames.data());
      const size_t size = frames.size() * 2;
      // 20 ms of 8000 Hz stereo a piece.
      const size_t piece = paced ? 160 * 2 * 2 : size;
      const auto t0 = std::chrono::steady_clock::now();
      for (size_t at = 0; at < size && !m_stop;) {
        if (paced) std::this_thread::sleep_until(t0 + std::chrono::milliseconds(at / 4 / 8));
        const size_t end = std::min(at + piece, size);
        while (at < end && !m_stop) {
          pollfd p{fd, POLLOUT, 0};
          if (::poll(&p, 1, 100) <= 0) continue;
          const ssize_t n = ::write(fd, bytes + at, end - at);
          if (n < 0 && errno != EAGAIN) at = size;
          if (n > 0) at += size_t(n);
        }
      }
      ::close(fd);
    });
  }
  void wait() {
    if (m_player.joinable()) m_player.join();
  }

 private:
  QTemporaryDir m_dir;
  QString m_fifo;
  QString m_source;
  QString m_module;
  std::thread m_player;
  std::atomic<bool> m_stop{false};
};
