#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A deadline counted on a thread of its own: when it passes while armed,
// `onExpiry` runs on that thread, whatever the other threads are doing
// (blocked in a driver, a disk, a box).
class Deadline {
 public:
  explicit Deadline(std::function<void()> onExpiry);
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // Counts `time` from now. With replace false a deadline already armed
  // is kept.
  void arm(std::chrono::milliseconds time, bool replace = true);
  void disarm();

 private:
  void run();

  std::function<void()> m_onExpiry;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_armed = false;
  bool m_end = false;
  std::chrono::steady_clock::time_point m_deadline;
  std::thread m_thread;
};
