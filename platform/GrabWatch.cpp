/*
 * Holds an X keyboard grab, with a watcher thread that releases it on its own. grab takes the
 * keyboard once, and later calls only restart its age. The screen thread calls beat to show it is
 * turning. run wakes every kTurnMs, counts the turns without a new beat and the grab's age, and
 * releases when either passes TypeAhead's limits. All state but the beat counter is under m_mutex;
 * the destructor sets m_quit, wakes the thread and joins it.
 */
#include "platform/GrabWatch.h"

#include <chrono>
#include <cstdlib>

#include "platform/TypeAhead.h"

GrabWatch::~GrabWatch() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool GrabWatch::grab(xcb_connection_t* c, xcb_window_t window) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_held) {
    m_age = 0;
    return true;
  }
  xcb_grab_keyboard_cookie_t cookie =
      xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(c, cookie, nullptr);
  m_held = r && r->status == XCB_GRAB_STATUS_SUCCESS;
  free(r);
  if (!m_held) return false;
  m_connection = c;
  m_age = 0;
  m_still = 0;
  if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
  m_wake.notify_all();
  return true;
}

void GrabWatch::ungrab() {
  std::lock_guard<std::mutex> lock(m_mutex);
  release();
}

bool GrabWatch::held() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_held;
}

void GrabWatch::beat() { m_beats.fetch_add(1, std::memory_order_relaxed); }

void GrabWatch::release() {
  if (!m_held) return;
  xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
  xcb_flush(m_connection);
  m_held = false;
}

void GrabWatch::run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  unsigned seen = m_beats.load();
  while (!m_quit) {
    if (!m_held) {
      m_wake.wait(lock, [this] { return m_quit || m_held; });
      seen = m_beats.load();
      continue;
    }
    const auto turn = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTurnMs);
    m_wake.wait_until(lock, turn, [this] { return m_quit || !m_held; });
    // A wake before the turn's end (an ungrab, quit or spurious wake) is not counted, so only full
    // turns add to the age and the stall count.
    if (m_quit || !m_held || std::chrono::steady_clock::now() < turn) continue;
    const unsigned beats = m_beats.load();
    m_still = beats == seen ? m_still + 1 : 0;
    seen = beats;
    ++m_age;
    if (m_still * kTurnMs >= TypeAhead::kGrabStallMs || m_age * kTurnMs >= TypeAhead::kGrabMostMs) release();
  }
}
