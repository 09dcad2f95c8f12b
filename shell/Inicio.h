#pragma once

// The start procedure. Returns true when the program goes on (the login
// window is open), false when it ended with its box (second copy, no
// database folder).
bool Main();
// What Main opens at its last step (the login window).
void setLoginOpener(void (*opener)());

// SIGTERM, SIGINT and SIGHUP end the program as a log-out does: the exit
// sequence of the main window runs without its question (before the main
// window exists the program just ends). A signal during an exit the user
// started turns it unattended. The signal is handled from the event loop,
// never inside the signal handler; the exit's time limit starts at once.
void instalaSinaisDeEncerramento();
