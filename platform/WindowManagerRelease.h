#pragma once

#include <chrono>

// A window the program has hidden or closed stays on the screen, in the
// window manager's frame, until the window manager has handled it; the X
// server alone cannot say so. Waits, at most the time given, until the
// window manager has let go of every window of this program that is no
// longer shown. True when it has (or no window manager keeps a list).
bool waitForWindowManagerRelease(std::chrono::milliseconds most);
