#pragma once

#include <functional>
#include <initializer_list>

class QObject;

// Unix signals heard outside their handler: the handler only writes a byte
// to a socket pair, and what a signal asks for runs where it may lock,
// allocate and touch Qt. One pipe per process; a signal that comes before
// anybody listens waits in it.
class SignalPipe {
 public:
  // Runs inside the handler before the byte is written: async-signal-safe
  // code only.
  using InHandler = void (*)();

  // Catches the signals `caught` (once per process: later calls change
  // nothing). False when the pipe cannot be made; the signals then keep
  // their default.
  static bool install(std::initializer_list<int> caught, InHandler inHandler = nullptr);
  static bool installed();

  // One of these per process. `onSignal` runs in the event loop of
  // `context`'s thread, once for each wake-up, until `context` goes.
  static void listen(QObject* context, std::function<void()> onSignal);
  // `onSignal` runs on a thread of its own, which a busy event loop cannot
  // hold up.
  static void listenOnThread(std::function<void()> onSignal);
};
