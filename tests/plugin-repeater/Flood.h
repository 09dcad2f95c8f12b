#pragma once

// A flood of framed text datagrams from an address of this computer that is
// not 127.0.0.1 (127.0.0.2 by default), sent from a thread of its own at a
// steady rate until stopped or until `limit` datagrams have gone.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <thread>

class Flood {
 public:
  // False when the sending address cannot be bound.
  bool start(int toPort, int perSecond, long limit, const char* from = "127.0.0.2") {
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_fd < 0) return false;
    sockaddr_in own{};
    own.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &own.sin_addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) return false;
    m_thread = std::thread([this, toPort, perSecond, limit] { run(toPort, perSecond, limit); });
    return true;
  }
  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  ~Flood() { stop(); }
  long sent() const { return m_sent; }
  bool running() const { return !m_done; }

 private:
  void run(int toPort, int perSecond, long limit) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(toPort));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // A text that costs a receiver its whole decoding.
    QByteArray d = "&&L1_RING_COUNT->3@";
    d.append(150 - d.size(), 'K');
    // Bursts every millisecond keep the rate.
    const int perMs = std::max(1, perSecond / 1000);
    auto next = std::chrono::steady_clock::now();
    while (!m_stop && m_sent < limit) {
      for (int i = 0; i < perMs && m_sent < limit; ++i) {
        ::sendto(m_fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ++m_sent;
      }
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
    }
    m_done = true;
  }

  int m_fd = -1;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::atomic<long> m_sent{0};
};
