#include "audio/CapturePieces.h"

void CapturePieces::take(const char* data, qint64 bytes) {
  if (!data) {
    // Filling a hole with silence would cut a tone in two: a key heard
    // twice. What was lost stays lost, in whole frames, and its time is
    // kept; a frame begun before it goes with it, and one that the hole
    // ends inside is made up by the sound that follows.
    const qint64 all = m_pending.size() + bytes;
    m_pending = QByteArray(qsizetype(all % m_frame), '\0');
    if (all >= m_frame) m_data(nullptr, all / m_frame * m_frame);
    return;
  }
  if (m_pending.isEmpty() && bytes % m_frame == 0) {
    m_data(data, bytes);
    return;
  }
  // Whole frames only; a part waits for the rest.
  m_pending.append(data, bytes);
  const qint64 whole = m_pending.size() / m_frame * m_frame;
  if (whole > 0) {
    m_data(m_pending.constData(), whole);
    m_pending.remove(0, whole);
  }
}
