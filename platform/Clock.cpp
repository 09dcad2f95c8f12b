/*
 * now() returns the fixed time while it is valid, otherwise the real clock.
 */
#include "platform/Clock.h"

namespace {
QDateTime g_fixed;
}

QDateTime Clock::now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
void Clock::setFixed(const QDateTime& at) { g_fixed = at; }
