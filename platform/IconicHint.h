#pragma once

class QWindow;

// A window minimised by the program asks, in its window-manager hints, to
// start iconified; when the window manager restores it (a task bar, a
// window list) Qt leaves that hint as it was, so the window's next show
// maps it iconified again, out of sight. Sets the hint back to a normal
// start when it asks for an iconified one. Nothing without an X connection
// or before the window exists.
void clearIconicStartHint(QWindow* window);
