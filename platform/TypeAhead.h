#pragma once

class QWidget;

// Keys typed ahead while the program changes windows.
//
// A key typed while a window or box is opening or closing reaches the
// window that has the keyboard once the change is done: until then the
// window system may hand it to a window that a modal box blocks, and Qt
// drops it. Such keys are held and given back, in the order typed, as soon
// as the window that should have the keyboard has it.
//
// A window the operator did not ask for (a call) takes none of the typing
// that was under way when it came: those keys go on to the control that had
// them, or nowhere, until the operator pauses.
//
// Every program linking the windows gets this as its application starts.
namespace TypeAhead {

// A window is coming by itself. When the operator is typing, the keys of
// that typing stay with the control that has the keyboard now.
void unbidden();

// True while the keys typed are kept from the windows that came by
// themselves.
bool keepingTyping();

// True until the keyboard has rested a pause since the last key typed.
bool typing();

// How long the keyboard must rest to end the typing under way.
constexpr int kPauseMs = 1000;

}  // namespace TypeAhead
