#pragma once

// The start procedure. Returns true when the program goes on (the login
// window is open), false when it ended with its box (second copy, no
// database folder).
bool Main();
// What Main opens at its last step (the login window).
void setLoginOpener(void (*opener)());
