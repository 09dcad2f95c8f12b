/*
 * Finds ring-shaped bursts in a line's levels. level() opens a burst when a level stands kRiseDb
 * above the quietest of roughly the last kQuietMs of levels, and closes it when the level falls
 * kRiseDb below the burst's loudest. heard() keeps the first tone or frames mark inside the burst,
 * and level() returns that mark when the burst closes, but only if the burst lasted no more than
 * kLongestRingMs.
 */
#include "plugin-repeater/RingBurst.h"

#include <algorithm>

#include "audio/Spectrum.h"

RingBurst::Heard RingBurst::level(double db, int ms) {
  Heard ended = Heard::Nothing;
  m_began = false;
  if (m_inBurst) {
    if (db <= m_loudest - kRiseDb) {
      if (m_burstMs <= kLongestRingMs) ended = m_heard;
      m_inBurst = false;
    } else {
      m_loudest = std::max(m_loudest, db);
      m_burstMs += ms;
    }
  } else {
    double quiet = kSilenceDb;
    if (!m_past.empty())
      quiet =
          std::min_element(m_past.begin(), m_past.end(), [](const Past& a, const Past& b) { return a.db < b.db; })->db;
    if (db >= quiet + kRiseDb) {
      m_inBurst = m_began = true;
      m_loudest = db;
      m_burstMs = ms;
      m_heard = Heard::Nothing;
    }
  }
  m_past.push_back({db, ms});
  m_pastMs += ms;
  // At least one level always stays. The oldest is dropped while the rest still cover kQuietMs, so
  // with 20 ms events 30 levels (600 ms) remain.
  while (m_past.size() > 1 && m_pastMs - m_past.front().ms >= kQuietMs) {
    m_pastMs -= m_past.front().ms;
    m_past.pop_front();
  }
  return ended;
}

void RingBurst::heard(Heard how) {
  if (!m_inBurst || how == Heard::Nothing) return;
  // Frames after a tone change nothing: one burst, one ring.
  if (m_heard == Heard::Nothing) m_heard = how;
}

void RingBurst::reset() { *this = RingBurst(); }
