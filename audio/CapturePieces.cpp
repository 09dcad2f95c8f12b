#include "audio/CapturePieces.h"

void CapturePieces::take(const char* data, qint64 bytes) {
  // Silence in the place of a hole keeps the time right.
  QByteArray silence;
  if (!data) {
    silence = QByteArray(qsizetype(bytes), '\0');
    data = silence.constData();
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
