#pragma once

// An input of the test sound server that `make test` starts: a pipe of the
// test's own, 16-bit stereo at 8000 Hz (a line pair's format), that the test
// plays line sounds into. Unloaded again at the end.

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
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
    wait();
    if (!m_module.isEmpty()) pactl({QStringLiteral("unload-module"), m_module});
  }
  bool loaded() const { return !m_module.isEmpty(); }
  // The pipe itself: held open without a word, the input neither ends nor sends.
  QString fifo() const { return m_fifo; }
  // The server's name of the input (what pactl takes).
  QString source() const { return m_source; }

  // Writes interleaved frames into the pipe on a thread of its own (a full
  // pipe waits for the server to read it).
  void play(std::vector<int16_t> frames) {
    wait();
    m_player = std::thread([fifo = m_fifo, frames = std::move(frames)] {
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      [[maybe_unused]] const ssize_t n = ::write(fd, frames.data(), frames.size() * 2);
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
};
