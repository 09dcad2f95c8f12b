/*
 * The constructor starts the worker thread; arm, disarm and the destructor change the shared flags
 * under the mutex and then wake the worker.
 */
#include "core/Deadline.h"

// m_thread is the last member, so the mutex, the flags and the callback all exist before run()
// starts.
Deadline::Deadline(std::function<void()> onExpiry) : m_onExpiry(std::move(onExpiry)), m_thread([this] { run(); }) {}

Deadline::~Deadline() {
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_end = true;
  }
  m_cv.notify_all();
  m_thread.join();
}

void Deadline::arm(std::chrono::milliseconds time, bool replace) {
  std::lock_guard<std::mutex> l(m_mutex);
  if (m_armed && !replace) return;
  m_armed = true;
  m_deadline = std::chrono::steady_clock::now() + time;
  m_cv.notify_all();
}

void Deadline::disarm() {
  std::lock_guard<std::mutex> l(m_mutex);
  m_armed = false;
  m_cv.notify_all();
}

void Deadline::run() {
  std::unique_lock<std::mutex> l(m_mutex);
  while (!m_end) {
    if (!m_armed) {
      m_cv.wait(l);
      continue;
    }
    const auto deadline = m_deadline;
    // Only a plain timeout reaches expiry. onExpiry runs while the mutex is held, so it must not
    // call arm or disarm.
    if (m_cv.wait_until(l, deadline, [&] { return m_end || !m_armed || m_deadline != deadline; })) continue;
    m_armed = false;
    m_onExpiry();
  }
}
