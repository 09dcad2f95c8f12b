#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A deadline counted on a thread of its own: when it passes while armed,
// `aoEsgotar` runs on that thread, whatever the other threads are doing
// (blocked in a driver, a disk, a box).
class Prazo {
 public:
  explicit Prazo(std::function<void()> aoEsgotar);
  ~Prazo();
  Prazo(const Prazo&) = delete;
  Prazo& operator=(const Prazo&) = delete;

  // Counts `tempo` from now. With substitui false a deadline already armed
  // is kept.
  void arma(std::chrono::milliseconds tempo, bool substitui = true);
  void desarma();

 private:
  void corre();

  std::function<void()> m_aoEsgotar;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_armado = false;
  bool m_fim = false;
  std::chrono::steady_clock::time_point m_prazo;
  std::thread m_thread;
};
