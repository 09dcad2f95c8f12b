#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The keyboard taken for the program while a box closes, given back from a
// thread of its own when the screen thread stops turning or the grab has
// lasted its longest: a handler that blocks must not keep every other
// program and the window manager from their keys. X connections may be used
// from any thread; a grab is released only by the connection that made it.
class GrabWatch {
 public:
  ~GrabWatch();

  // Takes the keyboard to the window, or keeps it taken from now on.
  bool grab(xcb_connection_t* c, xcb_window_t window);

  void ungrab();

  // False once the watch gave the keyboard up by itself.
  bool held();

  // The screen thread turns.
  void beat();

 private:
  static constexpr int kTurnMs = 25;

  void release();

  // Counts its own turns, not the clock: a program stopped as a whole
  // (suspended, or the machine asleep) loses none of them.
  void run();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::thread m_thread;
  std::atomic<unsigned> m_beats{0};
  xcb_connection_t* m_connection = nullptr;
  bool m_held = false;
  bool m_quit = false;
  int m_age = 0;
  int m_still = 0;
};
