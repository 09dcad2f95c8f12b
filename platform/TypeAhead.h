#pragma once

class QWidget;

// Keys typed ahead while the program changes windows.
//
// A key typed while a window or box is opening or closing reaches the
// window that has the keyboard once the change is done: until then the
// window system may hand it to a window that a modal box blocks, and Qt
// drops it. Such keys are held and given back, in the order typed, as soon
// as the window that should have the keyboard has it.
// The keys typed after a key that opened a window, modal or not, are that
// window's: they wait until the window system hands it the keyboard, and
// go where they would have gone when it never does.
//
// A window the operator did not ask for (a call) answers no key during its
// first second on the screen: nobody can see and read it sooner. The keys
// typed in that second, and the typing that goes on from them or was under
// way when it came, go on to the control the operator was typing in, until
// the keyboard rests a pause.
//
// Every program linking the windows gets this as its application starts.
namespace TypeAhead {

// While one lives, the windows and boxes shown come by themselves, unless
// the operator's own key or click opened them.
class Unbidden {
 public:
  Unbidden();
  ~Unbidden();
  Unbidden(const Unbidden&) = delete;
  Unbidden& operator=(const Unbidden&) = delete;
};

// While one lives, the screen thread waits for work done elsewhere (a
// printer, a server, a thread of its own), with the keys and clicks left
// waiting in the order typed: the keeper counts none of its waits meanwhile
// and holds no keyboard from the desktop. Every local loop that waits for
// something outside the program keeps one.
class Waiting {
 public:
  Waiting();
  ~Waiting();
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

// True while a key typed now could still go to the control the operator was
// typing in rather than to a window that came by itself.
bool keepingTyping();

// True until the keyboard has rested a pause since the last key typed.
bool typing();

// How long the keyboard must rest to end the typing under way, and how long
// a window that came by itself answers no key.
constexpr int kPauseMs = 1000;

// How long the keyboard may be held for the program while its screen thread
// does not turn, and at most.
constexpr int kGrabStallMs = 500;
constexpr int kGrabMostMs = 4000;

}  // namespace TypeAhead
