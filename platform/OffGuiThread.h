#pragma once

#include <functional>

// Runs `trabalho` on a thread of its own and returns when it is done; the
// screen's thread meanwhile goes on painting and running its timers and
// queued calls, while what is typed or clicked waits. Rethrows what the
// work threw. The work must open connections of its own: a database
// connection belongs to the thread that opened it.
void runOffGuiThread(const std::function<void()>& trabalho);
